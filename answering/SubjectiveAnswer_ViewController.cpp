/*
 * Edits one written answer, a text with photos in a row of slots, and hands the finished HTML to
 * the delegate. A tap on a slot reaches clicked(), which starts a Util picker; its callbacks come
 * back through selectPicOK and then requestFinishForImage or requestFailForImage. imageArray and
 * imageUrlsArray run in parallel with count as their common length, so photos enter and leave both
 * together and showSlots() redraws from them. contectDic decides what imageUrlsArray holds: plain
 * addresses when it is set, ready HTML pieces when it is not.
 */
#include "answering/SubjectiveAnswer_ViewController.h"

#include "answering/PartAnswerHtml.h"
#include "app/CustomURLCache.h"
#include "platform/image/FixOrientation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"

namespace zorbe {

using platform::Color;
using platform::Picture;
using platform::Rect;

// The title and the starting content are built here from index and contectDic, so both must be set
// before the view loads.
void SubjectiveAnswer_ViewController::viewDidLoad() {
  const Color border{0.765, 0.761, 0.761, 1};
  const double W = platform::Screen::mainScreen().bounds().width();
  auto self = std::static_pointer_cast<SubjectiveAnswer_ViewController>(shared_from_this());
  std::weak_ptr<SubjectiveAnswer_ViewController> weak = self;
  titleLable = std::make_shared<platform::Label>(Rect{0, 20, W, 44});
  titleLable->text = "开始答第" + index + "个";
  view()->addSubview(titleLable);
  textV = std::make_shared<platform::TextView>(Rect{10, 74, W - 20, 150});
  textV->delegate = std::shared_ptr<platform::TextViewDelegate>(self, this);
  auto images = std::make_shared<platform::View>(Rect{10, 234, W - 20, 90});
  for (platform::View* bordered :
       std::initializer_list<platform::View*>{textV.get(), images.get(), titleLable.get()}) {
    bordered->layer.borderWidth = 0.5;
    bordered->layer.cornerRadius = 1;
    bordered->layer.borderColor = border;
  }
  view()->addSubview(textV);
  view()->addSubview(images);
  for (int i = 0; i < kSlots; ++i) {
    slots[i] = std::make_shared<platform::Button>(Rect{10 + 90.0 * i, 10, 70, 70});
    slots[i]->setBackgroundImage(Picture::named("exam_addpic_n.png"));
    // The controller owns the button and the button keeps this handler, so capturing a strong
    // pointer would keep the controller alive for good.
    slots[i]->addTarget(
        [weak](platform::Control&) {
          if (auto me = weak.lock()) me->clicked();
        },
        platform::ControlEventTouchUpInside);
    XBtn[i] = std::make_shared<platform::Button>(Rect{55, -5, 20, 20});
    XBtn[i]->setImage(Picture::named("exam_delete"));
    XBtn[i]->tag = i + 1;
    const int tag = i + 1;
    XBtn[i]->addTarget(
        [weak, tag](platform::Control&) {
          if (auto me = weak.lock()) me->deleteImg(tag);
        },
        platform::ControlEventTouchUpInside);
    slots[i]->addSubview(XBtn[i]);
    images->addSubview(slots[i]);
  }
  // The hint starts at x 100, exactly where the second slot stands (10 + 90), so it may only show
  // while that slot is hidden.
  label = std::make_shared<platform::Label>(Rect{100, 10, 200, 70});
  label->text = "插入解题图片";
  images->addSubview(label);
  if (contectDic) {
    label->setHidden(true);
    if (contectDic->text) textV->setText(*contectDic->text);
    imageArray = contectDic->imageArray;
    imageUrlsArray = contectDic->imageUrlArray;
    // Both lists are cut to the shorter one and then to kSlots. With 5 pictures and 4 addresses
    // both become 4, then 3, and count is 3.
    imageArray.resize(std::min(imageArray.size(), imageUrlsArray.size()));
    imageUrlsArray.resize(imageArray.size());
    if (imageArray.size() > static_cast<std::size_t>(kSlots)) {
      imageArray.resize(kSlots);
      imageUrlsArray.resize(kSlots);
    }
    count = static_cast<int>(imageArray.size());
  }
  showSlots();
  textV->becomeFirstResponder();
}

void SubjectiveAnswer_ViewController::showSlots() {
  for (int i = 0; i < kSlots; ++i) {
    const bool filled = i < count;
    if (filled) {
      slots[i]->setBackgroundImage(Picture::fromImage(imageArray[i]));
    } else {
      slots[i]->setBackgroundImage(Picture::named("exam_addpic_n.png"));
    }
    // The filled slots and the first free one show.
    slots[i]->setHidden(i > count);
    // With count 1, slot 0 shows its photo, slot 1 shows the add picture and slot 2 is hidden;
    // only the delete button with tag 1 is visible.
    XBtn[i]->setHidden(XBtn[i]->tag > count);
  }
  label->setHidden(count > 0 || contectDic.has_value());
}

void SubjectiveAnswer_ViewController::clicked() {
  if (count >= kSlots) return;
  uploader_ = std::make_shared<Util>();
  uploader_->setDelegate(std::static_pointer_cast<SubjectiveAnswer_ViewController>(shared_from_this()));
  uploader_->AlertPickerWithUploadImageAtView(*view(), true);
}

void SubjectiveAnswer_ViewController::selectPicOK() {
  textV->resignFirstResponder();
  overlay_ = platform::ProgressHUD::showHUDAddedTo(*view(), true);
  overlay_->setLabelText("图片上传中...");
}

void SubjectiveAnswer_ViewController::requestFinishForImage(const platform::Image& image,
                                                            const std::string& url) {
  if (overlay_) overlay_->hide(true, 1);
  // The count is tested again because it may have changed since clicked() let the pick start. The
  // overlay is hidden first, so it goes away even when the photo is dropped.
  if (count >= kSlots) return;
  ++count;
  // After the increment, count - 1 is the old length, so both inserts append at the end.
  imageArray.insert(imageArray.begin() + (count - 1), image);
  // Storing the picked photo under its new address lets the cache have it without a download; a
  // copy already there is kept.
  if (!CustomURLCache::isCached(url)) {
    CustomURLCache::storeReply(url, platform::fixOrientation(image).encodeJPEG(100), "image/jpeg");
  }
  imageUrlsArray.insert(imageUrlsArray.begin() + (count - 1),
                        contectDic ? url : PartAnswerHtml::photoElement(url, image.size()));
  showSlots();
  textV->becomeFirstResponder();
}

void SubjectiveAnswer_ViewController::requestFailForImage() {
  if (overlay_) overlay_->hide(true, 1);
  std::make_shared<platform::AlertView>("提示", "图片上传失败", "确定")->show();
}

void SubjectiveAnswer_ViewController::deleteImg(int tag) {
  // Tags start at 1 and list positions at 0. Deleting tag 2 of 3 erases position 1, and the third
  // photo moves into the second slot.
  if (tag < 1 || tag > count) return;
  --count;
  imageUrlsArray.erase(imageUrlsArray.begin() + (tag - 1));
  imageArray.erase(imageArray.begin() + (tag - 1));
  showSlots();
}

bool SubjectiveAnswer_ViewController::shouldChangeTextInRange(platform::TextView& field, platform::TextRange,
                                                              const std::string& replacement) {
  // Only a lone line break, as the return key sends, closes the keyboard; longer text that
  // contains line breaks is accepted.
  if (replacement != "\n") return true;
  field.resignFirstResponder();
  return false;
}

void SubjectiveAnswer_ViewController::doneBtn() {
  // Working on a copy leaves the addresses in imageUrlsArray unconverted.
  std::vector<std::string> pieces = imageUrlsArray;
  if (contectDic) {
    // Earlier content holds addresses: each becomes its piece with its picture's size.
    for (std::size_t i = 0; i < pieces.size() && i < imageArray.size(); ++i) {
      pieces[i] = PartAnswerHtml::photoElement(pieces[i], imageArray[i].size());
    }
  }
  const std::string html = PartAnswerHtml::write(textV->text(), pieces);
  // The screen closes even when the delegate no longer exists; the answer is then handed to
  // nobody.
  if (auto listener = delegate.lock()) listener->GetTextAndImageUrls(html, pieces, index);
  dismissViewControllerAnimated(true);
}

void SubjectiveAnswer_ViewController::goBackBtn() { dismissViewControllerAnimated(true); }

}  // namespace zorbe
