#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "accounts/AccountFiles.h"
#include "accounts/ZhuanZhengYeMianViewController.h"
#include "accounts/loginViewController.h"
#include "app/AppSettings.h"
#include "app/CustomTabBar.h"
#include "app/CustomURLCache.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/UserGuideViewController.h"
#include "content/User.h"
#include "platform/kits/PushClient.h"
#include "platform/kits/ShareKit.h"
#include "platform/kits/UsageStatistics.h"
#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "practice/MissionCenterViewController.h"
#include "startup/AppDelegate.h"
#include "tests/support/AppTest.h"
#include "tests/support/FileReplacements.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;

class StartUpTest : public test::AppTest {
 protected:
  // A first launch, then a restart: the working copy and the settings exist, the guide is passed.
  void installed() {
    launch();
    restart();
    skipGuide();
  }
  // A temporary user differs from a regular one by status "-1" and the domain tmp.com. The caller
  // gets its own copy, apart from the stored record.
  static std::shared_ptr<User> storeUser(const std::string& id, const std::string& userName, bool temporary) {
    User user;
    user.userID = id;
    user.username = userName;
    user.gradeID = "7";
    user.gradeName = "初中一年级";
    user.status = temporary ? "-1" : "0";
    user.domain = temporary ? "tmp.com" : "zorbe.com";
    User::addUserInfoForUser(user);
    return std::make_shared<User>(user);
  }
  // Writes the settings that the next launch reads to find the user. With fristLogin "NO" the last
  // user's file decides, with "YES" it is ignored. The final synchronize saves them before that
  // launch.
  static void storeLogin(const std::string& fristLogin, const std::string& userName) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString("fristLogin", fristLogin);
    defaults.setString("Username", userName);
    defaults.setBool("AutoLogin", true);
    defaults.synchronize();
  }
  // A temporary user stored on the device and at the stand-in, bound to the device code.
  void temporaryUserOnDevice() {
    // The id 20900 and the code DEVICE-1 have to agree between the service's table and the
    // device's files, because the silent sign-in sends the code as its checkcode. The user name
    // stays empty, since this account has none.
    standin.server().store().execute(
        "INSERT INTO accounts (user_id, device_code, status, domain, grade_id) VALUES ('20900', 'DEVICE-1', "
        "'-1', "
        "'tmp.com', '7')");
    storeUser("20900", "", true);
    AccountFiles::writeLastUserID("20900");
    AccountFiles::writeDeviceCode("DEVICE-1");
    storeLogin("NO", "");
  }
  // True only while an alert is visible and the conversion button's words are on the screen, so
  // another alert does not count.
  bool reminderShown() {
    auto* alert = SIAlertView::currentAlertView();
    return alert && alert->isVisible() && driver.screenContains("马上转正");
  }
  static long long tmpCount() {
    return platform::UserDefaults::standard().integerForKey("tmpUserLaunchCount");
  }
};

// The guide becomes the root, but everything behind it is built in the same launch: settings, web
// cache, download queue, statistics and the tab bar with its four tabs.
TEST_F(StartUpTest, FirstLaunchShowsTheGuideWithSeededSettingsAndSchema) {
  launch();
  EXPECT_TRUE(std::dynamic_pointer_cast<UserGuideViewController>(root()));
  EXPECT_EQ(Single::sharedSingle().userGuideVC, root());
  auto& defaults = platform::UserDefaults::standard();
  EXPECT_EQ(defaults.stringForKey("SQLVersions"), "15");
  EXPECT_TRUE(defaults.hasKey("ExamSetting"));
  EXPECT_TRUE(MainWindow::window()->isKeyWindow());
  ASSERT_TRUE(Single::sharedSingle().webviewCache);
  EXPECT_EQ(CustomURLCache::sharedURLCache(), Single::sharedSingle().webviewCache);
  EXPECT_TRUE(std::filesystem::is_directory(platform::Sandbox::documents() / "cache"));
  EXPECT_TRUE(Single::sharedSingle().downLoadPaperQueue());
  EXPECT_TRUE(platform::UsageStatistics::first().isStarted());
  EXPECT_TRUE(platform::UsageStatistics::second().isStarted());
  auto tabs = Single::sharedSingle().mainTabBar->viewControllers();
  // Stops the test before tabs[0] is read from a list that might be empty.
  ASSERT_EQ(tabs.size(), 4u);
  EXPECT_EQ(std::static_pointer_cast<platform::NavigationController>(tabs[0])->topViewController(),
            Single::sharedSingle().missionCenterVC);
}

TEST_F(StartUpTest, FirstLaunchWritesTheSettingsOnceAndARestartFindsThem) {
  const auto file =
      platform::Sandbox::preferences() / (std::string(platform::Sandbox::kBundleIdentifier) + ".json");
  // Counting begins before the launch, so the file's first appearance is included. One write for
  // the whole launch means that its several saves are gathered. A change left unsaved would show
  // up as a second write at the restart.
  test::FileReplacements writes(file);
  launch();  // its saves and the run-loop turn that follows
  EXPECT_EQ(writes.count(), 1);
  restart();
  EXPECT_EQ(writes.count(), 1);  // nothing was left to write
  auto& defaults = platform::UserDefaults::standard();
  EXPECT_EQ(defaults.stringForKey("SQLVersions"), "15");
  EXPECT_EQ(defaults.stringForKey("voiceOrShake"), "3");
  EXPECT_TRUE(defaults.hasKey("ExamSetting"));
}

TEST_F(StartUpTest, LaunchRemovesTheTemporariesOfAKilledRunAndKeepsTheRest) {
  // The removed file has ".tmp-" followed by a random-looking ending. The kept one merely ends in
  // ".tmp" and lies in the documents folder, where a user's own file may bear such a name.
  const auto stale = platform::Sandbox::preferences() / "settings.json.tmp-a1B2c3";
  const auto kept = platform::Sandbox::documents() / "notes.tmp";
  // No launch has run yet, so the test makes the folders itself. Without them the streams below
  // would fail to open and write nothing.
  std::filesystem::create_directories(stale.parent_path());
  std::filesystem::create_directories(kept.parent_path());
  std::ofstream(stale) << "half";
  std::ofstream(kept) << "mine";
  launch();
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(kept));
}

TEST_F(StartUpTest, WithoutAUserTheLoginStackShowsAndNobodySignsIn) {
  installed();
  launch();
  EXPECT_EQ(root(), Single::sharedSingle().loginNav);
  settleSignIn();
  // The whole list of requests is empty, so neither the launches inside installed() nor this one
  // contacted the service.
  EXPECT_TRUE(standin.requests().empty());
}

// The counter starts at 9. The first two launches raise it to 10 and 11 without a reminder. The
// third finds 11, shows the reminder and starts again at 1, so the reminder returns after eleven
// launches. The silent sign-in is independent of this and runs at each of the three.
TEST_F(StartUpTest, TemporaryUserGoesToTheTabBarSignsInAgainAndIsRemindedEveryEleventhLaunch) {
  installed();
  temporaryUserOnDevice();
  platform::UserDefaults::standard().setInteger("tmpUserLaunchCount", 9);
  platform::UserDefaults::standard().synchronize();
  std::vector<long long> counts;
  std::vector<bool> reminders;
  for (int i = 0; i < 3; ++i) {
    launch();
    EXPECT_EQ(root(), Single::sharedSingle().mainTabBar);
    settleSignIn();
    // Read before the restart, which ends the run that shows the alert. The sign-in is settled
    // first so that it cannot change the screen in between.
    reminders.push_back(reminderShown());
    counts.push_back(tmpCount());
    restart();
  }
  EXPECT_EQ(counts, (std::vector<long long>{10, 11, 1}));
  EXPECT_EQ(reminders, (std::vector<bool>{false, false, true}));
  auto signIns = standin.requestsTo("/oauth2/authtmpuser");
  ASSERT_EQ(signIns.size(), 3u);
  EXPECT_EQ(signIns[0].param("checkcode"), "DEVICE-1");
  EXPECT_EQ(signIns[0].param("gradeid"), "7");
}

TEST_F(StartUpTest, TheReminderLeadsToTheConversionScreen) {
  installed();
  temporaryUserOnDevice();
  // Starting at 11 makes the very next launch the one that reminds.
  platform::UserDefaults::standard().setInteger("tmpUserLaunchCount", 11);
  platform::UserDefaults::standard().synchronize();
  launch();
  settleSignIn();
  ASSERT_TRUE(reminderShown());
  // The assertion above guarantees that the button is on screen, so the result of find may be
  // dereferenced.
  driver.tap(*driver.find("马上转正"));
  advance(1);
  // The conversion screen is pushed onto the stack that holds the mission centre, so it is looked
  // for there and not at the window's root.
  auto nav = Single::sharedSingle().missionCenterVC->navigationController();
  EXPECT_TRUE(std::dynamic_pointer_cast<ZhuanZhengYeMianViewController>(nav->topViewController()));
  EXPECT_TRUE(driver.screenContains("转正"));
}

TEST_F(StartUpTest, ARegularUserNeverTouchesTheTemporaryCounter) {
  installed();
  storeUser("10001", "13800000000", false);
  storeLogin("NO", "13800000000");
  // The password goes into the secure store, apart from the user name in the defaults. The silent
  // sign-in needs both.
  platform::SecureStore::shared().setItem("Password", "zorbe123");
  launch();
  EXPECT_EQ(root(), Single::sharedSingle().mainTabBar);
  settleSignIn();
  // The key must be absent, not merely zero: the counter is not even created for a regular user.
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey("tmpUserLaunchCount"));
  EXPECT_EQ(standin.requestsTo("/oauth2/access_token").size(), 1u);
}

// With fristLogin "NO" the id in the file wins, even over the stored user name: 20900 is chosen
// although the name belongs to 10001. Without the file, or with "YES", the stored name decides and
// gives 10001. Both users are stored in every case, so a wrong choice shows up as the other id.
TEST_F(StartUpTest, TheCurrentUserFollowsFristLoginAndTheLastUserFile) {
  struct Case {
    const char* name;
    const char* fristLogin;
    const char* lastUserID;  // nullptr: no file
    const char* expected;    // nullptr: nobody
  } cases[] = {
      {"last user is the temporary one", "NO", "20900", "20900"},
      {"another id in the file", "NO", "10001", "10001"},
      {"no file", "NO", nullptr, "10001"},
      {"logged out", "YES", "20900", "10001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    installed();
    storeUser("20900", "", true);
    storeUser("10001", "13800000000", false);
    storeLogin(c.fristLogin, "13800000000");
    // An earlier case may have left this file behind. Removing a file that does not exist is no
    // error for std::filesystem::remove, so the first case passes too.
    std::filesystem::remove(platform::Sandbox::library() / "lastuserid.txt");
    if (c.lastUserID) AccountFiles::writeLastUserID(c.lastUserID);
    // Runs just the part of the start-up that picks the user, with no window and no sign-in. The
    // settings are loaded first, so the choice rests on the values stored above and not on those
    // of the earlier launch.
    delegate = std::make_shared<AppDelegate>();
    SystemConfig::loadAtStartUp();
    delegate->initSingleUser();
    auto user = Single::sharedSingle().userInfo();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userID, c.expected);
    restart();
  }
}

TEST_F(StartUpTest, ALaunchNotificationReachesThePushClientOnceTheWindowIsVisible) {
  installed();
  const ordered_json notification = {{"aps", {{"alert", "新作业"}}}};
  auto& push = platform::PushClient::shared();
  // What held at the moment of the hand-over, not after the launch.
  struct AtHandOver {
    bool windowKeyAndVisible = false, clientStarted = false, rootChosen = false;
  };
  std::vector<AtHandOver> handOvers;
  // The state is recorded inside the observer because window, client and root are all in place
  // once the launch is over. A check made afterwards could not tell whether the notification came
  // too early.
  push.setNotificationObserver([&](const ordered_json&) {
    auto window = MainWindow::window();
    // The window may still be null at this moment, so each use of it is guarded. A missing window
    // is then recorded as false and fails the test instead of crashing it.
    handOvers.push_back({window && window->isKeyWindow() && !window->isHidden(), push.started(),
                         window && window->rootViewController() != nullptr});
  });
  launch({{AppDelegate::kLaunchOptionsRemoteNotificationKey, notification}});
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_TRUE(handOvers[0].windowKeyAndVisible);
  EXPECT_TRUE(handOvers[0].clientStarted);
  EXPECT_TRUE(handOvers[0].rootChosen);
  ASSERT_EQ(push.handledNotifications().size(), 1u);
  EXPECT_EQ(push.handledNotifications()[0], notification);
  EXPECT_TRUE(delegate->registeredForRemoteNotifications);
}

TEST_F(StartUpTest, TheSharingKitIsRegisteredWithItsFourPlatformsAndAnswersTheirAddresses) {
  auto& kit = platform::ShareKit::shared();
  auto& settings = AppSettings::shared();
  // The keys have to be set before the launch, which registers the platforms with them. The
  // addresses further down are built from the same values: "wb" or "tencent" before the key, while
  // the WeChat id is used as it is.
  settings.setValue("weiboAppKey", "1234567890");
  settings.setValue("wechatAppId", "wx0123456789abcdef");
  settings.setValue("qqAppId", "1104567890");
  launch();
  EXPECT_EQ(kit.registeredAppKey(), settings.shareAppKey());
  std::vector<std::string> platforms;
  for (const auto& connection : kit.connections()) platforms.push_back(connection.platform);
  EXPECT_EQ(platforms, (std::vector<std::string>{"SinaWeibo", "WeChat", "QZone", "QQ"}));
  // The list order was checked just above, so index 0 is SinaWeibo.
  EXPECT_EQ(kit.connections()[0].parameters["redirectUri"], settings.webSiteHost());

  EXPECT_TRUE(delegate->handleOpenURL("wb1234567890://response?id=1"));
  EXPECT_TRUE(
      delegate->openURL("wx0123456789abcdef://oauth?code=2", "com.tencent.xin", ordered_json::object()));
  EXPECT_TRUE(delegate->handleOpenURL("tencent1104567890://qzapp/mqzone/0"));
  // An ordinary web address belongs to no platform and is declined, but the kit still records it.
  // That is why four opened addresses are counted although three were accepted.
  EXPECT_FALSE(delegate->handleOpenURL("https://example.com/page"));
  EXPECT_EQ(kit.openedURLs().size(), 4u);
  // The settings object is shared, so the bundle is loaded again to keep these keys from reaching
  // later tests.
  settings.loadBundle();
}

}  // namespace
}  // namespace zorbe
