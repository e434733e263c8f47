/*
 * Runs the application with the demo pupil signed in and checks what the settings and about
 * screens do to the whole shell: logging out, the guide in the window and the hotline call.
 * SetUp() launches and signs in, open() pushes a screen on the personal tab's stack, and the tests
 * act through the driver or call outLine() directly. Much of the work goes on in the background,
 * so counts of requests and notifications are compared only after waiting for it. Several tests
 * sign in a second time to show that the logout left nothing in the way.
 */
#include <gtest/gtest.h>

#include "accounts/loginViewController.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/PushChannel.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/UserGuideViewController.h"
#include "content/User.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "settings/AboutCPViewController.h"
#include "settings/NewSettingViewController.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
#include "startup/AppDelegate.h"
#include "sync/DownLoadAndUpdateService.h"
#include "tests/support/AppTest.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using standin::StandinAccounts;
using standin::StandinScript;

// The whole application with the demo pupil signed in on the personal tab.
class ShellScreensTest : public test::AppTest {
 protected:
  // The push channel is a shared object, so ids set by an earlier test are cleared before the
  // launch can use them.
  void SetUp() override {
    PushChannel::shared().resetForTesting();
    skipGuide();
    launch();
    login = loginViewController::shared();
    signIn();
  }
  // A run still under way is cancelled first; popups, push ids and application state live in
  // shared objects and would otherwise reach the next test.
  void TearDown() override {
    DownLoadAndUpdateService::cancelRun();
    platform::ButtonPopup::dismissAllForTesting();
    PushChannel::shared().resetForTesting();
    platform::Application::shared().resetForTesting();
  }
  // Also used after a logout to bring a pupil back. It ends on the personal tab because open() and
  // personalStack() work there.
  void signIn() {
    login->loginWithUserName(StandinAccounts::kDemoUserName, StandinAccounts::kDemoPassword);
    settleSignIn();
    ASSERT_EQ(root(), Single::sharedSingle().mainTabBar);
    ASSERT_TRUE(driver.selectTab(4));
    runPending();
  }
  // Builds the screen by name through the application's own factory. The result is null when the
  // name yields another type. EXPECT is used because a fatal gtest assertion cannot stand in a
  // function that returns a value; callers that need the screen must check it themselves.
  template <typename Screen>
  std::shared_ptr<Screen> open(const std::string& name) {
    auto screen = std::dynamic_pointer_cast<Screen>(AppDelegate::makeShellScreen(name));
    EXPECT_TRUE(screen && driver.push(screen));
    advance(0.5);
    return screen;
  }
  // The stack is not owned by the caller; it is looked up afresh at each call.
  platform::NavigationController* personalStack() const {
    return Single::sharedSingle().personalVC->navigationController();
  }
  // Waits for the removal request the logout sends from the background.
  std::vector<standin::StandinRequest> removals() {
    // The result of the wait is ignored: if no request comes, the list is empty and the caller's
    // size check fails. The global queues are then drained so that a second, unwanted request
    // would be counted too.
    waitFor([&] { return !standin.requestsTo("/msg/ExitPushUser").empty(); });
    platform::waitForGlobalQueues();
    return standin.requestsTo("/msg/ExitPushUser");
  }

  std::shared_ptr<loginViewController> login;
};

TEST_F(ShellScreensTest, TheLogoutLeavesNobodySignedInWithTheLoginScreenShownAndTheStoreKept) {
  auto& single = Single::sharedSingle();
  auto config = single.systemConfig();
  // Copied now because the logout empties the token in the configuration, while the store and the
  // removal request are still expected to hold this value.
  const std::string token = config->accessToken();
  // These are set to values the logout has to undo; left at their defaults, the checks below could
  // pass without it doing anything.
  single.setMyRankDic({{"doQuestionCount", 5}});
  single.setIsDoQuestionRank(true);
  single.setIsOnLine(true);
  // Read after the launch of SetUp(), so the one added further down belongs to the logout.
  const long long launches = platform::UserDefaults::standard().integerForKey("luachAppCount");
  auto settings = open<NewSettingViewController>("NewSettingViewController");
  ASSERT_TRUE(settings);
  ASSERT_EQ(personalStack()->viewControllers().size(), 2u);
  // The logout row lies further down the list, so it is scrolled up before the tap.
  ASSERT_TRUE(driver.pan(*driver.find("数据加载范围"), {0, -800}));
  ASSERT_TRUE(driver.tap(*driver.find("退出登录")));
  advance(1);

  EXPECT_EQ(root(), single.loginNav);
  EXPECT_EQ(single.loginNav->topViewController(), single.loginVC);
  EXPECT_EQ(personalStack()->viewControllers().size(), 1u);
  EXPECT_FALSE(single.userInfo());
  EXPECT_EQ(config->accessToken(), "");
  EXPECT_EQ(config->fristLogin(), "YES");
  // The flag is reset in the stored defaults as well as in memory, whereas the token and the user
  // name are cleared at most in memory and stay in the stores.
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("fristLogin"), "YES");
  EXPECT_EQ(platform::SecureStore::shared().item("AccessToken"), token);
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("Username"), StandinAccounts::kDemoUserName);
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("luachAppCount"), launches + 1);
  EXPECT_TRUE(single.MyRankDic().is_null());
  EXPECT_FALSE(single.isDoQuestionRank());
  EXPECT_FALSE(single.isOnLine());
  EXPECT_FALSE(single.downLoadPaperIsLoading());

  // The removal goes with the pupil who left, without push ids the push client never reported.
  auto sent = removals();
  ASSERT_EQ(sent.size(), 1u);
  // The configuration's token is already empty here, so the request must have kept the one from
  // before the logout.
  EXPECT_EQ(sent[0].accessToken(), token);
  const auto body = sent[0].json();
  EXPECT_EQ(body["UserID"], "10001");
  EXPECT_FALSE(body.contains("BaiduUserID"));
  EXPECT_FALSE(body.contains("ChannelID"));

  // Signing in again shows the tab bar with its bar visible.
  signIn();
  EXPECT_EQ(single.mainTabBar->tabBarBackgroundView->alpha(), 1);
}

TEST_F(ShellScreensTest, TheRemovalCarriesThePushIdsReadWhenTheLogoutBegan) {
  PushChannel::shared().setBaiduPushDic({{"user_id", "push-user-7"}, {"channel_id", "channel-9"}});
  auto settings = open<NewSettingViewController>("NewSettingViewController");
  settings->outLine();
  // Changed straight after outLine(), while the request may still be waiting in the background. If
  // the ids were read at sending time, "later" could appear in the body.
  PushChannel::shared().setBaiduPushDic({{"user_id", "later"}, {"channel_id", "later"}});
  auto sent = removals();
  ASSERT_EQ(sent.size(), 1u);
  const std::string text = sent[0].body;
  EXPECT_NE(text.find("push-user-7"), std::string::npos) << text;
  EXPECT_NE(text.find("channel-9"), std::string::npos) << text;
  EXPECT_EQ(text.find("later"), std::string::npos) << text;
}

// A silent re-login under way when the pupil logs out signs nobody back in.
TEST_F(ShellScreensTest, ASignInUnderWayAtTheLogoutStoresShowsAndPostsNothing) {
  // The sign-in of SetUp() may have posted already, so the count is compared with this starting
  // value.
  const int reloads = posted("LoginReload");
  // The answer takes 300 ms, which leaves the token request open while the logout happens; the
  // ASSERT on isSigningIn() confirms that the sign-in has begun.
  standin.script("/oauth2/access_token", StandinScript::delayed(std::chrono::milliseconds(300)));
  login->fiveMinutesbackgroundLogin();
  ASSERT_TRUE(login->isSigningIn());
  auto settings = open<NewSettingViewController>("NewSettingViewController");
  settings->outLine();
  // The delayed answer has to arrive before the checks; otherwise they would pass merely because
  // nothing had come back yet.
  settleSignIn();
  advance(1);
  EXPECT_FALSE(Single::sharedSingle().userInfo());
  EXPECT_EQ(Single::sharedSingle().systemConfig()->accessToken(), "");
  EXPECT_EQ(root(), Single::sharedSingle().loginNav);
  EXPECT_EQ(posted("LoginReload"), reloads);
  EXPECT_EQ(standin.requestsTo("/user/getinfo").size(), 1u);  // the first sign-in's only
  // The next sign-in goes through.
  signIn();
  EXPECT_TRUE(Single::sharedSingle().userInfo());
}

// A run that the logout cancels posts no "EndRefreshing": the next pupil's run posts one.
TEST_F(ShellScreensTest, ARunCutByTheLogoutLeavesOneEndForTheNextRun) {
  // Three papers of two questions each give the runs something to download.
  for (int i = 0; i < 3; ++i) {
    standin::StandinPapers::Homework homework;
    homework.userID = "10001";
    homework.examType = 6;
    homework.paperName = "作业" + std::to_string(i);
    homework.count = 2;
    ASSERT_TRUE(
        standin::StandinPapers::giveHomework(standin.server().store(), homework, standin.server().now()));
  }
  // The slow answer keeps the first run busy long enough for the logout to cut it.
  auto slow = StandinScript::delayed(std::chrono::milliseconds(300));
  slow.body = "[]";
  standin.script("/update/upfinishpaper", slow, true);
  const int ends = posted(DownLoadAndUpdateService::kEndRefreshing);
  DownLoadAndUpdateService::StartService();
  ASSERT_TRUE(waitFor([] { return Single::sharedSingle().downLoadPaperIsLoading(); }));
  auto settings = open<NewSettingViewController>("NewSettingViewController");
  settings->outLine();
  // Read without any waiting: outLine() itself must clear the flag, not the run when it winds
  // down.
  EXPECT_FALSE(Single::sharedSingle().downLoadPaperIsLoading());
  // The next pupil's sign-in starts the next run (a second start here would race it).
  signIn();
  ASSERT_TRUE(waitFor([] { return !DownLoadAndUpdateService::isRunning(); }));
  // The run is waited for first, then the download operations, then the background queues, and
  // last the pending main-thread work, so that a notification queued by an earlier stage is
  // counted.
  Single::sharedSingle().downLoadPaperQueue()->waitUntilAllOperationsAreFinished();
  platform::waitForGlobalQueues();
  runPending();
  // An end posted by the cancelled run as well would make this ends + 2.
  EXPECT_EQ(posted(DownLoadAndUpdateService::kEndRefreshing), ends + 1);
  EXPECT_FALSE(Single::sharedSingle().downLoadPaperIsLoading());
}

// "功能介绍" puts the guide in the whole window; its end brings the tab bar back with the about
// screen still on the personal tab.
TEST_F(ShellScreensTest, TheGuideOfTheAboutScreenReturnsToTheTabBarWithTheAboutScreenStillPushed) {
  auto about = open<AboutCPViewController>("AboutCPViewController");
  ASSERT_TRUE(about);
  ASSERT_TRUE(driver.tap(*driver.find("关于e卓禾")));
  advance(1);
  EXPECT_TRUE(driver.screenContains("e卓禾是卓禾教育"));
  ASSERT_TRUE(driver.back());
  advance(1);
  EXPECT_EQ(personalStack()->topViewController(), about);
  ASSERT_TRUE(driver.tap(*driver.find("功能介绍")));
  auto guide = std::dynamic_pointer_cast<UserGuideViewController>(root());
  ASSERT_TRUE(guide);
  // Ends the guide as its last step does; opened from the about screen, this leads to the tab bar,
  // not to the login screen.
  guide->pushLoginVC();
  advance(1.5);
  EXPECT_EQ(root(), Single::sharedSingle().mainTabBar);
  // Compares the object itself: the same screen must still be on the stack, not a new one built in
  // its place.
  EXPECT_EQ(personalStack()->topViewController(), about);
}

// The row "iPhone Simulator" shows that a model name merely beginning with "iPhone" is not enough
// to place a call.
TEST_F(ShellScreensTest, TheHotlineCallsOnAPhoneOnlyWithItsDigits) {
  const struct {
    const char* model;
    bool calls;
  } rows[] = {{"iPhone", true}, {"iPad", false}, {"iPod touch", false}, {"iPhone Simulator", false}};
  auto about = open<AboutCPViewController>("AboutCPViewController");
  ASSERT_TRUE(driver.screenContains("卓禾服务热线 ： 400-000-0000"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model);
    platform::Application::shared().openedURLs.clear();
    // Set after the screen was opened, so the model must be read when the number is used, not when
    // the screen loads.
    platform::Device::currentDevice().model = row.model;
    ASSERT_TRUE(driver.tap(*driver.find("#callOutNumber")));
    auto sheets = platform::ButtonPopup::shownPopups();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->title, "拨打电话");
    EXPECT_EQ(sheets[0]->buttonTitleAtIndex(0), "400-000-0000");
    sheets[0]->clickButtonFromUser(0);
    runPending();
    if (row.calls) {
      // The dashes shown on the button are gone from the number that is dialled.
      EXPECT_EQ(platform::Application::shared().openedURLs, std::vector<std::string>{"tel://4000000000"});
    } else {
      EXPECT_TRUE(platform::Application::shared().openedURLs.empty());
      auto alerts = platform::ButtonPopup::shownPopups();
      // Exactly one popup means that the call sheet has closed and only the alert remains.
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(std::dynamic_pointer_cast<platform::AlertView>(alerts[0])->message, "您的设备不能打电话");
    }
    // The refusal alert would otherwise still be shown in the next row, where a single sheet is
    // expected.
    platform::ButtonPopup::dismissAllForTesting();
  }
}

}  // namespace
}  // namespace zorbe
