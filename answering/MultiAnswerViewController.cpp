/*
 * Runs a modal editor in which a pupil types text, adds up to three photos and saves both as one
 * HTML answer. The photo list is the central state: loading fills it from the part's existing
 * answer, picking and deleting change it, and the photo strip is rebuilt from it after each
 * change. Confirming turns the text and photos into HTML, then uploads the newly picked photos on
 * background queues. Their results come back to the main queue, where they are counted against the
 * current save. The delegate gets the answer once the count is complete, or at once when there is
 * nothing to upload.
 */
#include "answering/MultiAnswerViewController.h"

#include <algorithm>

#include "answering/PartAnswerHtml.h"
#include "app/AppSettings.h"
#include "app/ApplicationFont.h"
#include "app/CustomURLCache.h"
#include "app/NavHeaderView.h"
#include "app/Util.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/image/FixOrientation.h"
#include "platform/time/Time.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

namespace zorbe {

using platform::Button;
using platform::Color;
using platform::Picture;
using platform::Rect;

namespace {

// The editor must already be owned by a shared_ptr, as shared_from_this requires. Handlers keep
// the weak result because the editor owns the views that hold them, and a strong pointer would
// form a cycle.
std::weak_ptr<MultiAnswerViewController> weakOf(MultiAnswerViewController& editor) {
  return std::static_pointer_cast<MultiAnswerViewController>(editor.shared_from_this());
}

// The lock keeps the editor alive while the action runs; if the editor is gone, the tap does
// nothing.
template <typename Action>
void onTap(Button& button, std::weak_ptr<MultiAnswerViewController> weak, Action action) {
  button.addTarget(
      [weak, action](platform::Control&) {
        if (auto me = weak.lock()) action(*me);
      },
      platform::ControlEventTouchUpInside);
}

}  // namespace

// Photos without a picture stay in as null images, so positions match those of imageURLArray.
std::vector<platform::Image> MultiAnswerViewController::imageArray() const {
  std::vector<platform::Image> out;
  for (const auto& photo : photos_) out.push_back(photo.image);
  return out;
}

std::vector<std::string> MultiAnswerViewController::imageURLArray() const {
  std::vector<std::string> out;
  for (const auto& photo : photos_) out.push_back(photo.url);
  return out;
}

// Photos that came with the part have no name and are skipped, so positions here need not match
// the strip.
std::vector<std::string> MultiAnswerViewController::imageNameArray() const {
  std::vector<std::string> out;
  for (const auto& photo : photos_) {
    if (photo.name) out.push_back(*photo.name);
  }
  return out;
}

// The order matters: the photos must be loaded before the strip is built, and the strip sets
// picBgY, from which the text area takes its height.
void MultiAnswerViewController::viewDidLoad() {
  view()->setBackgroundColor(Color::rgb255(230, 230, 230));
  photos_.clear();
  if (contectDic) {
    // The address list decides the number of photos; a shorter picture or size list leaves the
    // defaults. The name stays unset, which later keeps these photos from being uploaded.
    for (std::size_t i = 0; i < contectDic->imageUrlArray.size(); ++i) {
      Photo photo;
      photo.url = contectDic->imageUrlArray[i];
      if (i < contectDic->imageArray.size()) photo.image = contectDic->imageArray[i];
      if (i < contectDic->imageSizeArray.size()) photo.elementSize = contectDic->imageSizeArray[i];
      photos_.push_back(std::move(photo));
    }
  }
  updateAddPicUI();
  addTextInputField();
  if (auto field = inputField(); field && contectDic && contectDic->text) field->setText(*contectDic->text);
  setupNav();
}

void MultiAnswerViewController::setupNav() {
  navView = std::make_shared<NavHeaderView>();
  navView->titleLabel->text = "开始答第" + index + "题";
  navView->leftButton->setTitle(" 取消");
  navView->leftButton->titleLabel()->font = applicationFont(18);
  navView->rightButon->setTitle("确定 ");
  navView->rightButon->titleLabel()->font = applicationFont(18);
  auto weak = weakOf(*this);
  onTap(*navView->leftButton, weak, [](MultiAnswerViewController& me) { me.cancel(); });
  onTap(*navView->rightButon, weak, [](MultiAnswerViewController& me) { me.doneBtn(); });
  view()->addSubview(navView);
}

// Builds a new strip each time instead of patching the old one. Slot handlers capture positions in
// photos_, so every change to that list has to be followed by this call.
void MultiAnswerViewController::updateAddPicUI() {
  if (auto old = addBgView_.lock()) old->removeFromSuperview();
  const Rect screen = platform::Screen::mainScreen().bounds();
  // On a screen 568 high the strip starts at 228.
  picBgY = screen.height() - 340;
  auto strip = std::make_shared<platform::View>(Rect{0, picBgY, screen.width(), 80});
  strip->setBackgroundColor(Color::white());
  const std::size_t count = photos_.size();
  // One slot more than the photos, up to three: no photos give one add slot, two give two photos
  // and an add slot, three leave no add slot.
  const std::size_t slots = std::min<std::size_t>(count + 1, kMaxSlots);
  auto weak = weakOf(*this);
  for (std::size_t i = 0; i < slots; ++i) {
    auto slot = std::make_shared<Button>(Rect{20 + 90.0 * static_cast<double>(i), 5, 70, 70});
    if (i < count) {
      if (!photos_[i].image.isNull())
        slot->setBackgroundImage(Picture::fromImage(photos_[i].image, photos_[i].url));
      onTap(*slot, weak, [i](MultiAnswerViewController& me) { me.imageClick(i); });
    } else {
      slot->setImage(Picture::named("exam_addpic_n"));
      onTap(*slot, weak, [](MultiAnswerViewController& me) { me.addBtnClick(); });
    }
    auto badge = std::make_shared<Button>(Rect{50, -10, 30, 30});
    badge->setImage(Picture::named("exam_delete"));
    // The tag carries the position to deleteImage: the second slot gets 12315 + 1 = 12316.
    badge->tag = kDeleteTagBase + static_cast<long>(i);
    badge->setHidden(i >= count);
    const long tag = badge->tag;
    onTap(*badge, weak, [tag](MultiAnswerViewController& me) { me.deleteImage(tag); });
    slot->addSubview(badge);
    strip->addSubview(slot);
  }
  auto hint = std::make_shared<platform::Label>(Rect{100, 5, 200, 70});
  hint->text = "插入解题图片";
  hint->font = applicationFont(16);
  hint->textColor = Color{2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1};
  hint->setHidden(count > 0);
  strip->addSubview(hint);
  view()->addSubview(strip);
  addBgView_ = strip;
  // The new strip was added on top, so the header is raised again. On the first call from
  // viewDidLoad there is no header yet.
  if (navView) view()->bringSubviewToFront(*navView);
}

void MultiAnswerViewController::addTextInputField() {
  const Rect screen = platform::Screen::mainScreen().bounds();
  // With picBgY at 228 the area is 164 high and the field 144, which leaves a margin of 10 above
  // and below.
  auto area = std::make_shared<platform::View>(Rect{0, 64, screen.width(), picBgY - 64});
  auto field = std::make_shared<platform::TextView>(Rect{10, 10, screen.width() - 20, picBgY - 84});
  field->setIdentifier("partAnswerField");
  field->font = platform::Font::system(18);
  field->returnKeyType = platform::ReturnKeyType::Done;
  // The aliasing constructor gives a pointer to the delegate base that shares ownership with the
  // editor.
  field->delegate = std::shared_ptr<platform::TextViewDelegate>(
      std::static_pointer_cast<MultiAnswerViewController>(shared_from_this()), this);
  area->addSubview(field);
  view()->addSubview(area);
  inputField_ = field;
}

bool MultiAnswerViewController::shouldChangeTextInRange(platform::TextView& field, platform::TextRange,
                                                        const std::string& replacement) {
  // Only a replacement that is exactly one line break is refused; longer text containing breaks is
  // let in.
  if (replacement != "\n") return true;
  // The return key only hides the keyboard.
  field.resignFirstResponder();
  return false;
}

void MultiAnswerViewController::endEditing() {
  if (auto field = inputField()) field->resignFirstResponder();
}

void MultiAnswerViewController::addBtnClick() {
  endEditing();
  auto sheet = std::make_shared<platform::ActionSheet>(
      std::string(), std::weak_ptr<platform::ActionSheetDelegate>(weakOf(*this).lock()), "取消",
      std::string(), std::vector<std::string>{"拍照", "从相册选取"});
  sheet->showInView(*view());
}

// The indexes follow the order of the titles given in addBtnClick; any other index opens no
// picker.
void MultiAnswerViewController::actionSheetClickedButtonAtIndex(platform::ActionSheet&, long buttonIndex) {
  if (buttonIndex == 0) startCamera(platform::ImagePickerSourceType::Camera);
  if (buttonIndex == 1) startCamera(platform::ImagePickerSourceType::PhotoLibrary);
}

void MultiAnswerViewController::startCamera(platform::ImagePickerSourceType source) {
  auto picker = std::make_shared<platform::ImagePickerController>();
  picker->allowsEditing = true;
  // Falls back to the photo library where the wanted source is unavailable, as on a device without
  // a camera.
  picker->sourceType = platform::ImagePickerController::isSourceTypeAvailable(source)
                           ? source
                           : platform::ImagePickerSourceType::PhotoLibrary;
  picker->delegate = std::weak_ptr<platform::ImagePickerControllerDelegate>(weakOf(*this).lock());
  presentViewController(picker, true);
}

void MultiAnswerViewController::imagePickerControllerDidFinishPickingImage(
    platform::ImagePickerController& picker, const platform::Image& image,
    const nlohmann::ordered_json& info) {
  addPhoto(image, info);
  picker.dismissViewControllerAnimated(true);
}

void MultiAnswerViewController::imagePickerControllerDidCancel(platform::ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

void MultiAnswerViewController::addPhoto(const platform::Image& picture, const nlohmann::ordered_json& info) {
  // No fourth photo: the strip offers no add slot at three.
  if (photos_.size() >= kMaxSlots) return;
  const std::string name =
      Util::PhotoFileName(info, platform::time::format(platform::time::now(), "yyyyMMddHHmmss"));
  // The address is fixed here, before any upload, and ends in the same name the upload request
  // will use. Having a name marks the photo for upload.
  photos_.push_back(
      {picture, AppSettings::shared().pictureHost() + "/upload/photo/" + name, name, picture.size()});
  updateAddPicUI();
}

void MultiAnswerViewController::deleteImage(long tag) {
  endEditing();
  const long position = tag - kDeleteTagBase;
  // Tag 12316 gives position 1; tags outside the current photos are ignored.
  if (position < 0 || static_cast<std::size_t>(position) >= photos_.size()) return;
  photos_.erase(photos_.begin() + position);
  updateAddPicUI();
}

void MultiAnswerViewController::imageClick(std::size_t slot) {
  endEditing();
  if (slot >= photos_.size()) return;
  const Rect screen = platform::Screen::mainScreen().bounds();
  auto preview = std::make_shared<platform::View>(screen);
  preview->setBackgroundColor(Color::black());
  // A square as wide as the screen, centred vertically: on 320 by 568 it starts at 124.
  auto picture = std::make_shared<platform::ImageView>(
      Rect{0, (screen.height() - screen.width()) / 2, screen.width(), screen.width()});
  picture->contentMode = platform::ContentMode::ScaleAspectFit;
  if (!photos_[slot].image.isNull())
    picture->setImage(Picture::fromImage(photos_[slot].image, photos_[slot].url));
  picture->setUserInteractionEnabled(true);
  std::weak_ptr<platform::View> weakPreview = preview;
  std::weak_ptr<platform::ImageView> weakPicture = picture;
  auto pinch =
      std::make_shared<platform::PinchGestureRecognizer>([weakPicture](platform::GestureRecognizer& r) {
        auto& recognizer = static_cast<platform::PinchGestureRecognizer&>(r);
        if (auto shown = weakPicture.lock()) {
          const auto t = shown->transform();
          // Multiplies the current scale by the change since the last call. Resetting the
          // recogniser to 1 afterwards prevents compounding: steps of 1.2 and 1.1 give 1.32.
          shown->setTransform({t.a * recognizer.scale, t.b, t.c, t.d * recognizer.scale, t.tx, t.ty});
        }
        recognizer.scale = 1;
      });
  auto pan =
      std::make_shared<platform::PanGestureRecognizer>([weakPicture, screen](platform::GestureRecognizer& r) {
        auto& recognizer = static_cast<platform::PanGestureRecognizer&>(r);
        if (auto shown = weakPicture.lock()) {
          const auto travel = recognizer.translationInView(nullptr);
          // Only the horizontal position follows the finger. The translation is cleared after each
          // call, so the next one adds just the new movement.
          shown->setCenter({shown->center().x + travel.x, screen.height() / 2});
        }
        recognizer.setTranslation({}, nullptr);
      });
  picture->addGestureRecognizer(pinch);
  picture->addGestureRecognizer(pan);
  preview->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>([weakPreview](auto&) {
    if (auto shown = weakPreview.lock()) shown->removeFromSuperview();
  }));
  preview->addSubview(picture);
  view()->addSubview(preview);
  bgView_ = preview;
}

void MultiAnswerViewController::doneBtn() {
  endEditing();
  auto field = inputField();
  const std::string typed = field ? field->text() : std::string();
  if (typed.empty() && photos_.empty()) {
    platform::ProgressHUD::showError(kNothingToSaveText);
    return;
  }
  platform::ProgressHUD::showStatus("正在上传...");
  // A new number for each save lets uploadFinished recognise results that belong to an earlier
  // one.
  ++save_;
  times = 0;
  uploads_ = 0;
  failed_ = false;
  elements_.clear();
  // Every photo gets an element, in strip order, whether or not it is uploaded. One without a
  // picture uses the size it came with.
  for (const auto& photo : photos_) {
    elements_.push_back(PartAnswerHtml::photoElement(
        photo.url, photo.image.isNull() ? photo.elementSize : photo.image.size()));
  }
  text = PartAnswerHtml::write(typed, elements_);
  const std::string token = Util::PhotoUploadToken();
  auto weak = weakOf(*this);
  for (const auto& photo : photos_) {
    if (!photo.name) continue;
    // Results arrive through the main queue, so none is handled until this loop has ended and the
    // total is final.
    ++uploads_;
    // The job works on copies and a weak pointer, so it never touches the editor's members off the
    // main thread.
    platform::dispatchGlobal(platform::QueuePriority::Default, [weak, save = save_, image = photo.image,
                                                                name = *photo.name, url = photo.url, token] {
      const auto upright = platform::fixOrientation(image);
      auto request = Util::PhotoUploadRequest(token, name, upright.encodeJPEG(40));
      request->startSynchronous();
      // Both a request without error and an accepting reply are needed.
      const bool accepted = !request->error() && Util::PhotoUploadAccepted(request->responseString());
      // The photo's own cache entry, so that the page shows it without the network.
      if (accepted && !CustomURLCache::isCached(url)) {
        CustomURLCache::storeReply(url, upright.encodeJPEG(100), "image/jpeg");
      }
      platform::dispatchMain([weak, save, accepted] {
        if (auto me = weak.lock()) me->uploadFinished(save, accepted);
      });
    });
  }
  // Without uploads no result would ever arrive to finish the save.
  if (uploads_ == 0) finishSave();
}

void MultiAnswerViewController::uploadFinished(std::uint64_t save, bool accepted) {
  // Results of an earlier save are not counted.
  if (save != save_) return;
  if (!accepted) {
    // One failure stops this save from finishing, even if the others are accepted. The editor
    // stays open, and confirming again starts a new save that uploads every named photo again.
    failed_ = true;
    platform::ProgressHUD::showError(kUploadFailedText);
    return;
  }
  ++times;
  // With two uploads the first acceptance gives 1 of 2 and waits; the second completes the save.
  if (!failed_ && times == uploads_) finishSave();
}

void MultiAnswerViewController::finishSave() {
  // The answer is handed over before the editor closes; if the delegate is gone, the editor still
  // closes.
  if (auto listener = delegate.lock()) listener->GetTextAndImageUrls(text, elements_, index);
  dismissViewControllerAnimated(true);
  platform::ProgressHUD::dismiss();
}

void MultiAnswerViewController::cancel() { dismissViewControllerAnimated(true); }

}  // namespace zorbe
