// The friends' screens fed every bad reply: the friend list (its fetch and its share mode), the
// search and the add-friend request, the details pages of a friend and of a friend request with the
// delete, the friend requests' accept and the own QR code page's invitations. Each screen is reached
// from the personal tab or the result screen as a pupil reaches it.
#include <memory>
#include <optional>
#include <string>

#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "reports/NewReportViewController.h"
#include "reports/ReportResultViewController.h"
#include "social/FriendDetailController.h"
#include "social/FriendRequestController.h"
#include "social/FriendsListCache.h"
#include "social/MsgCenterController.h"
#include "social/MsgModel.h"
#include "social/MyFriendController.h"
#include "social/RequestDetailController.h"
#include "social/SearchFriendContorller.h"
#include "social/VBShareView.h"
#include "social/myErWeiMaViewController.h"
#include "startup/ShareSheetAdapters.h"
#include "tests/replies/ScreenReplies.h"
#include "tests/support/FinishedPaper.h"

namespace zorbe::test {

namespace {

using platform::NavigationController;
using platform::ProgressHUD;
using platform::ProgressHUDMode;

constexpr const char* kDeskMateID = "10002";  // the demo pupil's friend "同桌小林"
constexpr const char* kDeskMate = "同桌小林";
constexpr const char* kAskerID = "10003";  // "新同学小周", who asks to become friends
constexpr const char* kAsker = "新同学小周";
constexpr const char* kAskerAccount = "13800000002";

NavigationController* personalStack() {
  auto tab = Single::sharedSingle().personalVC;
  return tab ? tab->navigationController() : nullptr;
}

NavigationController* missionStack() {
  auto centre = Single::sharedSingle().missionCenterVC;
  return centre ? centre->navigationController() : nullptr;
}

template <typename Screen>
std::shared_ptr<Screen> onTop(NavigationController* stack = personalStack()) {
  return stack ? std::dynamic_pointer_cast<Screen>(stack->topViewController()) : nullptr;
}

// Taps the view showing `target` (a text, a picture name or "#id") and lets the transition end.
// Background work ends first, so that no reply arriving meanwhile rebuilds the view under the finger.
void tapOn(ScreenRepliesTest& test, const std::string& target) {
  platform::waitForGlobalQueues();
  test.driver.settle();
  auto view = test.driver.find(target);
  ASSERT_TRUE(view) << target << " is not on the screen:\n" << test.driver.screenText();
  EXPECT_TRUE(test.driver.tap(*view)) << target;
  test.advance(0.5);
}

void press(platform::Button& button) {
  button.sendActionsForControlEvents(platform::ControlEventTouchUpInside);
}

void goBack(ScreenRepliesTest& test) {
  EXPECT_TRUE(test.driver.back());
  test.advance(0.5);
}

// Runs the main loop until a request to `path` beyond the first `sentBefore` has gone out, then
// until the background work has ended and its main-thread part has run.
void settleRequest(ScreenRepliesTest& test, const std::string& path, std::size_t sentBefore) {
  EXPECT_TRUE(test.waitFor([&] { return test.standin.requestsTo(path).size() > sentBefore; }))
      << "no request to " << path;
  platform::waitForGlobalQueues();
  test.runPending();
}

std::string idPath(const ServiceEndpoint& endpoint, const std::string& id) {
  return endpoint.path + "/" + id;
}

// What the pupil must never see of a bad reply: a missing value's spelling, markup, its members.
void expectNoReplyTextShown(ScreenRepliesTest& test) {
  const std::string shown = test.driver.screenText();
  for (const char* leak : {"(null)", "<null>", "<html", "<!DOCTYPE", "padding", "unexpected"})
    EXPECT_EQ(shown.find(leak), std::string::npos) << leak << " shown:\n" << shown;
}

// The shown overlay's text when it is the cross of a failure; nullopt otherwise.
std::optional<std::string> errorOverlay() {
  auto hud = ProgressHUD::current();
  if (!hud || !hud->isShowing() || hud->mode() != ProgressHUDMode::Error) return std::nullopt;
  return hud->labelText();
}

std::shared_ptr<platform::AlertView> shownAlert() {
  for (auto& popup : platform::ButtonPopup::shownPopups())
    if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup)) return alert;
  return nullptr;
}

// The friend cache file's bytes now (nullopt when there is none).
std::optional<std::string> friendCacheBytes() {
  const auto file = FriendsListCache::fileOf(currentUserID());
  return file ? platform::readFile(*file) : std::nullopt;
}

// The demo pupil signed in, on the personal tab.
void signInOnThePersonalTab(ScreenRepliesTest& test) {
  test.signInDemoPupil();
  ASSERT_TRUE(personalStack());
  ASSERT_TRUE(test.driver.selectTab(4));
  test.runPending();
}

// The friend list opened from the personal tab, once it shows the stand-in's friends.
std::shared_ptr<MyFriendController> openFriendList(ScreenRepliesTest& test) {
  tapOn(test, "我的好友");
  auto list = onTop<MyFriendController>();
  EXPECT_TRUE(list) << "the friend list did not open";
  if (!list) return nullptr;
  EXPECT_TRUE(test.waitFor([&] { return !list->users.users().empty() && list->table.lock(); }));
  platform::waitForGlobalQueues();
  test.runPending();
  return list;
}

// A friend request of the new classmate to the demo pupil, as the message fetch stores it.
void storeFriendRequest() {
  MsgModel request;
  request.MsgID = "9001";
  request.ParentID = "0";
  request.FromUser = kAskerID;
  request.ToUser = currentUserID();
  request.MsgType = "8";
  request.IsRead = "1";  // shown before: opening the list writes nothing
  request.IsReply = "0";
  request.CreateTime = "2015-03-16 09:00:00";
  request.MsgContent = "新同学小周请求添加你为好友";
  request.expandInfo = std::string(R"({"FriendID":")") + kAskerID + R"(","RealName":")" + kAsker + R"("})";
  ASSERT_TRUE(MsgModel::AddMsgToSQLFromModel(request));
}

// The friend requests' list, opened from the personal tab through the message centre.
void openFriendRequests(ScreenRepliesTest& test) {
  tapOn(test, "消息");
  auto centre = onTop<MsgCenterController>();
  ASSERT_TRUE(centre);
  // The centre's own fetch covers it until it ends.
  EXPECT_TRUE(test.waitFor([&] { return !(centre->hud && centre->hud->isShowing()); }));
  tapOn(test, "好友请求");
  ASSERT_TRUE(onTop<FriendRequestController>()) << test.driver.screenText();
}

// A details page built from a reply that carried no person: every value empty, the header in front.
template <typename Page>
void expectAnEmptyDetailsPage(ScreenRepliesTest& test, Page& page) {
  ASSERT_TRUE(page.table.lock()) << "the page was not built";
  EXPECT_TRUE(page.responseDic.is_object());
  for (const char* key : {"RealName", "QuestionCount"})
    EXPECT_EQ(FriendDetailController::shownText(page.responseDic, key), "") << key;
  EXPECT_EQ(FriendDetailController::shownText(page.responseDic, "LocationName", true), "");
  EXPECT_EQ(page.view()->subviews().back(), page.navView.lock()) << "the header is not in front";
  EXPECT_TRUE(test.driver.screenContains("累计做题量"));
  expectNoReplyTextShown(test);
}

ScreenCaller friendList() {
  return {[](ScreenRepliesTest& test) {
            signInOnThePersonalTab(test);
            openFriendList(test);
            goBack(test);
            ASSERT_TRUE(friendCacheBytes()) << "the first fetch stored no list";
          },
          [](ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
             const BadReply&) -> std::optional<std::string> {
            // Each appearance fetches the list again: a bad reply leaves the cache and the rows.
            const auto cached = friendCacheBytes();
            const std::size_t sent = test.standin.requestsTo(endpoint.path).size();
            tapOn(test, "我的好友");
            auto list = onTop<MyFriendController>();
            EXPECT_TRUE(list);
            settleRequest(test, endpoint.path, sent);
            EXPECT_EQ(friendCacheBytes(), cached) << "the cache was replaced";
            if (list) {
              EXPECT_TRUE(list->table.lock()) << "the cached list is not shown";
              EXPECT_EQ(list->users.users().size(), 1u);
              if (!list->users.users().empty()) {
                EXPECT_EQ(list->users.users()[0].realName, kDeskMate);
              }
            }
            EXPECT_TRUE(test.driver.screenContains(kDeskMate));
            expectNoReplyTextShown(test);
            goBack(test);
            return std::nullopt;
          }};
}

ScreenCaller shareToAFriend() {
  return {[](ScreenRepliesTest& test) {
            test.signInDemoPupil();
            ASSERT_TRUE(missionStack());
            auto result = std::make_shared<ReportResultViewController>();
            result->currentPaper = finishedPaper();
            missionStack()->pushViewController(result, false);
            test.advance(1);
          },
          [](ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
             const BadReply&) -> std::optional<std::string> {
            // The result screen's sheet opens the friend list in share mode; a tap on the friend
            // shares, and a bad reply shows the cross and closes the list all the same.
            auto result = onTop<ReportResultViewController>(missionStack());
            EXPECT_TRUE(result) << "the result screen is not on top";
            if (!result) return std::nullopt;
            auto adapter = std::dynamic_pointer_cast<ReportResultShareAdapter>(result->vbShareView);
            EXPECT_TRUE(adapter) << "the start-up's sheet";
            if (!adapter) return std::nullopt;
            press(*result->navView->rightButon);
            press(*adapter->sheet->shareToMyFriendBtn);
            test.advance(1);
            auto list = onTop<MyFriendController>(missionStack());
            EXPECT_TRUE(list && list->fromShare) << "the friend list in share mode did not open";
            if (!list) return std::nullopt;
            // The list's own fetch ends first: its stored reply rebuilds the rows.
            platform::waitForGlobalQueues();
            test.runPending();
            EXPECT_TRUE(test.waitFor([&] { return !list->users.users().empty() && list->table.lock(); }));
            const std::size_t sent = test.standin.requestsTo(endpoint.path).size();
            tapOn(test, kDeskMate);
            settleRequest(test, endpoint.path, sent);
            const auto shown = errorOverlay();
            EXPECT_EQ(shown, "分享失败，请稍后再试");
            test.advance(0.5);
            EXPECT_EQ(onTop<ReportResultViewController>(missionStack()), result) << "the list did not close";
            return shown;
          }};
}

// The report tab's details page of a ranked pupil other than the demo pupil, opened from the
// ranking as a tap on its row opens it.
void openRankedPupilsDetails(ScreenRepliesTest& test) {
  ASSERT_TRUE(test.driver.selectTab(2));
  test.runPending();
  auto report = std::dynamic_pointer_cast<NewReportViewController>(Single::sharedSingle().reportVC);
  ASSERT_TRUE(report && report->rankView);
  ASSERT_TRUE(test.waitFor([&] { return !report->rankView->rankArray.empty(); })) << "no ranking";
  platform::waitForGlobalQueues();
  test.runPending();
  const auto& ranked = report->rankView->rankArray;
  long row = 0;
  while (row < static_cast<long>(ranked.size()) &&
         ranked[static_cast<std::size_t>(row)].UserID == currentUserID())
    ++row;
  ASSERT_LT(row, static_cast<long>(ranked.size())) << "nobody else is ranked";
  report->rankViewAllRankCellDidClick(row);
  test.advance(0.5);
  auto page = onTop<FriendDetailController>(report->navigationController());
  ASSERT_TRUE(page && page->fromRank);
  platform::waitForGlobalQueues();
  test.runPending();
  ASSERT_TRUE(test.driver.screenContains("添加好友"));
}

// The add-friend request refused or lost: the busy overlay goes, the alert tells the service's
// "msg" (none in a bad reply); returns its message.
std::optional<std::string> expectTheRefusalAlert(ScreenRepliesTest& test) {
  EXPECT_FALSE(ProgressHUD::current() && ProgressHUD::current()->isShowing()) << test.overlayText();
  auto alert = shownAlert();
  EXPECT_TRUE(alert) << "no alert";
  if (!alert) return std::nullopt;
  EXPECT_EQ(alert->title, "提示信息");
  EXPECT_EQ(alert->message, "");
  return alert->message;
}

ScreenCaller addFriend() {
  return {[](ScreenRepliesTest& test) {
            signInOnThePersonalTab(test);
            openRankedPupilsDetails(test);
            ASSERT_TRUE(test.driver.selectTab(4));
            test.runPending();
            openFriendList(test);
            tapOn(test, "nav_add");
            tapOn(test, "通过好友e卓禾账号手机号或者邮箱进行查找");
            ASSERT_TRUE(onTop<SearchFriendContorller>());
            ASSERT_TRUE(test.driver.run(std::string("type #searchInputField ") + kAskerAccount + "\\n").ok);
            test.waitFor([] { return !onTop<SearchFriendContorller>()->users.users().empty(); });
            platform::waitForGlobalQueues();
            test.runPending();
            ASSERT_TRUE(test.driver.screenContains(kAsker)) << test.driver.screenText();
          },
          [](ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
             const BadReply& bad) -> std::optional<std::string> {
            // A search result's tap: the search and its results stay.
            const std::size_t sent = test.standin.requestsTo(endpoint.path).size();
            tapOn(test, kAsker);
            settleRequest(test, endpoint.path, sent);
            const auto shown = expectTheRefusalAlert(test);
            EXPECT_TRUE(onTop<SearchFriendContorller>()) << "the search closed";
            EXPECT_TRUE(test.driver.screenContains(kAsker)) << "the results went";

            // The ranked pupil's "添加好友": the details page stays as it was.
            test.dismissPopups();
            EXPECT_TRUE(test.driver.selectTab(2));
            test.runPending();
            test.standin.script(endpoint.path, bad.make(endpoint));
            tapOn(test, "添加好友");
            settleRequest(test, endpoint.path, sent + 1);
            expectTheRefusalAlert(test);
            auto report = Single::sharedSingle().reportVC;
            EXPECT_TRUE(onTop<FriendDetailController>(report ? report->navigationController() : nullptr))
                << "the details page closed";
            EXPECT_TRUE(test.driver.screenContains("添加好友"));
            test.dismissPopups();
            EXPECT_TRUE(test.driver.selectTab(4));
            test.runPending();
            return shown;
          }};
}

ScreenCaller search() {
  return {[](ScreenRepliesTest& test) {
            signInOnThePersonalTab(test);
            openFriendList(test);
            tapOn(test, "nav_add");
            tapOn(test, "通过好友e卓禾账号手机号或者邮箱进行查找");
            ASSERT_TRUE(onTop<SearchFriendContorller>());
          },
          [](ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
             const BadReply&) -> std::optional<std::string> {
            // Whatever the bad reply, nothing is found: the overlay goes and the not-found alert shows.
            const std::size_t sent = test.standin.requestsTo(endpoint.path).size();
            EXPECT_TRUE(test.driver.run(std::string("type #searchInputField ") + kAskerAccount + "\\n").ok);
            settleRequest(test, endpoint.path, sent);
            auto screen = onTop<SearchFriendContorller>();
            EXPECT_TRUE(screen) << "the search closed";
            EXPECT_FALSE(ProgressHUD::current() && ProgressHUD::current()->isShowing()) << test.overlayText();
            if (screen) {
              EXPECT_FALSE(screen->table.lock()) << "a results table for a bad reply";
              EXPECT_EQ(screen->users.count, 0);
            }
            auto alert = shownAlert();
            EXPECT_TRUE(alert) << "no alert";
            if (!alert) return std::nullopt;
            EXPECT_EQ(alert->title, "提示");
            EXPECT_EQ(alert->message, "很抱歉，未能找到相关信息！请确保您正确输入了孩子的e卓禾账号后重试。");
            expectNoReplyTextShown(test);
            return alert->message;
          }};
}

ScreenCaller friendDetails() {
  return {[](ScreenRepliesTest& test) {
            signInOnThePersonalTab(test);
            storeFriendRequest();
          },
          [](ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
             const BadReply& bad) -> std::optional<std::string> {
            // The friend's page from the chat: built all the same, with every value empty.
            const std::string friendPath = idPath(endpoint, kDeskMateID);
            test.standin.script(friendPath, bad.make(endpoint));
            const std::size_t asked = test.standin.requestsTo(friendPath).size();
            openFriendList(test);
            tapOn(test, kDeskMate);
            tapOn(test, "personal-data");
            auto page = onTop<FriendDetailController>();
            EXPECT_TRUE(page) << "the details page did not open";
            settleRequest(test, friendPath, asked);
            if (page) {
              expectAnEmptyDetailsPage(test, *page);
              EXPECT_TRUE(test.driver.screenContains("删除好友"));
            }
            for (int i = 0; i < 3; ++i) goBack(test);

            // The request's page from the friend requests: the same.
            const std::string askerPath = idPath(endpoint, kAskerID);
            test.standin.script(askerPath, bad.make(endpoint));
            const std::size_t sent = test.standin.requestsTo(askerPath).size();
            openFriendRequests(test);
            tapOn(test, kAsker);
            auto request = onTop<RequestDetailController>();
            EXPECT_TRUE(request) << "the request's page did not open";
            settleRequest(test, askerPath, sent);
            if (request) {
              expectAnEmptyDetailsPage(test, *request);
              EXPECT_TRUE(test.driver.screenContains("同意请求"));
            }
            for (int i = 0; i < 3; ++i) goBack(test);
            return std::nullopt;
          }};
}

// Whether the stand-in still holds the demo pupil's friendship with the desk mate.
bool stillFriends(ScreenRepliesTest& test) {
  return !test.standin.server()
              .store()
              .query("SELECT 1 AS x FROM friendships WHERE user_id = ? AND friend_id = ?",
                     {currentUserID(), std::string(kDeskMateID)})
              .empty();
}

ScreenCaller deleteFriend() {
  return {[](ScreenRepliesTest& test) {
            signInOnThePersonalTab(test);
            openFriendList(test);
            tapOn(test, kDeskMate);
            tapOn(test, "personal-data");
            ASSERT_TRUE(onTop<FriendDetailController>());
            platform::waitForGlobalQueues();
            test.runPending();
          },
          [](ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
             const BadReply& bad) -> std::optional<std::string> {
            // Not removed: the cross with the service's "msg" (none in a bad reply), the page stays.
            const auto cached = friendCacheBytes();
            const std::string path = idPath(endpoint, kDeskMateID);
            test.standin.script(path, bad.make(endpoint));
            const std::size_t sent = test.standin.requestsTo(path).size();
            tapOn(test, "删除好友");
            settleRequest(test, path, sent);
            const auto shown = errorOverlay();
            EXPECT_EQ(shown, "") << test.overlayText();
            EXPECT_TRUE(onTop<FriendDetailController>()) << "the page closed";
            EXPECT_TRUE(stillFriends(test));
            EXPECT_EQ(friendCacheBytes(), cached);
            return shown;
          }};
}

ScreenCaller confirmFriend() {
  return {[](ScreenRepliesTest& test) {
            signInOnThePersonalTab(test);
            storeFriendRequest();
            openFriendRequests(test);
          },
          [](ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
             const BadReply& bad) -> std::optional<std::string> {
            // Not confirmed: the alert, the row back to "同意" taking touches, no greeting sent.
            auto list = onTop<FriendRequestController>();
            EXPECT_TRUE(list) << "the friend requests closed";
            if (!list) return std::nullopt;
            const std::size_t greetings = test.standin.requestsTo("/msg/send").size();
            const std::size_t sent = test.standin.requestsTo(endpoint.path).size();
            tapOn(test, "同意");
            settleRequest(test, endpoint.path, sent);
            auto cell = std::dynamic_pointer_cast<FriendRequestCell>(
                list->table.lock()->cellForRowAtIndexPath({0, 0}));
            EXPECT_TRUE(cell);
            if (cell) {
              EXPECT_EQ(cell->acceptBtn->currentTitle(), "同意");
              EXPECT_TRUE(cell->acceptBtn->isUserInteractionEnabled());
              EXPECT_TRUE(cell->isUserInteractionEnabled());
            }
            EXPECT_EQ(test.standin.requestsTo("/msg/send").size(), greetings) << "a greeting for a bad reply";
            EXPECT_FALSE(ProgressHUD::current() && ProgressHUD::current()->isShowing()) << test.overlayText();
            auto alert = shownAlert();
            EXPECT_TRUE(alert) << "no alert";
            if (!alert) return std::nullopt;
            EXPECT_EQ(alert->title, "提示信息");
            EXPECT_EQ(alert->message, "");
            const std::string shown = alert->message;

            // The same from the request's page: its busy overlay goes, "同意请求" can be tapped again.
            test.dismissPopups();
            tapOn(test, kAsker);
            auto page = onTop<RequestDetailController>();
            EXPECT_TRUE(page) << "the request's page did not open";
            if (!page) return shown;
            platform::waitForGlobalQueues();
            test.runPending();
            test.standin.script(endpoint.path, bad.make(endpoint));
            tapOn(test, "同意请求");
            settleRequest(test, endpoint.path, sent + 1);
            auto button = page->acceptBtn.lock();
            EXPECT_TRUE(button && button->isEnabled() && button->isUserInteractionEnabled());
            EXPECT_EQ(test.standin.requestsTo("/msg/send").size(), greetings) << "a greeting for a bad reply";
            EXPECT_FALSE(ProgressHUD::current() && ProgressHUD::current()->isShowing()) << test.overlayText();
            alert = shownAlert();
            EXPECT_TRUE(alert && alert->message.empty()) << "no alert, or one with a text of the reply";
            test.dismissPopups();
            goBack(test);
            EXPECT_TRUE(onTop<FriendRequestController>());
            return shown;
          }};
}

ScreenCaller invitations() {
  return {[](ScreenRepliesTest& test) {
            signInOnThePersonalTab(test);
            tapOn(test, "演示同学");
          },
          [](ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
             const BadReply& bad) -> std::optional<std::string> {
            // A reply that is no list of invitations: the empty list's text under the heading; a
            // failed request (no whole reply, a status that is no success, a refusal): the failure
            // text without the heading.
            EXPECT_TRUE(test.driver.run("pan #personInfoTable 0 -300").ok);
            tapOn(test, "我的二维码");
            auto page = onTop<myErWeiMaViewController>();
            EXPECT_TRUE(page) << "the QR code page did not open";
            if (!page) return std::nullopt;
            EXPECT_TRUE(test.waitFor([&] { return !page->request; })) << "no end of the request";
            test.runPending();
            const bool failed = !passesTheEndpointsTest(endpoint, bad);
            const std::string notice = failed ? "暂时不能获取邀请好友信息~" : "还没邀请好友哦，快去邀请吧~";
            EXPECT_TRUE(test.driver.screenContains(notice)) << test.driver.screenText();
            EXPECT_EQ(test.driver.screenContains("我邀请的好友"), !failed);
            EXPECT_TRUE(page->invitedPersons.empty());
            EXPECT_TRUE(test.driver.find("#myQrCode")) << "the code went";
            expectNoReplyTextShown(test);
            goBack(test);
            return notice;
          }};
}

}  // namespace

const ScreenCallers& friendScreenCallers() {
  static const ScreenCallers callers = {
      {"user_getfriends", friendList()},
      {"exam_insertshareresource", shareToAFriend()},
      {"report_getuserdoquestioninfo", friendDetails()},
      {"user_delete", deleteFriend()},
      {"user_addfriend", addFriend()},
      {"user_confirmfriend", confirmFriend()},
      {"user_getmyinvite", invitations()},
      {"user_searchusers", search()},
  };
  return callers;
}

}  // namespace zorbe::test
