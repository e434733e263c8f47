/*
 * Lists the friend requests of the signed-in user and carries out their acceptance. A tap on a
 * row's button locks the row and goes through the delegate to the controller, which calls
 * FriendAccept; that confirms with the service, updates the stored request and sends a greeting.
 * Only a refusal comes back to the row, to unlock it. The controller's array is a snapshot of the
 * message store, so changes there show only after readRequests and a reload.
 */
#include "social/FriendRequestController.h"

#include "app/ApplicationFont.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/User.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "social/FriendsListCache.h"
#include "social/RequestDetailController.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {
const Color kDarkGrey{0.2, 0.2, 0.2, 1};
const Color kLightGrey{2.0 / 3, 2.0 / 3, 2.0 / 3, 1};

// Takes one value out of expandInfo, which is itself JSON text and is parsed again at each call. A
// missing key, a null or text that is no object gives an empty string, so a label can show the
// result directly.
std::string expandValue(const MsgModel& model, const char* key) {
  const ordered_json info = ServiceRequest::parseReply(model.expandInfo);
  if (!info.is_object() || !info.contains(key)) return {};
  const auto& v = info[key];
  return v.is_string() ? v.get<std::string>() : (v.is_null() ? std::string() : text::valueText(v));
}
}  // namespace

FriendRequestCell::FriendRequestCell() : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier) {
  const double width = Screen::mainScreen().bounds().width();
  iconView = std::make_shared<ImageView>(Rect{10, 5, 45, 45});
  iconView->setImage(Picture::named("user"));
  nameLabel = std::make_shared<Label>(Rect{70, 10, width / 2, 20});
  nameLabel->font = applicationFont(22);
  describeLabel = std::make_shared<Label>(Rect{70, 34, width / 2, 16});
  describeLabel->font = applicationFont(16);
  describeLabel->textColor = Color{0.612, 0.612, 0.612, 1};
  acceptBtn = std::make_shared<Button>(Rect{width - 60, 18, 50, 25});
  acceptBtn->setTitle("同意");
  acceptBtn->setTitleColor(kDarkGrey);
  acceptBtn->setTitle("已同意", ControlStateSelected);
  acceptBtn->setTitleColor(kLightGrey, ControlStateSelected);
  acceptBtn->titleLabel()->font = applicationFont(16);
  acceptBtn->layer.cornerRadius = 3;
  acceptBtn->layer.borderWidth = 0.5;
  acceptBtn->layer.borderColor = kLightGrey;
  // A shared pointer to the cell here would close a cycle, as the cell holds the button and the
  // button holds this handler.
  acceptBtn->addTarget([this](Control&) { acceptBtnClick(); }, ControlEventTouchUpInside);
  contentView()->addSubview(iconView);
  contentView()->addSubview(nameLabel);
  contentView()->addSubview(describeLabel);
  contentView()->addSubview(acceptBtn);
}

std::shared_ptr<FriendRequestCell> FriendRequestCell::cellWithTableView(TableView& table) {
  if (auto cell = std::dynamic_pointer_cast<FriendRequestCell>(
          table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
    return cell;
  return std::make_shared<FriendRequestCell>();
}

void FriendRequestCell::setMsgModel(const MsgModel& model) {
  // This copy is what the button later passes to the delegate, and its MsgID tells a late answer
  // which request the row now shows.
  msgModel = model;
  nameLabel->text = expandValue(model, "RealName");
  describeLabel->text = model.MsgContent;
  const bool accepted = text::intValue(model.IsReply) != 0;
  // Both button flags and the row's own flag are set on every fill, because a recycled row may
  // still be locked by acceptBtnClick. With IsReply "1" the button is selected and takes no taps;
  // with "0" it is open.
  acceptBtn->setSelected(accepted);
  acceptBtn->setUserInteractionEnabled(!accepted);
  setUserInteractionEnabled(true);
}

void FriendRequestCell::acceptBtnClick() {
  // The row is locked before the delegate is told, which stops a second tap from sending again.
  // The order matters: a request without a usable id is refused within the call itself, and
  // resetAccept must then be the last to set these flags.
  acceptBtn->setSelected(true);
  acceptBtn->setUserInteractionEnabled(false);
  setUserInteractionEnabled(false);
  if (auto listener = delegate.lock()) listener->friendRequestCellAcceptButtonDidClick(*this, msgModel);
}

void FriendRequestCell::resetAccept() {
  acceptBtn->setSelected(false);
  acceptBtn->setUserInteractionEnabled(true);
  setUserInteractionEnabled(true);
}

std::optional<std::string> FriendAccept::friendIDOf(const MsgModel& request) {
  const ordered_json info = ServiceRequest::parseReply(request.expandInfo);
  if (!info.is_object() || !info.contains("FriendID")) return std::nullopt;
  const auto& id = info["FriendID"];
  std::string textID;
  if (id.is_string())
    textID = id.get<std::string>();
  else if (id.is_number_integer())
    textID = text::valueText(id);
  if (!isDigitsID(textID)) return std::nullopt;
  return textID;
}

void FriendAccept::accept(const MsgModel& request, bool showsBusyOverlay,
                          std::function<void(bool)> accepted) {
  // Both failures, a request without an id and a refused confirmation, end here, so the busy
  // overlay is cleared before the alert appears and the caller always hears false.
  auto refuse = [accepted](const std::string& msg) {
    ProgressHUD::dismiss();
    std::make_shared<AlertView>("提示信息", msg, "好的")->show();
    if (accepted) accepted(false);
  };
  if (showsBusyOverlay) ProgressHUD::showStatus("正在发送添加好友请求...");
  const auto friendID = friendIDOf(request);
  if (!friendID) {
    refuse("");
    return;
  }
  auto confirm = ServiceRequest(endpoints::user_confirmfriend)
                     .field("friendid", *friendID)
                     .field("msgID", request.MsgID)
                     .withoutPersistentConnection();
  // The job owns copies of all it needs and refers to no screen or cell, so the acceptance is
  // finished even if the list is closed meanwhile.
  dispatchGlobal(QueuePriority::Default, [confirm, request, friendID = *friendID, accepted, refuse] {
    const ServiceOutcome outcome = confirm.runSynchronous();
    const bool taken = outcome.json.is_object() && ServiceRequest::resultValue(outcome.json) != 0;
    std::string msg;
    // Each test is needed before the next: reading a missing key of a const object is undefined,
    // and get<std::string> throws for a value that is not a string.
    if (outcome.json.is_object() && outcome.json.contains("msg") && outcome.json["msg"].is_string())
      msg = outcome.json["msg"].get<std::string>();
    dispatchMain([taken, msg, request, friendID, accepted, refuse] {
      if (!taken) {
        refuse(msg);
        return;
      }
      // The callback comes before the stored request is marked replied, so a callback that reads
      // the store here still finds the request open.
      if (accepted) accepted(true);
      MsgModel::updateMsgModelIsReplyWithMsgID(request.MsgID);
      ProgressHUD::dismiss();
      ProgressHUD::showSuccess("同意添加对方为好友");
      auto user = Single::sharedSingle().userInfo();
      MsgModel greeting;
      greeting.ParentID = "0";
      greeting.CreateTime = time::format(time::now(), "yyyy-MM-dd HH:mm:ss");
      greeting.ToUser = friendID;
      // The user can be null, and the sender's id, name and picture are then left empty.
      greeting.FromUser = user ? user->userID : std::string();
      greeting.IsPublic = "0";
      greeting.IsRead = "1";
      greeting.MsgType = "1";
      greeting.MsgContent = kGreeting;
      greeting.otherName = user ? user->realName : std::string();
      greeting.otherPic = user ? user->picture : std::string();
      ProgressHUD::showStatus("正在提交，请稍候...");
      // The greeting is a separate step after the confirmation. If it fails, only the overlay goes
      // away: the request stays accepted and the row is not unlocked.
      MsgModel::sendMsgModelWithMsgModel(
          greeting, [] { ProgressHUD::showSuccess("发送成功！", 1.0); }, [] { ProgressHUD::dismiss(); });
    });
  });
}

void FriendRequestController::viewDidLoad() {
  view()->setBackgroundColor(Color::white());
  const Rect screen = Screen::mainScreen().bounds();
  auto me = std::static_pointer_cast<FriendRequestController>(shared_from_this());
  std::weak_ptr<FriendRequestController> weak = me;
  readRequests();
  navHeaderView = std::make_shared<NavHeaderView>();
  navHeaderView->titleLabel->text = "好友请求";
  navHeaderView->titleLabel->setBackgroundColor(Color::clear());
  navHeaderView->titleLabel->adjustsFontSizeToFitWidth = true;
  navHeaderView->titleLabel->font = applicationFont(navHeaderView->titleLabel->font.size);
  navHeaderView->leftButton->setBackgroundImage(Picture::named("back_n"));
  navHeaderView->leftButton->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->back();
      },
      ControlEventTouchUpInside);
  // The list begins at 64 and is 66 shorter than the screen, so it ends 2 above the bottom: at a
  // height of 568 it runs from 64 to 566.
  auto list = std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 66});
  list->rowHeight = 60;
  list->setTableFooterView(std::make_shared<View>(Rect{}));
  list->dataSource = me;
  list->setDelegate(me);
  view()->addSubview(list);
  table = list;
  view()->addSubview(navHeaderView);
}

void FriendRequestController::readRequests() {
  friendRequests = MsgModel::GetMsgItemArrayToSQLWithMsgType("8", "0", currentUserID(), false);
}

void FriendRequestController::viewWillAppear(bool) {
  // FriendAccept changes the store and not this array, so reading again is what makes a request
  // accepted since the last visit appear as answered.
  readRequests();
  const std::string userID = currentUserID();
  // The loop takes references so that the array and the store are marked together. Requests
  // already read are skipped, which saves a write for each.
  for (auto& request : friendRequests) {
    if (text::intValue(request.IsRead) != 0) continue;
    request.IsRead = "1";
    MsgModel::UpdateMsgModelIsReadWithMsgID(request.MsgID, userID);
  }
  // The view holds the table and this pointer is weak, so the reload is simply left out when there
  // is no table.
  if (auto list = table.lock()) list->reloadData();
}

void FriendRequestController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long FriendRequestController::numberOfRowsInSection(TableView&, long) {
  return static_cast<long>(friendRequests.size());
}

std::shared_ptr<TableViewCell> FriendRequestController::cellForRowAtIndexPath(TableView& list,
                                                                              IndexPath indexPath) {
  auto cell = FriendRequestCell::cellWithTableView(list);
  // The index is not checked here: the table asks for rows within the count it was last given.
  // Whoever shortens friendRequests must reload the table at once.
  cell->setMsgModel(friendRequests[static_cast<std::size_t>(indexPath.row)]);
  cell->delegate = std::static_pointer_cast<FriendRequestController>(shared_from_this());
  return cell;
}

void FriendRequestController::didSelectRowAtIndexPath(TableView& list, IndexPath indexPath) {
  list.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(friendRequests.size())) return;
  const MsgModel& request = friendRequests[static_cast<std::size_t>(indexPath.row)];
  // An answered request opens no detail page; the tap only clears the highlight.
  if (text::intValue(request.IsReply) != 0) return;
  auto detail = std::make_shared<RequestDetailController>();
  detail->msgModel = request;
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void FriendRequestController::friendRequestCellAcceptButtonDidClick(FriendRequestCell& cell,
                                                                    const MsgModel& model) {
  std::weak_ptr<FriendRequestCell> weakCell =
      std::static_pointer_cast<FriendRequestCell>(cell.shared_from_this());
  // The id is copied because model refers to the cell's own msgModel, which setMsgModel overwrites
  // when the row is reused.
  const std::string msgID = model.MsgID;
  FriendAccept::accept(model, false, [weakCell, msgID](bool accepted) {
    // By the time of a refusal the row may have scrolled away and been refilled. If it went from
    // request 5 to request 7, the ids differ and its new state is left alone.
    if (accepted) return;
    // The row still showing this request takes touches again.
    if (auto shown = weakCell.lock(); shown && shown->msgModel.MsgID == msgID) shown->resetAccept();
  });
}

}  // namespace zorbe
