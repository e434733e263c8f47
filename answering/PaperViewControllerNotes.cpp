// The answering screen's note on an answered question (a text and at most one photo) and its
// sharing to a messaging platform or to a friend.
#include "answering/PaperViewController.h"
#include "answering/PartAnswerHtml.h"
#include "app/AppSettings.h"
#include "app/CustomURLCache.h"
#include "app/ServiceRequest.h"
#include "app/Util.h"
#include "content/CurrentUser.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/image/FixOrientation.h"
#include "platform/kits/ImagePickerController.h"
#include "platform/net/Url.h"
#include "platform/time/Time.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace zorbe {

using platform::Color;
using platform::Picture;
using platform::Rect;

// The screen's picker delegate and keyboard observer; it stops observing when the screen goes.
class NoteSupport : public platform::ImagePickerControllerDelegate {
 public:
  // The callback captures the bare this, which holds only because the destructor removes the
  // observer. The screen is kept weakly: it owns this object through noteSupport_, and a strong
  // pointer back would keep both alive.
  explicit NoteSupport(std::weak_ptr<PaperViewController> screen) : screen_(std::move(screen)) {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::kKeyboardWillChangeFrameNotification, nullptr,
        [this](const platform::Notification& n) {
          if (auto me = screen_.lock()) me->keyboardWillChangeFrame(n);
        });
  }
  ~NoteSupport() override { platform::NotificationCenter::defaultCenter().removeObserver(this); }
  void imagePickerControllerDidFinishPickingImage(platform::ImagePickerController& picker,
                                                  const platform::Image& image,
                                                  const nlohmann::ordered_json& info) override {
    // The photo is handed over only if the screen still exists, but the picker is closed in either
    // case.
    if (auto me = screen_.lock()) me->pickNotePhoto(image, info);
    picker.dismissViewControllerAnimated(true);
  }
  void imagePickerControllerDidCancel(platform::ImagePickerController& picker) override {
    picker.dismissViewControllerAnimated(true);
  }

 private:
  std::weak_ptr<PaperViewController> screen_;
};

namespace {

constexpr const char* kShareTitle = "e卓禾-移动学习利器！";
constexpr const char* kShareText = "我在e卓禾给你分享了一道题，快来一起学习吧！";

// Ties a touch to a method of the screen through a weak pointer. The screen keeps several of these
// buttons as members, so a strong one would form a cycle; a touch after the screen has gone does
// nothing.
void onTouch(platform::Button& button, std::weak_ptr<PaperViewController> weak,
             void (PaperViewController::*action)()) {
  button.addTarget(
      [weak, action](platform::Control&) {
        if (auto me = weak.lock()) ((*me).*action)();
      },
      platform::ControlEventTouchUpInside);
}

}  // namespace

// The buttons and the share view are optional, and each is passed over when absent. noteSupport_
// is made here, so this has to run before a picker is opened or the keyboard is to move the note
// panel.
void PaperViewController::setUpNotesAndSharing() {
  std::weak_ptr<PaperViewController> weak = self();
  noteSupport_ = std::make_shared<NoteSupport>(weak);
  if (tipBtn) onTouch(*tipBtn, weak, &PaperViewController::tipBtnClick);
  if (shareBtn) onTouch(*shareBtn, weak, &PaperViewController::showShareView);
  if (shareViewFactory) shareView = shareViewFactory();
  // The aliasing constructor gives a pointer that shares ownership with the screen but points at
  // its ShareDelegate part.
  if (shareView) shareView->delegate = std::shared_ptr<ShareDelegate>(self(), this);
}

// Opens the note panel if the item has been answered and has no note text yet; otherwise a message
// says why not. The panel's views are kept as members because the keyboard, photo and publish
// methods work on them later.
void PaperViewController::tipBtnClick() {
  auto item = answeredQuestion();
  if (!item || !currentPaper) return;
  QuestionExpand note;
  note.currentPaperID = currentPaper->paperID;
  note.currentQuestionID = item->questionID;
  if (!item->userAttributes || item->userAttributes->userResult.empty()) {
    platform::ProgressHUD::showError("请作答后再添加备注");
    return;
  }
  if (QuestionExpandTool::isQuestionExpandExists(note)) {
    const auto stored =
        QuestionExpandTool::getQuestionExpandWithPaperID(note.currentPaperID, note.currentQuestionID);
    // A stored row alone does not block a new note, since its text may be empty or marked as
    // absent.
    if (stored && !stored->beizhuContent.empty() && stored->beizhuContent != QuestionExpand::kAbsent) {
      platform::ProgressHUD::showError("已经添加过备注");
      return;
    }
  }
  const Rect screen = platform::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  std::weak_ptr<PaperViewController> weak = self();
  // The dimmed background is a button, so a touch outside the panel closes the input. It is added
  // before the panel and therefore lies beneath it.
  bgView = std::make_shared<platform::Button>(Rect{0, 0, W, H});
  bgView->setBackgroundColor(Color::black());
  bgView->setAlpha(0.3);
  onTouch(*bgView, weak, &PaperViewController::bgViewClick);
  view()->addSubview(bgView);
  inputBgView = std::make_shared<platform::View>(Rect{0, H - 138, W, 138});
  inputBgView->setBackgroundColor(Color::rgb255(123, 123, 123));
  view()->addSubview(inputBgView);
  inputTextView = std::make_shared<platform::TextView>(Rect{10, 16, W - 20, 77});
  inputTextView->setIdentifier("noteTextView");
  inputTextView->setBackgroundColor(Color::white());
  inputBgView->addSubview(inputTextView);
  // Here 16 + 77 = 93, so the 44-high picture buttons below end at 137, just inside the 138-high
  // panel.
  const double Y = inputTextView->frame().y() + inputTextView->frame().height();
  auto camera = std::make_shared<platform::Button>(Rect{10, Y, 28, 44});
  camera->setImage(Picture::named("camera_icon"));
  onTouch(*camera, weak, &PaperViewController::takePhotoBtnClick);
  inputBgView->addSubview(camera);
  auto divider = std::make_shared<platform::ImageView>(Rect{52, Y + 12, 2, 20});
  divider->setImage(Picture::named("line_shu"));
  inputBgView->addSubview(divider);
  auto album = std::make_shared<platform::Button>(Rect{70, Y, 28, 44});
  album->setImage(Picture::named("picture_icon"));
  onTouch(*album, weak, &PaperViewController::pictureBtnClick);
  inputBgView->addSubview(album);
  auto publish = std::make_shared<platform::Button>(Rect{W - 76, Y + 7, 66, 30});
  publish->setTitle("发布");
  publish->titleLabel()->font = platform::Font::system(16);
  publish->setTitleColor(Color::white());
  publish->setBackgroundColor(Color::rgb255(175, 154, 120));
  publish->layer.cornerRadius = 5;
  onTouch(*publish, weak, &PaperViewController::sentBtnClick);
  inputBgView->addSubview(publish);
}

// Moves the panel and the photo preview along with the keyboard. Notifications that arrive while
// no panel is open, or that carry no end frame, are ignored.
void PaperViewController::keyboardWillChangeFrame(const platform::Notification& notification) {
  if (!inputBgView) return;
  const auto* end = notification.get<Rect>(platform::kKeyboardFrameEndUserInfoKey);
  const auto* duration = notification.get<double>(platform::kKeyboardAnimationDurationUserInfoKey);
  if (!end) return;
  // The distance from the view's bottom to the keyboard's top: a view 568 high and a keyboard
  // starting at 352 give -216, a move upwards. A keyboard that has left ends at 568 and gives 0,
  // which puts the panel back. The shift is measured from the resting place, so repeated changes
  // do not add up.
  const double offset = end->y() - view()->frame().height();
  // The animation gets its own pointers, so the views stay alive even if bgViewClick resets the
  // members meanwhile.
  auto panel = inputBgView;
  auto preview = beizhuPic;
  platform::View::animate(duration ? *duration : 0.25, [panel, preview, offset] {
    panel->setTransform(platform::AffineTransform::translation(0, offset));
    if (preview) preview->setTransform(platform::AffineTransform::translation(0, offset));
  });
}

// Falls back to the photo library on a device without a camera. The result comes back through
// noteSupport_, which passes it to pickNotePhoto.
void PaperViewController::takePhotoBtnClick() {
  auto picker = std::make_shared<platform::ImagePickerController>();
  picker->sourceType =
      platform::ImagePickerController::isSourceTypeAvailable(platform::ImagePickerSourceType::Camera)
          ? platform::ImagePickerSourceType::Camera
          : platform::ImagePickerSourceType::PhotoLibrary;
  picker->allowsEditing = true;
  picker->delegate = noteSupport_;
  presentViewController(picker, true);
}

// Uses the same delegate as the camera, so both sources end in pickNotePhoto.
void PaperViewController::pictureBtnClick() {
  auto picker = std::make_shared<platform::ImagePickerController>();
  picker->sourceType = platform::ImagePickerSourceType::PhotoLibrary;
  picker->allowsEditing = true;
  picker->delegate = noteSupport_;
  presentViewController(picker, true);
}

// Keeps one photo at a time: a second pick replaces the name, address, picture and preview of the
// first. The photo is only held by the screen here; sentBtnClick puts it in the cache and starts
// the upload.
void PaperViewController::pickNotePhoto(const platform::Image& photo, const nlohmann::ordered_json& info) {
  imageName = Util::PhotoFileName(info, platform::time::format(platform::time::now(), "yyyyMMddHHmmss"));
  imageURL = QuestionExpandTool::photoAddress(imageName);
  notePhoto_ = photo;
  // The old preview has to leave the screen before its pointer is overwritten, as nothing could
  // remove it afterwards.
  if (beizhuPic) beizhuPic->removeFromSuperview();
  const Rect screen = platform::Screen::mainScreen().bounds();
  beizhuPic =
      std::make_shared<platform::ImageView>(Rect{screen.width() - 75, screen.height() - 82 - 135, 55, 70});
  beizhuPic->contentMode = platform::ContentMode::ScaleAspectFit;
  beizhuPic->setImage(Picture::fromImage(photo, imageURL));
  beizhuPic->setUserInteractionEnabled(true);
  auto remove = std::make_shared<platform::Button>(Rect{45, 0, 17, 17});
  remove->setImage(Picture::named("beizhu_close"));
  onTouch(*remove, self(), &PaperViewController::deleteBtnClick);
  beizhuPic->addSubview(remove);
  view()->addSubview(beizhuPic);
}

// Resetting beizhuPic is what takes the photo out of the note: sentBtnClick tests that pointer
// alone, so the name, address and picture may keep their old values.
void PaperViewController::deleteBtnClick() {
  if (beizhuPic) beizhuPic->removeFromSuperview();
  beizhuPic.reset();
}

// Closes the input after a touch on the background or after publishing, and drops the typed text
// and the preview. The pointers are reset because null means that no panel is open:
// keyboardWillChangeFrame and sentBtnClick then return early.
void PaperViewController::bgViewClick() {
  if (inputTextView) inputTextView->resignFirstResponder();
  for (auto* shown :
       {static_cast<platform::View*>(bgView.get()), static_cast<platform::View*>(inputBgView.get()),
        static_cast<platform::View*>(beizhuPic.get())}) {
    if (shown) shown->removeFromSuperview();
  }
  bgView.reset();
  inputBgView.reset();
  inputTextView.reset();
  beizhuPic.reset();
}

// Turns the typed text and the photo into html, stores it, starts the upload, shows the note in
// the page and closes the panel. It does not wait for the upload: the note stays in place whatever
// the outcome, and a rejected photo only brings up a message. Text or a photo alone is enough.
void PaperViewController::sentBtnClick() {
  auto item = answeredQuestion();
  if (!item || !currentPaper || !inputTextView) return;
  const std::string typed = inputTextView->text();
  const bool withPhoto = beizhuPic != nullptr;
  if (typed.empty() && !withPhoto) {
    platform::ProgressHUD::showError("请添加内容后发布");
    return;
  }
  std::string html = PartAnswerHtml::paragraph(typed);
  if (withPhoto) {
    const auto upright = platform::fixOrientation(notePhoto_);
    // Takes the size from the upright picture, since turning a photo can swap its width and
    // height.
    html += PartAnswerHtml::photoElement(imageURL, upright.size());
    // The page shows the photo from the picture cache; the upload sends these same bytes.
    CustomURLCache::storeReply(imageURL, upright.encodeJPEG(40), "image/jpeg");
  }
  QuestionExpand note;
  note.currentPaperID = currentPaper->paperID;
  note.currentQuestionID = item->questionID;
  note.beizhuContent = html;
  // A row may exist without a note text, in which case only that text is changed. This comes
  // before the pending photo is recorded, so that the row is there to be updated.
  if (QuestionExpandTool::isQuestionExpandExists(note)) {
    QuestionExpandTool::updateQuestionExpandBeizhuContent(note, html);
  } else {
    QuestionExpandTool::addQuestionExpand(note);
  }
  // Stays empty for a note without a photo, which has no photo outcome to report.
  std::function<void(bool)> photoOutcome;
  if (withPhoto) {
    QuestionExpandTool::updateQuestionExpandPendingPhoto(note, imageName);
    std::weak_ptr<PaperViewController> weak = self();
    photoOutcome = [weak](bool accepted) {
      if (accepted) return;
      // The message is shown from the main queue, whichever thread reports the outcome. The screen
      // is tested there, just before showing, so nothing appears once it has gone.
      platform::dispatchMain([weak] {
        if (weak.lock()) platform::ProgressHUD::showError("上传失败，请稍后再试");
      });
    };
  }
  if (item->userAttributes) {
    // An existing record of notes is kept and only its beizhuContent changes, so its pizhuContent
    // is not lost.
    if (!item->userAttributes->questionExpand)
      item->userAttributes->questionExpand = std::make_shared<QuestionExpand>(note);
    item->userAttributes->questionExpand->beizhuContent = html;
  }
  QuestionExpandTool::uploadBeizhu(note, photoOutcome);
  showBeizhuWithBeizhuString(html);
  bgViewClick();
}

// --- sharing ---

void PaperViewController::showShareView() {
  if (shareView) shareView->showShareView(*view());
}

// Builds the page address from the user and the top-level question, also when a part of a compound
// question is shown. User 12 and question 345 give a path of /share/12-345-1.html. The ids go into
// the path without escaping, so an ill-formed one yields an empty string instead.
std::string PaperViewController::sharePageAddress() const {
  const std::string userID = currentUserID();
  const std::string questionID = currentBigQuestion ? currentBigQuestion->questionID : std::string();
  if (!platform::Url::isWellFormedId(userID) || !platform::Url::isWellFormedId(questionID)) return {};
  return AppSettings::shared().webSiteHost() + "/share/" + userID + "-" + questionID + "-1.html";
}

// An empty address means there is nothing to share, and the call ends without a message.
void PaperViewController::shareToNormal(int platformType) {
  const auto address = sharePageAddress();
  if (!shareView || address.empty()) return;
  shareView->shareWithTitle(kShareTitle, kShareText, "icon", address, platformType);
}

// Closes the share view first, even if no friend list follows. The list comes from a factory that
// may be unset or return null, and in both cases the screen stays as it is.
void PaperViewController::shareToMyFriend() {
  if (shareView) shareView->dissmissShareView();
  if (!currentBigQuestion || !currentPaper || !myFriendControllerFactory) return;
  // Describes the shared question for the friend list; as in the page address, a compound question
  // is passed on as a whole.
  const nlohmann::ordered_json payload{{"accessToken", ServiceRequest::currentAccessToken()},
                                       {"TargetResourceID", "0"},
                                       {"ResourceID", currentBigQuestion->questionID},
                                       {"SubjectID", currentPaper->subjectID},
                                       {"ResourceType", "1"}};
  auto friends = myFriendControllerFactory(payload, true);
  if (!friends) return;
  if (auto* navigation = navigationController()) navigation->pushViewController(friends, true);
}

}  // namespace zorbe
