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
  void SetUp() override {
    skipGuide();
    launch();
    login = loginViewController::shared();
  }
  std::vector<MessageNotice> notices(const std::string& userID) {
    return MessageNotice::GetMessageNoticeFromSQLWithUserID(
        userID, platform::time::format(platform::time::now(), "yyyy-MM-dd HH:mm:ss"), "all");
  }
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
  EXPECT_TRUE(loginViewController::isEmail("a.b-c@x.io"));
  EXPECT_FALSE(loginViewController::isEmail("a@x.c"));
  EXPECT_FALSE(loginViewController::isMobileNumber("138000000001"));
}

TEST(SignInRules, OnlyAnOkReplyWithATokenIsAccepted) {
  EXPECT_TRUE(loginViewController::isAcceptedToken({{"msg", "ok"}, {"accessToken", "t0k3n"}}));
  for (const auto& reply : {ordered_json{{"msg", "ok"}}, ordered_json{{"msg", "ok"}, {"accessToken", ""}},
                            ordered_json{{"msg", "no"}, {"accessToken", "t"}}, ordered_json::array({"ok"}),
                            ordered_json{{"msg", "ok"}, {"accessToken", 5}}}) {
    EXPECT_FALSE(loginViewController::isAcceptedToken(reply)) << reply.dump();
  }
}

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
         standin.script("/user/getinfo", StandinScript::json({{"error", "10002"}}));
       },
       "系统错误", true, 0, 0, true},
      {"no account",
       [this] {
         standin.script("/user/getinfo", StandinScript::json({{"userId", nullptr}}));
       },
       "", true, 0, 0, true},
      {"user info not an object",
       [this, late] { standin.script("/user/getinfo", late(StandinScript::text("busy"))); }, "", false, 1, 0,
       false},
      {"no connection", [this] { standin.script("/oauth2/access_token", StandinScript::dropped()); },
       "无网络连接", false, 1, 0, false},
      {"timed out",
       [this] {
         standin.script("/user/getinfo", StandinScript::delayed(test::StandinFixture::pastTimeOut()));
       },
       "网络链接超时", false, 1, 0, false},
      {"other transport code", [] { AppSettings::shared().setValue("apiBaseAddress", "nosuch://api"); }, "",
       false, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int endBefore = posted("EndRefreshing"), reloadBefore = posted("LoginReload");
    single.setUserInfo(nullptr);
    AppSettings::shared().setValue("apiBaseAddress", "http://api.zorbe.test");
    MainWindow::window()->setRootViewController(single.mainTabBar);
    c.arrange();
    login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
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
    single.setDownLoadPaperIsLoading(false);
    platform::ProgressHUD::dismiss();
  }
}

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

TEST_F(SignInRoadTest, WelcomeNoticeWindowRunsFromYesterdayForTenThousandDays) {
  test::TimeZoneGuard zone;
  auto when = platform::time::parse("2015-09-15 10:20:30", "yyyy-MM-dd HH:mm:ss");
  auto notice = loginViewController::welcomeNotice("7", *when);
  EXPECT_EQ(notice.CreateTime, "2015-09-15 10:20:30");
  EXPECT_EQ(notice.BeginTime, "2015-09-14 00:00:00");
  EXPECT_EQ(notice.EndTime.substr(0, 4), "2043");
  EXPECT_EQ(notice.UserID, "7");
  EXPECT_EQ(notice.CreateUser, "7");
  EXPECT_EQ(notice.IsRead, "0");
  EXPECT_EQ(notice.Url, "");
}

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
  login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
  login->getUserInfo();
  settleSignIn();
  EXPECT_EQ(standin.requestsTo("/oauth2/access_token").size(), 1u);
  EXPECT_EQ(standin.requestsTo("/user/getinfo").size(), 1u);
}

TEST_F(SignInRoadTest, WithASavedTokenTheBusyOverlayStaysAway) {
  Single::sharedSingle().systemConfig()->setAccessToken("saved-token");
  login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
  EXPECT_EQ(overlayText(), "");
  settleSignIn();
  EXPECT_EQ(root(), Single::sharedSingle().mainTabBar);
}

}  // namespace
}  // namespace zorbe
