#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/SystemConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/ZBarReaderViewController.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "social/AddFriendController.h"
#include "social/ChatViewController.h"
#include "social/FriendDetailController.h"
#include "social/FriendRequestController.h"
#include "social/FriendsListCache.h"
#include "social/MyFriendController.h"
#include "social/SearchFriendContorller.h"
#include "social/VBShareView.h"
#include "social/myErWeiMaViewController.h"
#include "standin/StandinAccounts.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using namespace platform;
using nlohmann::ordered_json;
using standin::StandinScript;

class FriendScreensTest : public test::UiTest {
 protected:
  FriendScreensTest() {
    database.signInAs("10001", "7");
    database.config()->setAccessToken(
        standin::StandinAccounts::issueToken(standin.server().store(), "10001"));
  }
  // Lets the background work end and its main-thread parts run.
  void settle() {
    // One round isn't always enough: a main-thread part may start new background work, whose
    // result again needs the main loop. Three rounds cover a chain of up to three such steps.
    for (int i = 0; i < 3; ++i) {
      waitForGlobalQueues();
      runPending();
    }
  }
  template <typename Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    nav->pushViewController(screen, false);
    runPending();
    return screen;
  }
  static std::string overlayText() {
    auto hud = ProgressHUD::current();
    return hud && hud->isShowing() ? hud->labelText() : std::string();
  }
  static std::shared_ptr<AlertView> shownAlert() {
    for (const auto& popup : ButtonPopup::shownPopups())
      if (auto alert = std::dynamic_pointer_cast<AlertView>(popup)) return alert;
    return nullptr;
  }
  // Counts the table and the empty-list button among the direct subviews. The screen shows one or
  // the other, so 1 is the right answer in both states; 2 would mean that a reload had added a
  // view without removing the old one.
  std::size_t friendListViews(MyFriendController& list) {
    std::size_t n = 0;
    for (const auto& view : list.view()->subviews())
      if (std::dynamic_pointer_cast<TableView>(view) ||
          (std::dynamic_pointer_cast<Button>(view) && view->pictureName() == "add_friend"))
        ++n;
    return n;
  }

  test::StandinFixture standin;
  DatabaseSandbox database;
  std::shared_ptr<NavigationController> nav =
      std::make_shared<NavigationController>(std::make_shared<ViewController>());
  std::shared_ptr<Window> window = [this] {
    auto w = std::make_shared<Window>();
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
};

TEST_F(FriendScreensTest, ListShowsTheCacheAndTheStoredFetchAndKeepsItOnARefusal) {
  auto list = push(std::make_shared<MyFriendController>());
  // No cache yet: the empty-list button, then the desk mate once the fetch has stored its reply.
  EXPECT_EQ(friendListViews(*list), 1u);
  EXPECT_FALSE(list->table.lock());
  settle();
  ASSERT_TRUE(list->table.lock());
  EXPECT_EQ(friendListViews(*list), 1u);
  ASSERT_EQ(list->users.users().size(), 1u);
  EXPECT_EQ(list->users.users()[0].realName, "同桌小林");
  const auto cached = FriendsListCache::readFriendsDicFromDocumentStudentName("10001");

  // A refused token leaves the cache as it was.
  standin.script("/user/getfriends", StandinScript::json({{"error", "10002"}, {"msg", "accessToken 无效"}}));
  // Appearing again makes the screen fetch again, this time with the refusal scripted above. The
  // cache, the user and the number of views must come out unchanged.
  list->viewWillAppear(false);
  settle();
  EXPECT_EQ(FriendsListCache::readFriendsDicFromDocumentStudentName("10001"), cached);
  EXPECT_EQ(list->users.users().size(), 1u);
  EXPECT_EQ(friendListViews(*list), 1u);

  // A tap opens the chat with the friend.
  list->didSelectRowAtIndexPath(*list->table.lock(), {0, 0});
  runPending();
  auto chat = std::dynamic_pointer_cast<ChatViewController>(nav->topViewController());
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->toUserID, "10002");
  EXPECT_TRUE(chat->isTalk);
}

TEST_F(FriendScreensTest, ShareModeSendsTheBodyAndTellsTheOutcome) {
  struct Case {
    StandinScript reply;
    const char* shown;
  };
  // Success needs an ID in the reply that is not zero, as a number or as text. Zero, a missing ID,
  // a reply that isn't JSON and a dropped connection give the failure text.
  const std::vector<Case> cases = {{StandinScript::json({{"ID", 1}}), "分享成功"},
                                   {StandinScript::json({{"ID", "57"}}), "分享成功"},
                                   {StandinScript::json({{"ID", 0}}), "分享失败，请稍后再试"},
                                   {StandinScript::json({{"msg", "x"}}), "分享失败，请稍后再试"},
                                   {StandinScript::text("oops"), "分享失败，请稍后再试"},
                                   {StandinScript::dropped(), "分享失败，请稍后再试"}};
  // The friend's ID is stored as the floating-point number 1024.0, yet the share request must
  // carry it as the text "1024", without a fraction; the last check of this test looks at that.
  FriendsListCache::writeFriendsDicToDocument(
      {{"DataList", {{{"ID", 1024.0}, {"RealName", "甲"}}}}, {"Count", 1}}, "10001");
  for (const auto& c : cases) {
    // This reply isn't JSON, so the fetch on appearing doesn't replace the cache written above and
    // row 0 stays the friend to share with.
    standin.script("/user/getfriends", StandinScript::text("not now"));
    standin.script("/exam/insertshareresource", c.reply);
    auto list = std::make_shared<MyFriendController>();
    // The share mode and the body are set before the push, since the hidden right button is
    // checked as soon as the screen is up. The body has no ShareUser yet; the tapped friend
    // supplies it.
    list->setFromShare(true);
    list->setPostDic(
        {{"accessToken", "t"}, {"TargetResourceID", "0"}, {"ResourceID", "9"}, {"ResourceType", "1"}});
    push(list);
    EXPECT_TRUE(list->navHeaderView->rightButon->isHidden());
    settle();
    list->didSelectRowAtIndexPath(*list->table.lock(), {0, 0});
    settle();
    EXPECT_EQ(overlayText(), c.shown);
    EXPECT_NE(nav->topViewController(), list);  // closed, no chat
    EXPECT_FALSE(std::dynamic_pointer_cast<ChatViewController>(nav->topViewController()));
    // Dismissed after each case, so that the next one can't pass on the text left by this one.
    ProgressHUD::dismiss();
  }
  auto sent = standin.requestsTo("/exam/insertshareresource");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(ordered_json::parse(sent.front().body)["ShareUser"], "1024");
}

TEST_F(FriendScreensTest, ARefusedAcceptanceAlertsAndPutsTheRowBack) {
  MsgModel request;
  request.MsgID = "77";
  request.ParentID = "0";
  request.FromUser = "10003";
  request.ToUser = "10001";
  request.MsgType = "8";
  // Stored as unread, so the "1" found later in the list and in the store shows that opening the
  // screen marked it as read.
  request.IsRead = "0";
  request.IsReply = "0";
  request.CreateTime = "2015-03-16 09:00:00";
  request.MsgContent = "新同学小周请求添加你为好友";
  request.expandInfo = R"({"FriendID":"10003","RealName":"新同学小周"})";
  ASSERT_TRUE(MsgModel::AddMsgToSQLFromModel(request));
  auto list = push(std::make_shared<FriendRequestController>());
  ASSERT_EQ(list->friendRequests.size(), 1u);
  EXPECT_EQ(list->friendRequests[0].IsRead, "1");  // read in memory and in the store
  EXPECT_EQ(MsgModel::GetMsgModelToSQLWithMsgID("77")->IsRead, "1");
  auto cell = std::dynamic_pointer_cast<FriendRequestCell>(list->table.lock()->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  // The button changes to "已同意" at the tap, before the server has answered. The refusal then has
  // to restore both the title and the ability to tap again.
  cell->acceptBtnClick();
  EXPECT_EQ(cell->acceptBtn->currentTitle(), "已同意");
  settle();  // the stand-in has no open request with that id: refused
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "提示信息");
  EXPECT_EQ(alert->message, "没有这个好友请求");
  EXPECT_EQ(cell->acceptBtn->currentTitle(), "同意");
  EXPECT_TRUE(cell->acceptBtn->isUserInteractionEnabled());
  EXPECT_TRUE(standin.requestsTo("/msg/send").empty());

  // A request whose asker is no id sends nothing.
  ButtonPopup::dismissAllForTesting();
  MsgModel bad = request;
  bad.expandInfo = R"({"FriendID":"1/../2"})";
  FriendAccept::accept(bad, true, {});
  settle();
  // The one request counted here is from the acceptance above; the bad FriendID, which holds
  // slashes and dots, added none. The alerts were dismissed before the call, so the one found next
  // belongs to it.
  EXPECT_EQ(standin.requestsTo("/user/confirmfriend").size(), 1u);
  EXPECT_TRUE(shownAlert());
}

TEST_F(FriendScreensTest, InvitationsPageTellsListEmptyAndFailure) {
  struct Case {
    std::optional<StandinScript> reply;
    const char* text;  // the notice, or the first person's name
  };
  // An empty list and a body that isn't JSON both count as nobody invited. An error reply, a
  // status of 500 and a dropped connection count as a failure and show the other notice.
  const std::vector<Case> cases = {
      {std::nullopt, "新同学小周"},
      {StandinScript::json({{"data", ordered_json::array()}}), "还没邀请好友哦，快去邀请吧~"},
      {StandinScript::text("<html>"), "还没邀请好友哦，快去邀请吧~"},
      {StandinScript::json({{"error", "10002"}, {"msg", "accessToken 无效"}}), "暂时不能获取邀请好友信息~"},
      {StandinScript::text("busy", 500), "暂时不能获取邀请好友信息~"},
      {StandinScript::dropped(), "暂时不能获取邀请好友信息~"}};
  for (const auto& c : cases) {
    if (c.reply) standin.script("/user/getmyinvite", *c.reply);
    auto page = push(std::make_shared<myErWeiMaViewController>());
    // The page clears request when the reply has been dealt with. The limit of five seconds keeps
    // a page that never does so from hanging the test.
    RunLoop::main().runUntil([&] { return !page->request; }, std::chrono::seconds(5));
    runPending();
    EXPECT_FALSE(page->view()->findAll([&](const View& v) { return v.displayText() == c.text; }).empty())
        << c.text;
    EXPECT_TRUE(page->vbShareView.lock()->shareToMyFriendBtn);
    nav->popViewControllerAnimated(false);
    runPending();
  }
  // Leaving before the reply cancels it: nothing is added afterwards.
  standin.script("/user/getmyinvite", StandinScript::delayed(std::chrono::milliseconds(300)));
  auto page = push(std::make_shared<myErWeiMaViewController>());
  const auto before = page->view()->subviews().size();
  page->back();
  // The condition is never true, so the loop simply runs for 500 ms, longer than the 300 ms the
  // reply is delayed. A reply that still reached the page would have changed its subview count by
  // then.
  RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(500));
  runPending();
  EXPECT_EQ(page->view()->subviews().size(), before);
}

TEST_F(FriendScreensTest, DetailsOfAnIdThatIsNoIdSendNothing) {
  auto details = std::make_shared<FriendDetailController>();
  details->setUerID("12/../3");
  push(details);
  settle();
  // The delete button is pressed as well, because it would put the id into a path of its own. The
  // loop below searches each received path for /user/delete, whatever follows it.
  details->deleteBtnClick();
  settle();
  EXPECT_TRUE(standin.requestsTo("/report/getuserdoquestioninfo/12/../3").empty());
  for (const auto& request : standin.requests())
    EXPECT_EQ(request.path.find("/user/delete"), std::string::npos);
  EXPECT_FALSE(details->table.lock());

  auto friendDetails = std::make_shared<FriendDetailController>();
  friendDetails->setUerID("10002");
  push(friendDetails);
  settle();
  ASSERT_TRUE(friendDetails->table.lock());
  EXPECT_EQ(friendDetails->responseDic["RealName"], "同桌小林");
  EXPECT_EQ(FriendDetailController::shownText(friendDetails->responseDic, "LocationName", true), "广东 广州");
  // A null place and a missing one differ: null gives the stock text, with its trailing space,
  // while an object without the key gives an empty text.
  EXPECT_EQ(FriendDetailController::shownText({{"LocationName", nullptr}}, "LocationName", true),
            "来自火星 ");
  EXPECT_EQ(FriendDetailController::shownText(ordered_json::object(), "LocationName", true), "");
  // Values of the wrong type: a number shows in decimal, a list or an object shows nothing.
  const ordered_json wrong = {{"QuestionCount", 1234},
                              {"RealName", {{"text", "甲"}}},
                              {"LocationName", ordered_json::array({"广东"})},
                              {"Picture", ordered_json::array()}};
  EXPECT_EQ(FriendDetailController::shownText(wrong, "QuestionCount"), "1234");
  // The place flag is passed for LocationName alone. key is a char pointer, so it is wrapped in
  // std::string to compare the characters.
  for (const char* key : {"RealName", "LocationName", "Picture"})
    EXPECT_EQ(FriendDetailController::shownText(wrong, key, std::string(key) == "LocationName"), "") << key;
}

TEST_F(FriendScreensTest, SearchAsksForTextAndEncodesIt) {
  auto search = push(std::make_shared<SearchFriendContorller>());
  auto field = search->searchInputField.lock();
  search->textFieldShouldReturn(*field);
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->message, "请输入信息后搜索");
  ButtonPopup::dismissAllForTesting();
  // These characters have a meaning in a query: a raw & would end the value and a raw + can be
  // read as a space. 小 becomes %E5%B0%8F, the space %20, and the rest %2B, %26 and %3D.
  field->setText("小 +&=");
  search->textFieldShouldReturn(*field);
  settle();
  auto sent = standin.requestsTo("/user/searchusers");
  // A count of one also shows that the first return, with the empty field, sent nothing.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("phoneNumber"), "小 +&=");
  EXPECT_NE(sent[0].target.find("%E5%B0%8F%20%2B%26%3D"), std::string::npos) << sent[0].target;
  ASSERT_TRUE(shownAlert());  // nothing found
  EXPECT_EQ(shownAlert()->title, "提示");
}

TEST_F(FriendScreensTest, AScanWithoutAReaderShowsTheError) {
  ZBarReaderViewController::setSupportsQRCodeReading(false);
  auto add = push(std::make_shared<AddFriendController>());
  add->scanBtnClick();
  // The switch is static, so it is turned on again before the first ASSERT; a failure there would
  // otherwise leave scanning off for later tests.
  ZBarReaderViewController::setSupportsQRCodeReading(true);
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, "Error");
  EXPECT_EQ(shownAlert()->message, "Reader not supported by the current device");
  ButtonPopup::dismissAllForTesting();
  // A code from a foreign host is refused although it carries a userid: the overlay asks for a
  // proper code and no friend request goes out.
  add->didScanResult("http://other.example/app/evembo.html?userid=9");
  EXPECT_EQ(overlayText(), "请扫描由“e卓禾”提供的二维码");
  EXPECT_TRUE(standin.requestsTo("/user/addfriend").empty());
}

}  // namespace
}  // namespace zorbe
