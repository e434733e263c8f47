/*
 * Shows the current user's friends from a per-user cache and refreshes that cache in the
 * background. A reply goes from the worker thread into the cache, and the main thread then reads
 * the cache back into `users` and rebuilds the view, so the screen is drawn from the cache and not
 * from the reply itself. A tap either opens a chat or, in share mode, posts postDic to the friend
 * and leaves the screen.
 */
#include "social/MyFriendController.h"

#include "app/ApplicationFont.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "content/CurrentUser.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "social/AddFriendController.h"
#include "social/ChatViewController.h"
#include "social/FriendCell.h"
#include "social/FriendsListCache.h"
#include "social/MsgModel.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

void MyFriendController::viewDidLoad() {
  view()->setBackgroundColor(Color::white());
  std::weak_ptr<MyFriendController> weak = std::static_pointer_cast<MyFriendController>(shared_from_this());
  navHeaderView = std::make_shared<NavHeaderView>();
  navHeaderView->titleLabel->text = "我的好友";
  navHeaderView->titleLabel->setBackgroundColor(Color::clear());
  navHeaderView->titleLabel->adjustsFontSizeToFitWidth = true;
  navHeaderView->titleLabel->font = applicationFont(navHeaderView->titleLabel->font.size);
  navHeaderView->leftButton->setBackgroundImage(Picture::named("back_n"));
  navHeaderView->leftButton->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->back();
      },
      ControlEventTouchUpInside);
  navHeaderView->rightButon->setBackgroundImage(Picture::named("nav_add"));
  navHeaderView->rightButon->addTarget(
      [weak](Control&) {
        if (auto self = weak.lock()) self->addFriend();
      },
      ControlEventTouchUpInside);
  // Read once, when the view loads: setFromShare must be called before that for the add button to
  // be hidden.
  navHeaderView->rightButon->setHidden(fromShare);
  view()->addSubview(navHeaderView);
  builtUI();
}

// Neither fetch holds up the screen: both run on a background queue, so the cached list appears
// without waiting for the network. The user id is read here and captured, so the messages are
// stored for the user who was current when the screen appeared; with no user the message fetch is
// skipped.
void MyFriendController::viewWillAppear(bool) {
  const std::string userID = currentUserID();
  dispatchGlobal(QueuePriority::Default, [userID] {
    if (!userID.empty()) MsgModel::fetchNewMessages(userID);
  });
  fetchFriends();
  showCachedList();
}

void MyFriendController::showCachedList() {
  users = ReturnUsers::modelObjectWithDictionary(
      FriendsListCache::readFriendsDicFromDocumentStudentName(currentUserID()));
  builtUI();
}

void MyFriendController::fetchFriends() {
  const std::string userID = currentUserID();
  auto request = ServiceRequest(endpoints::user_getfriends)
                     .query("nameKeyWord", "")
                     .query("charKeyWord", "")
                     .query("pageIndex", "1")
                     .query("pageSize", "10000");
  std::weak_ptr<MyFriendController> weak = std::static_pointer_cast<MyFriendController>(shared_from_this());
  dispatchGlobal(QueuePriority::Default, [request, userID, weak] {
    const ServiceOutcome outcome = request.runSynchronous();
    // A failed request or a reply that may not replace the cache ends here, leaving the cached
    // file and the list on screen as they were.
    if (outcome.isTransportFailure() || !FriendsListCache::replacesCache(outcome.reply, outcome.json)) return;
    if (!FriendsListCache::writeFriendsDicToDocument(outcome.json, userID)) return;
    dispatchMain([weak, userID] {
      auto self = weak.lock();
      // The user may have changed while the request ran. showCachedList reads the cache of whoever
      // is current, so it runs only if that is still the user whose list was fetched.
      if (self && self->isViewLoaded() && currentUserID() == userID) self->showCachedList();
    });
  });
}

void MyFriendController::builtUI() {
  // Both members are weak, as the view tree owns the button and the table; lock() gives null for
  // the one that was not built. Without the removal, each rebuild would stack another view on the
  // last.
  if (auto button = noFriendView.lock()) button->removeFromSuperview();
  if (auto list = table.lock()) list->removeFromSuperview();
  const Rect screen = Screen::mainScreen().bounds();
  auto me = std::static_pointer_cast<MyFriendController>(shared_from_this());
  std::weak_ptr<MyFriendController> weak = me;
  if (users.count == 0) {
    // Centred on the screen: at 320 by 568 the button starts at x (320 - 168) / 2 = 76 and y (568
    // - 136) / 2 = 216.
    auto button =
        std::make_shared<Button>(Rect{(screen.width() - 168) / 2, (screen.height() - 136) / 2, 168, 136});
    button->setBackgroundImage(Picture::named("add_friend"), ControlStateNormal);
    button->setBackgroundImage(Picture::named("add_friend"), ControlStateHighlighted);
    button->addTarget(
        [weak](Control&) {
          if (auto self = weak.lock()) self->addFriend();
        },
        ControlEventTouchUpInside);
    view()->addSubview(button);
    noFriendView = button;
    return;
  }
  // Starts 64 below the top and is 64 shorter than the screen, so its lower edge meets the
  // screen's.
  auto list = std::make_shared<TableView>(Rect{0, 64, screen.width(), screen.height() - 64});
  list->separatorNone = true;
  list->rowHeight = 50;
  list->dataSource = me;
  list->setDelegate(me);
  view()->addSubview(list);
  table = list;
}

void MyFriendController::addFriend() {
  if (auto nav = navigationController())
    nav->pushViewController(std::make_shared<AddFriendController>(), true);
}

void MyFriendController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

long MyFriendController::numberOfRowsInSection(TableView&, long) {
  return static_cast<long>(users.users().size());
}

std::shared_ptr<TableViewCell> MyFriendController::cellForRowAtIndexPath(TableView& list,
                                                                         IndexPath indexPath) {
  auto cell = FriendCell::cellWithTableView(list);
  cell->setDatalist(users.users()[static_cast<std::size_t>(indexPath.row)]);
  return cell;
}

void MyFriendController::didSelectRowAtIndexPath(TableView& list, IndexPath indexPath) {
  list.deselectRowAtIndexPath(indexPath, true);
  // The test comes before the cast to size_t, which would turn a negative row into a huge index.
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(users.users().size())) return;
  const std::string friendID = users.users()[static_cast<std::size_t>(indexPath.row)].idText();
  if (fromShare) {
    share(friendID);
    return;
  }
  auto chat = std::make_shared<ChatViewController>();
  chat->setIsTalk(true);
  chat->setToUserID(friendID);
  // Looks up at most one root chat, the newest among the friend's rows, so that the chat continues
  // that thread; with none stored, the parent id is left unset.
  auto newest = MsgModel::GetMsgItemArrayToSQLWithMsgType("1", "0", friendID, true);
  if (!newest.empty()) chat->setParentID(newest.front().MsgID);
  if (auto nav = navigationController()) nav->pushViewController(chat, true);
}

// A number 1 or a text "12" passes; 0, "0", "12a", a missing "ID", and a reply that is no object
// all fail.
bool MyFriendController::shareSucceeded(const ordered_json& reply) {
  if (!reply.is_object()) return false;
  auto id = reply.find("ID");
  if (id == reply.end()) return false;
  if (id->is_number()) return id->get<double>() >= 1;
  if (id->is_string()) {
    const std::string digits = id->get<std::string>();
    return isDigitsID(digits) && text::integerValue(digits) >= 1;
  }
  return false;
}

// The block holds the controller strongly, unlike the friend fetch, so the outcome is still shown
// if the screen has been left meanwhile. The friend's id overwrites any earlier "ShareUser" in
// postDic, and the screen is popped after a failure as well as a success.
void MyFriendController::share(const std::string& friendID) {
  postDic["ShareUser"] = friendID;
  auto request = ServiceRequest(endpoints::exam_insertshareresource).fields(postDic);
  auto self = std::static_pointer_cast<MyFriendController>(shared_from_this());
  dispatchGlobal(QueuePriority::Default, [request, self] {
    const ServiceOutcome outcome = request.runSynchronous();
    const bool shared = !outcome.isTransportFailure() && shareSucceeded(outcome.json);
    dispatchMain([self, shared] {
      if (shared)
        ProgressHUD::showSuccess("分享成功");
      else
        ProgressHUD::showError("分享失败，请稍后再试");
      if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
    });
  });
}

}  // namespace zorbe
