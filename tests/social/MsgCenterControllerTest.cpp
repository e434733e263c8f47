#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/SystemConfig.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "social/ChatViewController.h"
#include "social/FriendRequestController.h"
#include "social/MsgCenterController.h"
#include "social/MsgListRow.h"
#include "social/MsgTypeViewController.h"
#include "standin/StandinAccounts.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TimeZoneGuard.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using namespace platform;
using nlohmann::ordered_json;
using standin::StandinScript;

// The content is made from the ID, so message 5 reads "内容5" and a row's text tells which message
// it was built from.
MsgModel message(const std::string& id, const std::string& from, const std::string& to,
                 const std::string& type, const std::string& parent, const std::string& isRead,
                 const std::string& time, const std::string& name = "", const std::string& pic = "") {
  MsgModel m;
  m.MsgID = id;
  m.FromUser = from;
  m.ToUser = to;
  m.MsgType = type;
  m.ParentID = parent;
  m.IsRead = isRead;
  m.CreateTime = time;
  m.MsgContent = "内容" + id;
  m.otherName = name;
  m.otherPic = pic;
  return m;
}

// A "/msg/getall" reply of one announcement to the pupil, and the same reply coming late.
ordered_json announcement(int id) {
  // The time is 20 minutes before the fixture's 10:00, so 09:40 in Shanghai. That is later than
  // the stored announcements of 09:05 and 09:06, which makes this one the newest.
  return ordered_json::array({{{"ID", id},
                               {"RefferID", 0},
                               {"CreateTime", "/Date(1426470000000+0800)/"},
                               {"FromUser", 1},
                               {"ToUser", 10001},
                               {"MsgType", 0},
                               {"MsgContent", "新公告"},
                               {"IsRead", 0},
                               {"RealName", "系统"}}});
}
StandinScript later(const ordered_json& reply) {
  StandinScript script = StandinScript::json(reply);
  // Long enough for a test to sign in another user or leave the screen while the fetch is still
  // waiting.
  script.delay = std::chrono::milliseconds(200);
  return script;
}

// The texts of a row view's labels, in order, and whether its badge shows.
struct RowText {
  std::vector<std::string> labels;
  bool badgeShown = false;
};
RowText textsOf(View& row) {
  RowText out;
  for (const auto& view : row.findAll([](const View& v) { return v.typeName() == "Label"; })) {
    // The static cast is valid because the search above picked views by the type name "Label".
    out.labels.push_back(std::static_pointer_cast<Label>(view)->text);
  }
  for (const auto& view : row.findAll([](const View& v) { return v.pictureName() == "nub_red.png"; })) {
    // The badge is judged by the alpha of its picture. Its number label is collected either way,
    // so a row without a visible badge still lists "0" among its texts.
    out.badgeShown = view->alpha() > 0;
  }
  return out;
}

class MsgCenterControllerTest : public test::UiTest {
 protected:
  MsgCenterControllerTest() {
    database.signInAs("10001", "7");
    database.config()->setAccessToken(
        standin::StandinAccounts::issueToken(standin.server().store(), "10001"));
    // 2015-03-16 10:00 in Shanghai.
    time.clock().set(TimePoint{std::chrono::seconds{1426471200}});
    // The cache is shared by the whole process; emptied here, so the downloads a test reads are
    // its own.
    platform::ImageDownloadCache::shared().removeAll();
  }
  // Being offline is a setting for the whole process. Undone here and not in the test, so that it
  // ends even when an assertion leaves the test early.
  ~MsgCenterControllerTest() override { Reachability::setForcedOff(false); }
  // GoogleTest's ASSERT macros need a function returning void, and a failure leaves this helper,
  // not the test that called it.
  static void store(std::initializer_list<MsgModel> models) {
    for (const auto& m : models) ASSERT_TRUE(MsgModel::AddMsgToSQLFromModel(m)) << m.MsgID;
  }
  // Six messages that make four rows: 2 is a reply to announcement 1, 3 is feedback, 5 is a reply
  // to 4 in the talk with 10002, and 6 went to 10003. Unread are 1, 2, 4 and 5, the count of four
  // that the tap test starts from.
  void storeFixture() {
    store({message("1", "1", "10001", "0", "0", "0", "2015-03-16 09:05:00", "小禾老师"),
           message("2", "1", "10001", "0", "1", "0", "2015-03-16 09:06:00", "小禾老师"),
           message("3", "10001", "1", "2", "0", "1", "2015-03-15 20:00:00"),
           message("4", "10002", "10001", "1", "0", "0", "2015-03-14 08:00:00", "同桌小林",
                   "/upload/photo/2.jpg"),
           message("5", "10002", "10001", "1", "4", "0", "2015-03-14 08:01:00", "同桌小林",
                   "/upload/photo/2.jpg"),
           message("6", "10001", "10003", "1", "0", "1", "2015-03-13 08:00:00", "演示同学")});
  }
  // On return the stored rows are in place, but the fetch may still be under way; a test that
  // needs its outcome calls waitForFetch.
  std::shared_ptr<MsgCenterController> open() {
    auto centre = std::make_shared<MsgCenterController>();
    nav->pushViewController(centre, false);
    runPending();
    return centre;
  }
  // Runs the main loop until the centre's fetch has answered.
  void waitForFetch(const MsgCenterController& centre) {
    // The request is tested for null first, as the centre may not have made one yet. The pending
    // work is run afterwards so that whatever the answer queued is done too.
    RunLoop::main().runUntil([&] { return centre.getMsgRequest && centre.getMsgRequest->isFinished(); });
    runPending();
  }

  test::TimeZoneGuard zone{"Asia/Shanghai"};
  test::StandinFixture standin;
  DatabaseSandbox database;
  std::shared_ptr<NavigationController> nav =
      std::make_shared<NavigationController>(std::make_shared<ViewController>());
  // Members are initialised in the order they are declared, so nav has to stay above the window
  // that takes it as its root.
  std::shared_ptr<Window> window = [this] {
    auto w = std::make_shared<Window>();
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
};

TEST(MsgListRowDateTest, TodayYesterdayAndOtherDaysByTheInjectedClockAndZone) {
  test::TimeZoneGuard zone{"Asia/Shanghai"};
  const auto now = TimePoint{std::chrono::seconds{1426471200}};  // 2015-03-16 10:00 in Shanghai
  // Calendar days count, not hours: 23:59 the day before is some ten hours back and still shows as
  // 昨天. The same date a year earlier shows as "03-16" without its year. Seconds may be absent, but
  // a text cut off within the minutes is shown as it stands.
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"2015-03-16 09:05:00", "09:05"},       {"2015-03-15 23:59:00", "昨天"},
               {"2015-03-14 08:00:00", "03-14"},       {"2014-03-16 09:05:00", "03-16"},
               {"2015-03-16 09:0", "2015-03-16 09:0"}, {"", ""},
               {"2015-03-16 09:05", "09:05"}};
  for (const auto& c : cases) EXPECT_EQ(MsgListRow::dateText(c.stored, now), c.shown) << c.stored;
  // In another zone the same moment is another day.
  test::TimeZoneGuard utc{"UTC"};  // 2015-03-16 02:00
  // The stored text carries no zone, so it is read in the current one. Now is 02:00 on the 16th in
  // UTC, which makes 01:00 today and 23:59 on the 15th yesterday.
  EXPECT_EQ(MsgListRow::dateText("2015-03-15 23:59:00", now), "昨天");
  EXPECT_EQ(MsgListRow::dateText("2015-03-16 01:00:00", now), "01:00");
}

TEST_F(MsgCenterControllerTest, RowsInOrderWithTitlePictureTextAndBadge) {
  storeFixture();
  // An empty reply adds no messages, so the rows come from the stored ones alone.
  standin.script("/msg/getall", StandinScript::json(ordered_json::array()), true);
  auto centre = open();
  ASSERT_EQ(centre->msgDataSource.size(), 4u);
  struct Row {
    std::vector<std::string> labels;  // title, date, text, badge number
    bool badgeShown;
  } expected[] = {
      {{"e卓禾公告", "09:05", "内容1", "2"}, true},  // the newest root announcement; two unread
      {{"反馈", "昨天", "内容3", "0"}, false},       // feedback, read
      {{"同桌小林", "03-14", "内容5", "1"}, true},   // the newest message with 10002
      {{"", "03-13", "内容6", "0"}, false},          // 10003 never wrote
  };
  for (std::size_t i = 0; i < 4; ++i) {
    // Names the row in a failure, since the same checks run for all four.
    SCOPED_TRACE(i);
    auto cell = centre->msgTableView->cellForRowAtIndexPath({0, static_cast<long>(i)});
    ASSERT_TRUE(cell);
    const RowText row = textsOf(*cell->contentView());
    EXPECT_EQ(row.labels, expected[i].labels);
    EXPECT_EQ(row.badgeShown, expected[i].badgeShown);
  }
  // The chat row's picture: the uploaded picture from the picture host, "picture_unknown" meanwhile.
  const auto downloads = platform::ImageDownloadCache::shared().downloadedAddresses();
  // Messages 4 and 5 carry the same picture, but they share a row, so there is one download.
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_NE(downloads[0].find("/upload/photo/2.jpg"), std::string::npos);
}

TEST_F(MsgCenterControllerTest, TapsOpenByKindAndMarkTheThreadRead) {
  storeFixture();
  standin.script("/msg/getall", StandinScript::json(ordered_json::array()), true);
  auto centre = open();
  // Selects the row as a user's touch would, then lets a second pass so that the new screen is in
  // place before the top controller is read.
  auto tap = [&](long row) {
    centre->msgTableView->selectRowFromUser({0, row});
    advance(1);
    return nav->topViewController();
  };
  auto list = std::dynamic_pointer_cast<MsgTypeViewController>(tap(0));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->msgType, "0");
  // Still 1, 2, 4 and 5: opening the list of announcements is not reading them.
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("10001"), "4");  // the list marks nothing
  // The reply is folded into its root, so two stored announcements make one entry.
  ASSERT_EQ(list->msgDataSource.size(), 1u);
  list->msgTableView->selectRowFromUser({0, 0});
  advance(1);
  auto thread = std::dynamic_pointer_cast<ChatViewController>(nav->topViewController());
  ASSERT_TRUE(thread);
  EXPECT_FALSE(thread->isTalk);
  EXPECT_EQ(thread->parentID, "1");
  EXPECT_EQ(thread->toUserID, "1");
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("10001"), "2");  // the announcement's thread read
  ASSERT_EQ(thread->messageFrames().size(), 2u);                     // the root, then its reply
  EXPECT_EQ(thread->messageFrames()[0].msgModel().MsgID, "1");
  // The centre has to be on top again before the next tap, because tap reports whichever
  // controller is on top afterwards.
  nav->popToViewController(*centre, false);
  advance(1);

  auto chat = std::dynamic_pointer_cast<ChatViewController>(tap(2));
  ASSERT_TRUE(chat);
  EXPECT_TRUE(chat->isTalk);
  // The row shows message 5, the newest, but the chat is opened on the message it replies to.
  EXPECT_EQ(chat->parentID, "4");  // the reply's root
  EXPECT_EQ(chat->toUserID, "10002");
  // Opening the talk marks 4 and 5 read, the last two of the four.
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("10001"), "0");
  nav->popToViewController(*centre, false);
  advance(1);
  // Back in the centre the rows are rebuilt: no badge is left.
  for (long i = 0; i < 4; ++i)
    EXPECT_FALSE(textsOf(*centre->msgTableView->cellForRowAtIndexPath({0, i})->contentView()).badgeShown);

  auto sent = std::dynamic_pointer_cast<ChatViewController>(tap(3));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->toUserID, "10003");  // the pupil wrote: the other party is the receiver
  nav->popToViewController(*centre, false);
  advance(1);
  // The feedback row opens a list by type, as the announcement row does, and not a chat.
  EXPECT_TRUE(std::dynamic_pointer_cast<MsgTypeViewController>(tap(1)));
}

TEST_F(MsgCenterControllerTest, AFriendRequestRowOpensTheRequestList) {
  // Sent by another user like a talk, but its type 8 decides which screen opens.
  store({message("7", "20001", "10001", "8", "0", "0", "2015-03-16 08:00:00")});
  standin.script("/msg/getall", StandinScript::json(ordered_json::array()), true);
  auto centre = open();
  centre->msgTableView->selectRowFromUser({0, 0});
  advance(1);
  EXPECT_TRUE(std::dynamic_pointer_cast<FriendRequestController>(nav->topViewController()));
}

TEST_F(MsgCenterControllerTest, TheFetchStoresNewMessagesForItsUserAndRebuildsTheRows) {
  storeFixture();
  // The late reply leaves room to check the stored rows first and to change the signed-in user
  // while the fetch is open.
  standin.script("/msg/getall", later(announcement(7)));
  auto centre = open();
  EXPECT_EQ(centre->msgDataSource.size(), 4u);  // the stored rows at once
  EXPECT_TRUE(centre->hud->isShowing());
  // Another pupil signs in before the reply: the rows are stored for the pupil whose fetch it was.
  database.signInAs("10009", "7");
  waitForFetch(*centre);
  ASSERT_EQ(standin.requestsTo("/msg/getall").size(), 1u);
  // The highest stored ID goes along, which lets the server send just what is newer than message
  // 6.
  EXPECT_EQ(standin.requestsTo("/msg/getall").back().param("maxID"), "6");
  EXPECT_FALSE(centre->hud->isShowing());
  EXPECT_TRUE(MsgModel::IsMsgItemAtSQLFormMsgID("7", "10001"));  // ids 1 to 6 are stored already
  // "0" stands for no stored message: nothing was filed under the pupil who signed in meanwhile.
  EXPECT_EQ(MsgModel::GetLastMsgIDFormSQLWithUserIDs("10009"), "0");
  // The centre lists the signed-in user's messages, so 10001 has to be back before the rows are
  // rebuilt.
  database.signInAs("10001", "7");
  centre->UpdateMsgDataSource("0");
  // Still four rows, as the new announcement takes over the existing announcement row.
  ASSERT_EQ(centre->msgDataSource.size(), 4u);
  EXPECT_EQ(centre->msgDataSource[0].MsgID, "7");  // the newest root announcement
}

TEST_F(MsgCenterControllerTest, AFailedFetchShowsItsTextsOnTheClockAndKeepsTheRows) {
  storeFixture();
  struct Case {
    bool offline;
    const char* text;
  } cases[] = {{false, "网络异常，请稍后再试"}, {true, "网络异常，请检查您的网络"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Set before the centre opens, because opening it starts the fetch.
    Reachability::setForcedOff(c.offline);
    standin.script("/msg/getall", StandinScript::dropped());
    auto centre = open();
    waitForFetch(*centre);
    EXPECT_EQ(centre->hud->labelText(), "数据获取中...");
    // The failure text replaces the loading text about one second after the failure: not yet at
    // 0.9, but there at 1.1.
    advance(0.9);
    EXPECT_EQ(centre->hud->labelText(), "数据获取中...");
    advance(0.2);
    EXPECT_EQ(centre->hud->labelText(), c.text);
    EXPECT_TRUE(centre->hud->isShowing());
    // After a further 1.3 seconds the failure text has had its time and has faded out.
    advance(0.3 + 0.5 + 0.5);
    EXPECT_FALSE(centre->hud->isShowing());
    EXPECT_EQ(centre->msgDataSource.size(), 4u);
    // Back to the root, so that the next case opens a new centre on an empty stack.
    nav->popToRootViewControllerAnimated(false);
    advance(1);
  }
}

TEST_F(MsgCenterControllerTest, LeavingBeforeTheReplyChangesNothing) {
  standin.script("/msg/getall", later(announcement(7)));
  auto centre = open();
  // Held by the test, so that it can still be waited for after the centre has been left.
  auto request = centre->getMsgRequest;
  centre->backVC();
  advance(1);
  // Waits for the request to end; without this the checks below could pass merely because the
  // delayed reply had not come yet.
  RunLoop::main().runUntil([&] { return request->isFinished(); });
  runPending();
  EXPECT_TRUE(centre->msgDataSource.empty());
  EXPECT_EQ(MsgModel::GetLastMsgIDFormSQLWithUserIDs("10001"), "0");
}

}  // namespace
}  // namespace zorbe
