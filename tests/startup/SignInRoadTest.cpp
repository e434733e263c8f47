#include <gtest/gtest.h>

#include "accounts/AccountFiles.h"
#include "accounts/loginViewController.h"
#include "app/AppSettings.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/UserDefaults.h"
#include "platform/time/Time.h"
#include "platform/ui/ProgressHUD.h"
#include "social/MessageNotice.h"
#include "standin/StandinAccounts.h"
#include "startup/AppDelegate.h"
#include "tests/support/AppTest.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using standin::StandinAccounts;
using standin::StandinScript;

class SignInRoadTest : public test::AppTest {
 protected:
  // The guide has to be marked as passed before the launch, because the launch chooses the root
  // controller and would otherwise put the guide there. The login controller is fetched last, from
  // the launched application.
  void SetUp() override {
    skipGuide();
    launch();
    login = loginViewController::shared();
  }
  // The user's local notices (the welcome notice, kind 9999); the service's notices that the
  // synchronisation after a sign-in fetches are left out.
  std::vector<MessageNotice> notices(const std::string& userID) {
    std::vector<MessageNotice> local;
    // The loop takes the rows by non-const reference so that a matching notice can be moved out of
    // the query result instead of copied.
    for (auto& notice : MessageNotice::GetMessageNoticeFromSQLWithUserID(
             userID, platform::time::format(platform::time::now(), "yyyy-MM-dd HH:mm:ss"), "all"))
      if (notice.TypeID == "9999") local.push_back(std::move(notice));
    return local;
  }
  // Starts the demo account's sign-in and returns once it has settled, so a caller can check its
  // results on the next line. A test that must act while the sign-in runs calls loginWithUserName
  // itself.
  void signInDemo() {
    login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
    settleSignIn();
  }
  std::shared_ptr<loginViewController> login;
};

TEST(SignInRules, PopServerIdAndTheTwoPatterns) {
  struct Case {
    const char* name;
    const char* popServerID;
  } cases[] = {{"13800000000", "10"}, {"pupil@school.cn", "10"}, {"xiaoming", "12"},
               {"1380000000", "12"},  {"23800000000", "12"},     {"a@b.abcde", "12"}};
  for (const auto& c : cases) EXPECT_EQ(loginViewController::popServerID(c.name), c.popServerID) << c.name;
}

TEST(SignInRules, PatternsMatchTheWholeText) {
  const struct {
    const char* text;
    bool email, mobile;
  } cases[] = {
      {"a.b-c@x.io", true, false},     {"pupil@school.cn", true, false}, {"a@x.c", false, false},
      {"a@b.abcde", false, false},     {"a@b.com\n", false, false},      {"a@b.com\r\n", false, false},
      {"\na@b.com", false, false},     {"x a@b.com", false, false},      {"13800000000", false, true},
      {"13800000000\n", false, false}, {"\n13800000000", false, false},  {"138000000001", false, false},
      {"1380000000", false, false},    {"23800000000", false, false},    {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loginViewController::isEmail(c.text), c.email) << c.text;
    EXPECT_EQ(loginViewController::isMobileNumber(c.text), c.mobile) << c.text;
  }
  // The line break stops the text from being a mobile number, so the name falls through to "12"
  // although its visible part would give "10".
  EXPECT_EQ(loginViewController::popServerID("13800000000\n"), "12");
}

TEST(SignInRules, OnlyAnOkReplyWithATokenIsAccepted) {
  EXPECT_TRUE(loginViewController::isAcceptedToken({{"msg", "ok"}, {"accessToken", "t0k3n"}}));
  // Five ways to miss the rule: no token, an empty token, another "msg", a reply that is an array
  // rather than an object, and a token that is a number. The array and the number also show that
  // the check looks at the JSON types first and does not throw on them.
  for (const auto& reply : {ordered_json{{"msg", "ok"}}, ordered_json{{"msg", "ok"}, {"accessToken", ""}},
                            ordered_json{{"msg", "no"}, {"accessToken", "t"}}, ordered_json::array({"ok"}),
                            ordered_json{{"msg", "ok"}, {"accessToken", 5}}}) {
    EXPECT_FALSE(loginViewController::isAcceptedToken(reply)) << reply.dump();
  }
}

// What a refused token reply shows: only a "msg" that is a text, and never the word of success.
TEST(SignInRules, ARefusalShowsOnlyAMsgThatIsAText) {
  // Three rows have "msg" equal to "ok" but an unusable or absent token. They count as refusals,
  // yet their text stays empty, since showing "ok" for a failed sign-in would mislead the user.
  // The last row is the discarded value, which is what nlohmann::json yields for unparsable text
  // when exceptions are off.
  const struct {
    ordered_json reply;
    const char* shown;
  } cases[] = {
      {{{"msg", "用户名或密码错误"}}, "用户名或密码错误"},
      {{{"msg", ordered_json::array({"ok"})}}, ""},
      {{{"msg", {{"a", "b"}}}}, ""},
      {{{"msg", 5}}, ""},
      {{{"msg", nullptr}}, ""},
      {{{"msg", "ok"}, {"accessToken", 5}}, ""},
      {{{"msg", "ok"}, {"accessToken", ordered_json::array({"t"})}}, ""},
      {{{"msg", "ok"}}, ""},
      {ordered_json::array({"ok"}), ""},
      {ordered_json(ordered_json::value_t::discarded), ""},
  };
  // Both functions get the same reply: a text is asked for only where the token has been turned
  // down, so the two answers have to fit together.
  for (const auto& c : cases) {
    EXPECT_FALSE(loginViewController::isAcceptedToken(c.reply)) << c.reply.dump();
    EXPECT_EQ(loginViewController::refusalText(c.reply), c.shown) << c.reply.dump();
  }
}

// About 120 KB of nesting inside a reply.
std::string deeplyNested(const std::string& before, const std::string& after) {
  // 60,000 opening and 60,000 closing brackets make 120,000 bytes. They balance, so the reply is
  // well-formed JSON and has to be turned down for its depth, not for a syntax error. Code that
  // recurses once per level would need 60,000 stack frames for it.
  const std::size_t depth = 60'000;
  return before + std::string(depth, '[') + std::string(depth, ']') + after;
}

// Runs one sign-in per row and compares five effects. A refused token leads to the login stack and
// posts EndRefreshing. A user info reply with error 10002 or a null id also leads there, but posts
// nothing and leaves the busy flag alone. Transport failures and unusable user info keep the
// present root and post EndRefreshing. Success posts LoginReload and leaves the flag set.
TEST_F(SignInRoadTest, OutcomesDecideOverlayRootNotificationAndBusyFlag) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string overlay;
    bool rootIsLogin;
    int endRefreshing, loginReload;
    bool busyAfter;  // the busy flag is set while the road runs
  };
  auto& single = Single::sharedSingle();
  // The road clears the busy flag on its background thread when it fails; the test sets the flag
  // right after starting the road, so failing replies come late enough that the set comes first.
  const auto late = [](StandinScript script) {
    // The script is taken by value, so the delay is added to a copy that is then handed back for
    // scripting.
    script.delay = std::chrono::milliseconds(200);
    return script;
  };
  const Case cases[] = {
      {"accepted", [] {}, "", false, 0, 1, true},
      {"refused",
       [this, late] {
         standin.script("/oauth2/access_token", late(StandinScript::json({{"msg", "用户名或密码错误"}})));
       },
       "用户名或密码错误", true, 1, 0, false},
      {"refused without msg",
       [this, late] { standin.script("/oauth2/access_token", late(StandinScript::text("<html>"))); }, "",
       true, 1, 0, false},
      {"error 10002",
       [this] {
         // The error code arrives as a text in an otherwise normal JSON object, so the request
         // itself succeeds and the decision falls while the reply is read.
         standin.script("/user/getinfo", StandinScript::json({{"error", "10002"}}));
       },
       "系统错误", true, 0, 0, true},
      {"no account",
       [this] {
         // Here the member is present but null. The outcome is the login stack without an overlay,
         // unlike the row below, where the reply is no object at all and the root stays.
         standin.script("/user/getinfo", StandinScript::json({{"userId", nullptr}}));
       },
       "", true, 0, 0, true},
      {"user info not an object",
       [this, late] { standin.script("/user/getinfo", late(StandinScript::text("busy"))); }, "", false, 1, 0,
       false},
      {"msg not a text",
       [this, late] {
         standin.script("/oauth2/access_token",
                        late(StandinScript::json({{"msg", ordered_json::array({"ok"})}})));
       },
       "", true, 1, 0, false},
      {"ok with a token that is not a text",
       [this, late] {
         standin.script("/oauth2/access_token",
                        late(StandinScript::json({{"msg", "ok"}, {"accessToken", 5}})));
       },
       "", true, 1, 0, false},
      {"deeply nested token reply",
       [this, late] {
         // The "msg" and the token come first and would be accepted by themselves. The nesting
         // sits in an extra member, so the reply as a whole must be refused even though the needed
         // members look right.
         standin.script(
             "/oauth2/access_token",
             late(StandinScript::text(deeplyNested(R"({"msg":"ok","accessToken":"t","a":)", "}"))));
       },
       "", true, 1, 0, false},
      {"deeply nested user info",
       [this, late] {
         // The same arrangement for the second request: the id "7" is well formed and the nesting
         // is in another member. The token was already accepted at this point, so the root stays
         // on the tab bar.
         standin.script("/user/getinfo",
                        late(StandinScript::text(deeplyNested(R"({"userId":"7","a":)", "}"))));
       },
       "", false, 1, 0, false},
      {"deeply nested user id",
       [this, late] {
         // Here the nested value is the id itself.
         standin.script("/user/getinfo", late(StandinScript::text(deeplyNested(R"({"userId":)", "}"))));
       },
       "", false, 1, 0, false},
      {"no connection", [this] { standin.script("/oauth2/access_token", StandinScript::dropped()); },
       "无网络连接", false, 1, 0, false},
      {"timed out",
       [this] {
         // The delay exceeds the request's time limit, and it strikes the second request, after
         // the token was granted. The outcome matches a dropped token request except for the words
         // shown.
         standin.script("/user/getinfo", StandinScript::delayed(test::StandinFixture::pastTimeOut()));
       },
       "网络链接超时", false, 1, 0, false},
      {"other transport code", [] { AppSettings::shared().setValue("apiBaseAddress", "nosuch://api"); }, "",
       false, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts keep growing through the loop, so each row is judged by the difference from these
    // values.
    const int endBefore = posted("EndRefreshing"), reloadBefore = posted("LoginReload");
    // Puts back what the previous row may have changed: the user, the service address that the
    // last row replaces, and the root. With the tab bar as the starting root, a move to the login
    // stack becomes visible.
    single.setUserInfo(nullptr);
    AppSettings::shared().setValue("apiBaseAddress", "http://api.zorbe.test");
    MainWindow::window()->setRootViewController(single.mainTabBar);
    c.arrange();
    login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
    // The flag has to be set after the start, because loginWithUserName begins nothing while it is
    // set.
    single.setDownLoadPaperIsLoading(true);
    settleSignIn();
    EXPECT_EQ(overlayText(), c.overlay);
    if (c.rootIsLogin) {
      EXPECT_EQ(root(), single.loginNav);
    } else {
      EXPECT_EQ(root(), single.mainTabBar);
    }
    EXPECT_EQ(posted("EndRefreshing") - endBefore, c.endRefreshing);
    EXPECT_EQ(posted("LoginReload") - reloadBefore, c.loginReload);
    EXPECT_EQ(single.downLoadPaperIsLoading(), c.busyAfter);
    // Rows that end with the flag still set would block the next row's sign-in, and an overlay
    // left on screen would spoil a row that expects none.
    single.setDownLoadPaperIsLoading(false);
    platform::ProgressHUD::dismiss();
  }
}

// A reply without a user id must change neither the file nor the user in memory. The last check
// compares pointers, so the very same User object has to be in place, not an equal copy.
TEST_F(SignInRoadTest, AReplyWithoutAnAccountKeepsTheDeviceUserAndItsFile) {
  AccountFiles::writeLastUserID("20001");
  auto previous = std::make_shared<User>();
  previous->userID = "20001";
  Single::sharedSingle().setUserInfo(previous);
  standin.script("/user/getinfo", StandinScript::json({{"msg", "no"}}));
  signInDemo();
  EXPECT_EQ(AccountFiles::readLastUserID(), "20001");
  EXPECT_EQ(Single::sharedSingle().userInfo(), previous);
}

// An id from the reply that is no id never becomes the user, the stored record or the last user's
// file: the sign-in ends on its failure road.
TEST_F(SignInRoadTest, AUserIdThatIsNoIdIsRefused) {
  AccountFiles::writeLastUserID("20001");
  // The list mixes JSON values that are no text with texts that could not serve as a file name or
  // key: a path, the two dot names and one with a space. The last is 65 digits long, so its length
  // alone is what rules it out.
  const ordered_json ids[] = {ordered_json::array({1}), {{"a", "b"}}, "../../etc/x", ".", "..", "a b",
                              std::string(65, '1')};
  for (const auto& id : ids) {
    SCOPED_TRACE(id.dump());
    Single::sharedSingle().setUserInfo(nullptr);
    // EndRefreshing rises by one per id and needs a baseline. LoginReload is compared with zero
    // directly, because no sign-in has succeeded yet in this test.
    const int endBefore = posted("EndRefreshing");
    standin.script("/user/getinfo", StandinScript::json({{"userId", id}, {"domain", "zorbe.cn"}}));
    signInDemo();
    EXPECT_EQ(Single::sharedSingle().userInfo(), nullptr);
    EXPECT_EQ(AccountFiles::readLastUserID(), "20001");
    EXPECT_EQ(posted("EndRefreshing") - endBefore, 1);
    EXPECT_EQ(posted("LoginReload"), 0);
    // Looks the refused id up in the user table, built into a User the same way as from a reply,
    // to show that no record was written under it.
    EXPECT_FALSE(User::IsUserInfoAtSQL(User(ordered_json{{"userId", id}})));
  }
  // A well-formed id still signs in.
  signInDemo();
  // No reply is scripted for this sign-in, so it gets the demo account. It shows that the refusals
  // above did not leave the controller stuck.
  ASSERT_TRUE(Single::sharedSingle().userInfo());
  EXPECT_EQ(Single::sharedSingle().userInfo()->userID, "10001");
}

// Both token requests send their members in the documented order.
TEST_F(SignInRoadTest, TokenRequestsSendTheirMembersInOrder) {
  signInDemo();
  // The body is read as ordered_json, which keeps members in the order they were sent. The plain
  // nlohmann::json type would sort them by key and hide a wrong order.
  const ordered_json body = standin.requestsTo("/oauth2/access_token").at(0).json();
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"client_id", "client_secret", "grant_type", "popServerID",
                                            "username", "password"}));
  // The temporary user's token request carries its members in the query instead of a body. Without
  // the creation screen it sends seven, with neither wenlitype nor gradetype.
  login->ghostLogin();
  settleSignIn();
  const auto query = standin.requestsTo("/oauth2/authtmpuser").at(0).query;
  std::vector<std::string> names;
  for (const auto& [name, value] : query) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"n", "client_id", "client_secret", "gradeid", "province", "city",
                                             "checkcode"}));
}

// The second sign-in fetches the user again, hence two user info requests, but it must not add a
// second welcome notice. The size is asserted before the first notice is read, as an empty list
// has no element to read.
TEST_F(SignInRoadTest, SuccessStoresTheUserOnceWithOneWelcomeNotice) {
  signInDemo();
  auto user = Single::sharedSingle().userInfo();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->userID, "10001");
  EXPECT_EQ(AccountFiles::readLastUserID(), "10001");  // exactly the id
  EXPECT_EQ(Single::sharedSingle().systemConfig()->fristLogin(), "NO");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("fristLogin"), "NO");
  auto stored = User::GetUserInfoFromSQL(StandinAccounts::kDemoUserName);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->gradeName, "初中一年级");
  auto first = notices("10001");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].NoticeID, "999999");
  EXPECT_EQ(first[0].TypeID, "9999");
  EXPECT_EQ(first[0].Title, "同学,你好");

  signInDemo();
  EXPECT_EQ(notices("10001").size(), 1u);
  EXPECT_EQ(standin.requestsTo("/user/getinfo").size(), 2u);
}

TEST_F(SignInRoadTest, SettlingLeavesNoBackgroundWorkOfTheSignInRunning) {
  // The synchronisation's reply hands over to the main loop, which starts the rank refresh on the
  // pool: the stores a test drops at its end must not still be in use by it.
  signInDemo();
  // Without this request the synchronisation would not have run, and the two idle checks below
  // would hold without proving anything.
  EXPECT_GE(standin.requestsTo("/report/getuserdoquestioncountgapinfo").size(), 1u);
  // A limit of zero means that the pool must be idle already, not that it becomes so while the
  // test waits. The main loop is checked after it, since background work may have queued something
  // there.
  EXPECT_TRUE(platform::waitUntilGlobalQueuesAreIdle(std::chrono::milliseconds(0)));
  EXPECT_EQ(platform::RunLoop::main().runPending(), 0);
}

// The window opens at midnight of the day before creation and closes at midnight 10,000 days after
// the creation day. From 2015-09-15, 27 years to 2042-09-15 are 9,862 days with seven leap days,
// and 138 more reach 2043-01-31. The time of day is dropped from both ends but kept in CreateTime.
TEST_F(SignInRoadTest, WelcomeNoticeWindowRunsFromYesterdayForTenThousandDays) {
  test::TimeZoneGuard zone;
  struct Case {
    const char* created;
    const char* begin;
    const char* end;
  } cases[] = {
      {"2015-09-15 10:20:30", "2015-09-14 00:00:00", "2043-01-31 00:00:00"},
      {"2016-03-01 23:59:59", "2016-02-29 00:00:00", "2043-07-18 00:00:00"},  // over a leap day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.created);
    auto when = platform::time::parse(c.created, "yyyy-MM-dd HH:mm:ss");
    ASSERT_TRUE(when);
    auto notice = loginViewController::welcomeNotice("7", *when);
    EXPECT_EQ(notice.CreateTime, c.created);
    EXPECT_EQ(notice.BeginTime, c.begin);
    EXPECT_EQ(notice.EndTime, c.end);
    EXPECT_EQ(notice.UserID, "7");
    EXPECT_EQ(notice.CreateUser, "7");
    EXPECT_EQ(notice.IsRead, "0");
    EXPECT_EQ(notice.Url, "");
  }
}

// The account is stored with grade "0". The user in memory then carries "1", and the stored record
// the matching name. The mail address used as user name also shows popServerID "10" in a request
// that was really sent.
TEST_F(SignInRoadTest, GradeZeroBecomesTheFirstPrimaryGrade) {
  addAccount("pupil@school.cn", "secret1", "0");
  login->loginWithUserName("pupil@school.cn", "secret1");
  settleSignIn();
  auto user = Single::sharedSingle().userInfo();
  ASSERT_TRUE(user);
  EXPECT_EQ(user->gradeID, "1");
  EXPECT_EQ(User::GetUserInfoFromSQL("pupil@school.cn")->gradeName, "小学一年级");
  auto body = standin.requestsTo("/oauth2/access_token").back().json();
  EXPECT_EQ(body["popServerID"], "10");
  EXPECT_EQ(body["client_id"], "982985");
}

// The name is checked before the password, so two empty fields report the name. After that come
// the two other reasons to start nothing: the busy flag, and a sign-in already running.
TEST_F(SignInRoadTest, EmptyFieldsBusyFlagAndASecondSignInStartNothing) {
  login->loginWithUserName("", "");
  EXPECT_EQ(overlayText(), "用户名不能为空");
  login->loginWithUserName("name", "");
  EXPECT_EQ(overlayText(), "密码不能为空");
  platform::ProgressHUD::dismiss();

  Single::sharedSingle().setDownLoadPaperIsLoading(true);
  login->loginWithUserName("name", "word");
  EXPECT_FALSE(login->isSigningIn());
  Single::sharedSingle().setDownLoadPaperIsLoading(false);

  login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
  EXPECT_EQ(overlayText(), "正在登录");
  // Called while the first sign-in runs. One token request and one user info request at the end
  // show that this call was dropped, not queued.
  login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
  settleSignIn();
  EXPECT_EQ(standin.requestsTo("/oauth2/access_token").size(), 1u);
  EXPECT_EQ(standin.requestsTo("/user/getinfo").size(), 1u);
}

// The temporary-user screen stores its new token and asks for the user while the launch's silent
// sign-in may still run: the fetch waits for that sign-in, whatever its end, and then runs once.
TEST_F(SignInRoadTest, AUserInfoFetchAskedForDuringASignInRunsOnceItHasEnded) {
  signInDemo();
  const std::string token = Single::sharedSingle().systemConfig()->accessToken();
  ASSERT_FALSE(token.empty());
  struct Case {
    const char* name;
    bool refuseSignIn;
  };
  for (const auto& c : {Case{"the sign-in succeeds", false}, Case{"the sign-in is refused", true}}) {
    SCOPED_TRACE(c.name);
    Single::sharedSingle().setUserInfo(nullptr);
    // Starting from the login stack lets the final root check show that the fetch itself leads to
    // the tab bar, even after a refusal.
    MainWindow::window()->setRootViewController(Single::sharedSingle().loginNav);
    if (c.refuseSignIn)
      standin.script("/oauth2/access_token", StandinScript::json({{"msg", "用户名或密码错误"}}));
    const auto fetchesBefore = standin.requestsTo("/user/getinfo").size();
    login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
    ASSERT_TRUE(login->isSigningIn());
    Single::sharedSingle().systemConfig()->setAccessToken(token);
    // Two calls during the same sign-in merge into a single waiting fetch.
    login->getUserInfo();
    login->getUserInfo();
    settleSignIn();
    EXPECT_FALSE(login->isSigningIn());
    // A successful sign-in fetches the user once itself and the waiting fetch adds one, which
    // makes two. A refused one never gets as far as fetching, so the waiting fetch is the only
    // one.
    EXPECT_EQ(standin.requestsTo("/user/getinfo").size() - fetchesBefore, c.refuseSignIn ? 1u : 2u);
    auto user = Single::sharedSingle().userInfo();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userID, "10001");
    EXPECT_EQ(root(), Single::sharedSingle().mainTabBar);
    platform::ProgressHUD::dismiss();
  }
}

// Without a token the same call shows 正在登录 at once. A saved token makes the sign-in silent, yet it
// still runs to its end and reaches the tab bar.
TEST_F(SignInRoadTest, WithASavedTokenTheBusyOverlayStaysAway) {
  Single::sharedSingle().systemConfig()->setAccessToken("saved-token");
  login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
  EXPECT_EQ(overlayText(), "");
  settleSignIn();
  EXPECT_EQ(root(), Single::sharedSingle().mainTabBar);
}

}  // namespace
}  // namespace zorbe
