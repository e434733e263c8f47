/*
 * Builds the screen for adding a friend and turns a scanned code into an add-friend request.
 * viewDidLoad lays out the header, the search row and the scan row, then setupQrView adds the
 * pupil's own code below them. Both the header's right button and the scan row lead to
 * scanBtnClick, which presents a reader shared by all instances of this screen. The reader reports
 * back through the delegate methods; a finished scan closes it first and then passes the text to
 * didScanResult, which either refuses it or hands the id to AddFriendRequest.
 */
#include "social/AddFriendController.h"

#include "app/ApplicationFont.h"
#include "app/DirectionZBarReaderViewController.h"
#include "content/CurrentUser.h"
#include "platform/kits/QrCodeImage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "social/AddFriendRequest.h"
#include "social/InviteLink.h"
#include "social/SearchFriendContorller.h"

namespace zorbe {

using namespace platform;

namespace {
const Color kRowGrey{0.706, 0.706, 0.706, 1};
}

void AddFriendController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  view()->setBackgroundColor(Color{0.929, 0.929, 0.929, 1});
  // shared_from_this needs the controller to be held by a shared_ptr already. The handlers keep a
  // weak pointer because the controller holds the view and the view holds the buttons: a strong
  // one would close a cycle and keep the screen alive.
  std::weak_ptr<AddFriendController> weak = std::static_pointer_cast<AddFriendController>(shared_from_this());
  // Wraps a member function as a button handler that does nothing once the controller is gone.
  auto on = [weak](void (AddFriendController::*action)()) {
    return [weak, action](Control&) {
      if (auto self = weak.lock()) ((*self).*action)();
    };
  };
  navHeaderView = std::make_shared<NavHeaderView>();
  navHeaderView->titleLabel->text = "添加好友";
  navHeaderView->titleLabel->font = applicationFont(navHeaderView->titleLabel->font.size);
  navHeaderView->leftButton->setBackgroundImage(Picture::named("back_n"));
  navHeaderView->leftButton->addTarget(on(&AddFriendController::back), ControlEventTouchUpInside);
  navHeaderView->rightButon->setBackgroundImage(Picture::named("me_ewm_white"));
  navHeaderView->rightButon->addTarget(on(&AddFriendController::scanBtnClick), ControlEventTouchUpInside);
  view()->addSubview(navHeaderView);

  auto search = std::make_shared<Button>(Rect{0, 85, screen.width(), 50});
  search->setBackgroundColor(Color::white());
  search->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
  search->setImage(Picture::named("search"));
  search->imageEdgeInsets = EdgeInsets{0, 15, 0, 0};
  search->titleEdgeInsets = EdgeInsets{0, 20, 0, 0};
  search->setTitle("通过好友e卓禾账号手机号或者邮箱进行查找");
  search->setTitleColor(kRowGrey);
  search->titleLabel()->font = applicationFont(13);
  search->addTarget(on(&AddFriendController::serchBtnClick), ControlEventTouchUpInside);
  view()->addSubview(search);

  auto scan = std::make_shared<Button>(Rect{0, 155, screen.width(), 50});
  scan->setBackgroundColor(Color::white());
  scan->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
  scan->setImage(Picture::named("me_ewm"));
  scan->imageEdgeInsets = EdgeInsets{0, 15, 0, 0};
  scan->titleEdgeInsets = EdgeInsets{0, 20, 0, 0};
  scan->setAttributedTitle({{"扫一扫", applicationFont(18), Color::black()},
                            {" ", applicationFont(13), Color::black()},
                            {"扫描对方的e卓禾二维码", applicationFont(13), Color{0.682, 0.682, 0.682, 1}}});
  // The arrow takes the last 30 points of the row: on a screen 320 wide it starts at 290.
  auto arrow = std::make_shared<ImageView>(Rect{screen.width() - 30, 0, 30, 50});
  arrow->setImage(Picture::named("img_arrow"));
  arrow->contentMode = ContentMode::Center;
  scan->addSubview(arrow);
  scan->addTarget(on(&AddFriendController::scanBtnClick), ControlEventTouchUpInside);
  view()->addSubview(scan);
  setupQrView();
}

// The position follows the screen height: at 600 points the picture starts at 600 / 6 + 184 = 284
// and ends at 484, where the caption begins.
void AddFriendController::setupQrView() {
  const Rect screen = Screen::mainScreen().bounds();
  auto picture = std::make_shared<ImageView>(Rect{0, screen.height() / 6 + 184, screen.width(), 200});
  picture->setImage(Picture::named("erweima"));
  picture->setIdentifier("addFriendQrCode");
  // When no code image can be made, the background picture and the caption still show, without a
  // code on it.
  if (auto code = qrCodeImage(InviteLink::withoutMark(currentUserID()), 200)) {
    auto drawn = std::make_shared<ImageView>(Rect{75, 10, 185, 185});
    drawn->setImage(Picture::fromImage(*code, "qrcode"));
    picture->addSubview(drawn);
  }
  view()->addSubview(picture);
  qrView = picture;
  auto caption = std::make_shared<Label>(Rect{0, picture->frame().maxY(), screen.width(), 44});
  caption->text = "我的二维码，让朋友扫一扫";
  caption->textAlignment = TextAlignment::Center;
  caption->textColor = Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};
  caption->font = applicationFont(14);
  view()->addSubview(caption);
}

void AddFriendController::serchBtnClick() {
  if (auto nav = navigationController())
    nav->pushViewController(std::make_shared<SearchFriendContorller>(), true);
}

std::shared_ptr<ZBarReaderViewController> AddFriendController::scanningView() {
  // Made once and deliberately held through a raw pointer that is not deleted, so the reader is
  // not destroyed among the other statics at program exit.
  static auto* reader =
      new std::shared_ptr<ZBarReaderViewController>(std::make_shared<DirectionZBarReaderViewController>());
  return *reader;
}

void AddFriendController::scanBtnClick() {
  // Asked before scanningView, so a device that cannot read codes does not create the reader at
  // all.
  if (!ZBarReaderViewController::supportsQRCodeReading()) {
    std::make_shared<AlertView>("Error", "Reader not supported by the current device", "OK")->show();
    return;
  }
  auto reader = scanningView();
  reader->modalPresentationStyle = ModalPresentationStyle::FormSheet;
  // The reader outlives this screen and is used again by the next one, so the delegate is set at
  // every presentation; otherwise a result could go to an earlier controller.
  reader->readerDelegate = std::static_pointer_cast<AddFriendController>(shared_from_this());
  presentViewController(reader, true);
}

void AddFriendController::imagePickerControllerDidCancel(ZBarReaderViewController& reader) {
  reader.dismissViewControllerAnimated(true);
}

void AddFriendController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ZBarReaderViewController& reader, const ZBarReaderResults& results) {
  // Takes the first symbol alone. A result without symbols becomes an empty text and goes the same
  // way through didScanResult. The text is copied because the completion below may run after
  // `results` is gone.
  const std::string scanned = results.symbols.empty() ? std::string() : results.symbols.front().data;
  std::weak_ptr<AddFriendController> weak = std::static_pointer_cast<AddFriendController>(shared_from_this());
  // The text is handled in the dismissal's completion, not before it, so that the overlays come up
  // after the reader has closed. If this screen has gone by then, the scan is dropped.
  reader.dismissViewControllerAnimated(true, [weak, scanned] {
    if (auto self = weak.lock()) self->didScanResult(scanned);
  });
}

void AddFriendController::didScanResult(const std::string& result) {
  auto friendID = InviteLink::friendIDOfScan(result);
  if (!friendID) {
    ProgressHUD::showError("请扫描由“e卓禾”提供的二维码", 1);
    return;
  }
  ProgressHUD::showStatus("正在发送添加好友请求...");
  // No `done` callback is passed: the outcome shows through the overlay or alert that send puts
  // up, and this screen does not change.
  AddFriendRequest::send(*friendID);
}

void AddFriendController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
