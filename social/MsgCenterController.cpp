/*
 * Lists a user's stored message rows and brings in new ones from the service. Building the view
 * lays out the list and starts one fetch; the reply goes through MsgModel into the store, and the
 * rows are then read back from there, not from the reply. The request's tag and the user id noted
 * at the start tie a reply to its fetch. Drawing rows and opening chats is left to MsgListRow.
 */
#include "social/MsgCenterController.h"

#include "app/PageViewLog.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Util.h"
#include "content/CurrentUser.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/text/Text.h"
#include "platform/ui/NavigationController.h"
#include "social/FriendRequestController.h"
#include "social/MsgListRow.h"
#include "social/MsgTypeViewController.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "消息中心页面";
}  // namespace

MsgCenterController::~MsgCenterController() {
  if (getMsgRequest) getMsgRequest->clearDelegatesAndCancel();
}

void MsgCenterController::viewDidLoad() {
  auto me = std::static_pointer_cast<MsgCenterController>(shared_from_this());
  std::weak_ptr<MsgCenterController> weak = me;
  // The header kept in navView holds this closure, so a strong reference in it would form a cycle
  // and keep the controller alive.
  auto views = MsgListRow::addList(*view(), me, me, [weak] {
    if (auto self = weak.lock()) self->backVC();
  });
  navView = views.header;
  msgTableView = views.table;

  hud = std::make_shared<ProgressHUD>(view()->bounds());
  hud->setLabelText("数据获取中...");
  view()->addSubview(hud);
  // Comes last because getMsgInterface shows the hud only when it has been made.
  getMsgInterface();
}

// Runs at each appearance, so messages read in a chat lose their badge on return. "0" as parent id
// selects thread roots.
void MsgCenterController::viewWillAppear(bool) { UpdateMsgDataSource("0"); }
void MsgCenterController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void MsgCenterController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

void MsgCenterController::backVC() {
  // A reply that comes after the screen is left reaches it no more.
  if (getMsgRequest) getMsgRequest->clearDelegatesAndCancel();
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MsgCenterController::UpdateMsgDataSource(const std::string& parentID) {
  const std::string userID = currentUserID();
  msgDataSource.clear();
  // One row at most per kind, in this fixed order. With a notice, no feedback, a friend request
  // and three partners, the notice is row 0, the request row 1 and the partners rows 2 to 4.
  for (const char* kind : {"0", "2", "8"}) {
    for (auto& row : MsgModel::GetMsgItemArrayToSQLWithMsgType(kind, parentID, userID, true))
      msgDataSource.push_back(std::move(row));
  }
  for (auto& row : MsgModel::GetTalkMsgItemArrayToSQLWithUserID(userID))
    msgDataSource.push_back(std::move(row));
  // Row count and cells come straight from msgDataSource, so the table must reload after each
  // rebuild.
  if (msgTableView) msgTableView->reloadData();
}

void MsgCenterController::getMsgInterface() {
  // Noted now because another user may be current when the reply arrives.
  fetchUserID_ = currentUserID();
  auto request = MsgModel::newMessageRequest(MsgModel::GetLastMsgIDFormSQLWithUserIDs(fetchUserID_));
  if (hud) hud->show(true);
  getMsgRequest =
      request.startAsynchronous(kFetchTag, std::static_pointer_cast<MsgCenterController>(shared_from_this()));
}

void MsgCenterController::requestFinished(const std::shared_ptr<HttpRequest>& request) {
  // Hidden before the tests below, so that a rejected reply also ends the wait.
  if (hud) hud->hide(true);
  if (!request || request->tag() != kFetchTag) return;
  const ServiceOutcome outcome = ServiceRequest::outcomeOf(endpoints::msg_getall, request);
  if (!outcome.succeeded || !outcome.json.is_array() || outcome.json.empty()) return;
  MsgModel::storeFetchReply(outcome, fetchUserID_);
  UpdateMsgDataSource("0");
}

void MsgCenterController::requestFailed(const std::shared_ptr<HttpRequest>& request) {
  if (!request || request->tag() != kFetchTag) return;
  // Only the hud is captured, and weakly, so the delay does not keep a closed screen alive.
  std::weak_ptr<ProgressHUD> weakHud = hud;
  dispatchMainAfter(std::chrono::seconds(1), [weakHud] {
    auto shown = weakHud.lock();
    if (!shown) return;
    View::animate(
        0.3,
        [weakHud] {
          if (auto h = weakHud.lock())
            h->setLabelText(Util::reachable() ? "网络异常，请稍后再试" : "网络异常，请检查您的网络");
        },
        [weakHud](bool) {
          if (auto h = weakHud.lock()) h->hide(true, 0.5);
        });
  });
}

std::shared_ptr<TableViewCell> MsgCenterController::cellForRowAtIndexPath(TableView& table,
                                                                          IndexPath indexPath) {
  return MsgListRow::cell(table, msgDataSource[indexPath.row], currentUserID());
}

std::optional<double> MsgCenterController::heightForRowAtIndexPath(TableView&, IndexPath) {
  return MsgListRow::kHeight;
}

void MsgCenterController::didSelectRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(msgDataSource.size())) return;
  // A copy, which stays valid if msgDataSource is rebuilt while the next screen opens.
  const MsgModel row = msgDataSource[indexPath.row];
  auto nav = navigationController();
  if (!nav) return;
  switch (text::intValue(row.MsgType)) {
    case 0:
    case 2: {
      auto list = std::make_shared<MsgTypeViewController>();
      list->msgType = row.MsgType;
      nav->pushViewController(list, true);
      break;
    }
    case 1:
      MsgListRow::openChat(*nav, row, true);
      break;
    case 8:
      nav->pushViewController(std::make_shared<FriendRequestController>(), true);
      break;
    default:
      break;
  }
}

}  // namespace zorbe
