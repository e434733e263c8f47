/*
 * Shows one user's details and lets the viewer add or delete that user. Loading the view puts up
 * the header and starts the fetch; the table is built only once a reply arrives, and the footer of
 * section 1 holds the button whose action follows fromRank. uerID must therefore be set before the
 * view loads. The callbacks hold the screen weakly, so they don't keep it alive after it is
 * closed.
 */
#include "social/FriendDetailController.h"

#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "social/AddFriendRequest.h"
#include "social/FriendsListCache.h"
#include "social/MyFriendController.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

void FriendDetailController::viewDidLoad() {
  std::weak_ptr<FriendDetailController> weak =
      std::static_pointer_cast<FriendDetailController>(shared_from_this());
  navView = addHeader(*view(), [weak] {
    if (auto self = weak.lock()) self->back();
  });
  getDetailInfo();
}

void FriendDetailController::getDetailInfo() {
  // Only an id of digits enters the address.
  if (!isDigitsID(uerID)) return;
  std::weak_ptr<FriendDetailController> weak =
      std::static_pointer_cast<FriendDetailController>(shared_from_this());
  fetch(uerID, [weak](ordered_json reply) {
    auto self = weak.lock();
    if (!self) return;
    // The reply is stored before builtUI hands this object to the table, so the rows can be filled
    // from it.
    self->responseDic = std::move(reply);
    self->builtUI();
  });
}

void FriendDetailController::builtUI() {
  auto me = std::static_pointer_cast<FriendDetailController>(shared_from_this());
  table = addTable(*view(), me, me, navView);
}

std::shared_ptr<View> FriendDetailController::viewForFooterInSection(TableView&, long section) {
  if (section != 1) return nullptr;
  const double width = Screen::mainScreen().bounds().width();
  auto footer = std::make_shared<View>(Rect{0, 0, width, 130});
  auto button = addFooterButton(*footer, 32, fromRank ? "添加好友" : "删除好友");
  std::weak_ptr<FriendDetailController> weak =
      std::static_pointer_cast<FriendDetailController>(shared_from_this());
  button->addTarget(
      [weak](Control&) {
        auto self = weak.lock();
        if (!self) return;
        if (self->fromRank)
          self->addfriend();
        else
          self->deleteBtnClick();
      },
      ControlEventTouchUpInside);
  return footer;
}

void FriendDetailController::addfriend() { AddFriendRequest::send(uerID); }

void FriendDetailController::deleteBtnClick() {
  if (!isDigitsID(uerID)) {
    ProgressHUD::showError("", 1);
    return;
  }
  auto request =
      ServiceRequest(endpoints::user_delete).pathId(uerID).query("isDelete", "false").query("typeID", "0");
  std::weak_ptr<FriendDetailController> weak =
      std::static_pointer_cast<FriendDetailController>(shared_from_this());
  dispatchGlobal(QueuePriority::Default, [request, weak] {
    const ServiceOutcome outcome = request.runSynchronous();
    // Without a JSON object, as after a failed connection, the deletion counts as not done; an
    // object needs a non-zero result value.
    const bool removed = outcome.json.is_object() && ServiceRequest::resultValue(outcome.json) != 0;
    const std::string msg = AddFriendRequest::shownMsg(outcome.json);
    // The job runs on a global queue because runSynchronous waits for the reply; the HUD and the
    // navigation are touched back on the main thread.
    dispatchMain([weak, removed, msg] {
      if (!removed) {
        ProgressHUD::showError(msg, 1);
        return;
      }
      ProgressHUD::showSuccess(msg, 1);
      // The screen is looked up only after the message is shown, so the user learns of the result
      // even when the page has been left.
      auto self = weak.lock();
      auto nav = self ? self->navigationController() : nullptr;
      if (!nav) return;
      // Returns to the friend list over any screens between. If the stack holds no such list, this
      // page stays open.
      for (const auto& screen : nav->viewControllers())
        if (std::dynamic_pointer_cast<MyFriendController>(screen)) {
          nav->popToViewController(*screen, true);
          return;
        }
    });
  });
}

void FriendDetailController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
