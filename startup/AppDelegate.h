#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "app/PaintingWindow.h"
#include "platform/kits/PushClient.h"
#include "platform/ui/ViewController.h"
#include "practice/SelectMissonAction.h"

namespace zorbe {

// The application delegate: runs the start-up on the main thread, owns the main window, chooses the
// first screen, reminds a temporary user to convert the account, and hands the push and open-URL
// callbacks to the push client and the sharing kit.
class NewPersonalViewController;

class AppDelegate : public platform::PushClientDelegate, public std::enable_shared_from_this<AppDelegate> {
 public:
  // Launch options: "remoteNotification" holds the notification the application was started from.
  static constexpr const char* kLaunchOptionsRemoteNotificationKey = "remoteNotification";
  // The alert of a launch whose working copy is damaged and holds user data.
  static constexpr const char* kDamagedDatabaseMessage = "本地数据已损坏,做题记录暂时无法保存";

  AppDelegate() = default;
  ~AppDelegate() override;

  // The delegate whose launch ran last (null before a launch). Its window is installed as the
  // application's MainWindow.
  static std::shared_ptr<AppDelegate> sharedDelegate();

  bool didFinishLaunchingWithOptions(const nlohmann::ordered_json& launchOptions);
  unsigned supportedInterfaceOrientationsForWindow() const;
  void didRegisterUserNotificationSettings();
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
  void didReceiveRemoteNotification(const nlohmann::ordered_json& notification);
  void onMethod(const std::string& method, const nlohmann::ordered_json& response) override;
  bool handleOpenURL(const std::string& url);
  bool openURL(const std::string& url, const std::string& sourceApplication,
               const nlohmann::ordered_json& annotation);

  // The steps of the start-up, in order.
  void addstatistical();
  void initSystemConfig();
  void updateSQL();
  void initQueue();
  void initWebViewCache();
  void initShareSDK();
  void initSingleUser();
  void initViewController();
  void selectViewController();
  void addBaiduPush(const nlohmann::ordered_json& launchOptions);

  // The shell's own screens, as their openers make them, by class name ("NewSettingViewController"
  // as the personal tab opens it, with the logout wired to the login object;
  // "FeedbackViewController", "AboutCPViewController", "ClassChartViewController"); null for
  // another name. The main tab bar is hidden first, as the openers do.
  static std::shared_ptr<platform::ViewController> makeShellScreen(const std::string& name);
  // The screens of other folders that the mission centre opens, and the personal tab's entries.
  static MissionScreens missionScreens();
  static void wirePersonalTab(NewPersonalViewController& personal);

  // The temporary-user reminder of a launch.
  void showZhuanzheng();

  std::shared_ptr<PaintingWindow> window;
  // Whether the application asked the platform for remote notifications.
  bool registeredForRemoteNotifications = false;
};

}  // namespace zorbe
