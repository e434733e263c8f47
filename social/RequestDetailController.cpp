/*
 * Runs the page of one friend request, from loading the asker's details to accepting the request
 * or leaving. viewDidLoad puts up the header, then builds the table at once when the message
 * yields no friend id, or else once the reply is stored in responseDic. The table asks back for
 * its footer, whose two buttons lead to accept and back. Callbacks hold the controller weakly, so
 * a reply or tap that comes after the page is gone does nothing.
 */
#include "social/RequestDetailController.h"

#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "social/FriendRequestController.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

void RequestDetailController::viewDidLoad() {
  std::weak_ptr<RequestDetailController> weak =
      std::static_pointer_cast<RequestDetailController>(shared_from_this());
  navView = addHeader(*view(), [weak] {
    if (auto self = weak.lock()) self->back();
  });
  const auto friendID = FriendAccept::friendIDOf(msgModel);
  if (!friendID) {
    // Without an id responseDic stays an empty object: name, place and count show blank, but the
    // footer buttons are still there.
    builtUI();
    return;
  }
  fetch(*friendID, [weak](ordered_json reply) {
    auto self = weak.lock();
    if (!self) return;
    // The reply has to be stored before builtUI, because the table's cells read responseDic.
    self->responseDic = std::move(reply);
    self->builtUI();
  });
}

void RequestDetailController::builtUI() {
  auto me = std::static_pointer_cast<RequestDetailController>(shared_from_this());
  auto list = addTable(*view(), me, me, navView);
  list->setBackgroundColor(view()->backgroundColor());
  table = list;
}

std::shared_ptr<View> RequestDetailController::viewForFooterInSection(TableView&, long section) {
  if (section != 1) return nullptr;
  const double width = Screen::mainScreen().bounds().width();
  std::weak_ptr<RequestDetailController> weak =
      std::static_pointer_cast<RequestDetailController>(shared_from_this());
  auto footer = std::make_shared<View>(Rect{0, 0, width, 130});
  // The table may ask for this footer more than once. The accept button is kept and moved into the
  // new footer, so its disabled "已同意" state survives; the cancel button holds no state and is made
  // anew.
  if (!acceptButton_) {
    acceptButton_ = addFooterButton(*footer, 32, "同意请求");
    acceptButton_->setTitle("已同意", ControlStateDisabled);
    acceptButton_->setTitleColor(Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1}, ControlStateDisabled);
    acceptButton_->addTarget(
        [weak](Control&) {
          if (auto self = weak.lock()) self->accept();
        },
        ControlEventTouchUpInside);
  } else {
    footer->addSubview(acceptButton_);
  }
  acceptBtn = acceptButton_;
  auto cancel = addFooterButton(*footer, 85, "取消");
  cancel->addTarget(
      [weak](Control&) {
        log::info("取消");
        if (auto self = weak.lock()) self->back();
      },
      ControlEventTouchUpInside);
  return footer;
}

void RequestDetailController::accept() {
  std::weak_ptr<RequestDetailController> weak =
      std::static_pointer_cast<RequestDetailController>(shared_from_this());
  FriendAccept::accept(msgModel, true, [weak](bool accepted) {
    auto self = weak.lock();
    // A refused or failed accept leaves the button enabled, so the user can tap it again.
    if (!self || !accepted || !self->acceptButton_) return;
    self->acceptButton_->setEnabled(false);
    self->acceptButton_->setUserInteractionEnabled(false);
  });
}

void RequestDetailController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
