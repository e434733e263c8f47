#include "social/MsgCenterController.h"

#include "app/PageViewLog.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Util.h"
#include "content/CurrentUser.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "social/FriendRequestController.h"
#include "social/MsgListRow.h"
#include "social/MsgTypeViewController.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "消息中心页面";
constexpr const char* kCellID = "MsgListCell";
}  // namespace

MsgCenterController::~MsgCenterController() {
  if (getMsgRequest) getMsgRequest->clearDelegatesAndCancel();
}

void MsgCenterController::viewDidLoad() {
  view()->setBackgroundColor(Color::white());
  const Rect screen = Screen::mainScreen().bounds();
  auto me = std::static_pointer_cast<MsgCenterController>(shared_from_this());
  std::weak_ptr<MsgCenterController> weak = me;

  navView = std::make_shared<NavHeaderView>();
  navView->titleLabel->text = "我的消息";
  navView->titleLabel->adjustsFontSizeToFitWidth = true;
  navView->titleLabel->minimumScaleFactor = 8 / navView->titleLabel->font.size;
  navView->leftButton->setBackgroundImage(Picture::named("back_n"));
  navView->leftButton->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->backVC();
      },
      ControlEventTouchUpInside);

  msgTableView = std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64});
  msgTableView->setBackgroundColor(Color::white());
  msgTableView->separatorNone = true;
  msgTableView->setTableHeaderView(std::make_shared<View>(Rect{0, 0, screen.width(), 10}));
  msgTableView->dataSource = me;
  msgTableView->setDelegate(me);
  view()->addSubview(msgTableView);
  view()->addSubview(navView);

  hud = std::make_shared<ProgressHUD>(view()->bounds());
  hud->setLabelText("数据获取中...");
  view()->addSubview(hud);
  getMsgInterface();
}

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
  for (const char* kind : {"0", "2", "8"}) {
    for (auto& row : MsgModel::GetMsgItemArrayToSQLWithMsgType(kind, parentID, userID, true))
      msgDataSource.push_back(std::move(row));
  }
  for (auto& row : MsgModel::GetTalkMsgItemArrayToSQLWithUserID(userID))
    msgDataSource.push_back(std::move(row));
  if (msgTableView) msgTableView->reloadData();
}

void MsgCenterController::getMsgInterface() {
  fetchUserID_ = currentUserID();
  auto request = MsgModel::newMessageRequest(MsgModel::GetLastMsgIDFormSQLWithUserIDs(fetchUserID_));
  if (hud) hud->show(true);
  getMsgRequest =
      request.startAsynchronous(kFetchTag, std::static_pointer_cast<MsgCenterController>(shared_from_this()));
}

void MsgCenterController::requestFinished(const std::shared_ptr<HttpRequest>& request) {
  if (hud) hud->hide(true);
  if (!request || request->tag() != kFetchTag) return;
  const ServiceOutcome outcome = ServiceRequest::outcomeOf(endpoints::msg_getall, request);
  if (!outcome.succeeded || !outcome.json.is_array() || outcome.json.empty()) return;
  MsgModel::storeFetchReply(outcome, fetchUserID_);
  UpdateMsgDataSource("0");
}

void MsgCenterController::requestFailed(const std::shared_ptr<HttpRequest>& request) {
  if (!request || request->tag() != kFetchTag) return;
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
  auto cell = table.dequeueReusableCellWithIdentifier(kCellID);
  if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellID);
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  const auto previous = cell->contentView()->subviews();
  for (const auto& subview : previous) subview->removeFromSuperview();
  cell->contentView()->addSubview(MsgListRow::view(msgDataSource[indexPath.row], currentUserID()));
  return cell;
}

std::optional<double> MsgCenterController::heightForRowAtIndexPath(TableView&, IndexPath) {
  return MsgListRow::kHeight;
}

void MsgCenterController::didSelectRowAtIndexPath(TableView&, IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(msgDataSource.size())) return;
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
