#include "tests/support/AppTest.h"

#include "accounts/loginViewController.h"
#include "app/DataBase.h"
#include "app/MainWindow.h"
#include "app/PushChannel.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/PushClient.h"
#include "platform/kits/ShareKit.h"
#include "platform/kits/UsageStatistics.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/ProgressHUD.h"
#include "startup/AppDelegate.h"

namespace zorbe::test {

namespace {

void dropProcessState() {
  SIAlertView::resetForTesting();
  Single::sharedSingle().resetForTesting();
  DataBase::resetForTesting();
  platform::UserDefaults::resetStandard();
  platform::SecureStore::resetShared();
  platform::PushClient::shared().resetForTesting();
  PushChannel::shared().resetForTesting();
  platform::ShareKit::shared().resetForTesting();
  platform::UsageStatistics::first().reset();
  platform::UsageStatistics::second().reset();
}

}  // namespace

AppTest::AppTest() {
  dropProcessState();
  observe();
}

AppTest::~AppTest() {
  settleSignIn();
  for (const char* name : {"LoginReload", "EndRefreshing"}) {
    platform::NotificationCenter::defaultCenter().removeObserver(this, name);
  }
  platform::ButtonPopup::dismissAllForTesting();
  platform::ProgressHUD::dismiss();
  delegate.reset();
  dropProcessState();
}

void AppTest::observe() {
  auto posts = posts_;
  for (const char* name : {"LoginReload", "EndRefreshing"}) {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, name, nullptr, [posts, name](const platform::Notification&) { posts->push_back(name); });
  }
}

std::shared_ptr<AppDelegate> AppTest::launch(const nlohmann::ordered_json& options) {
  delegate = std::make_shared<AppDelegate>();
  delegate->didFinishLaunchingWithOptions(options);
  runPending();
  return delegate;
}

void AppTest::restart() {
  settleSignIn();
  platform::ButtonPopup::dismissAllForTesting();
  platform::ProgressHUD::dismiss();
  platform::Application::shared().resetForTesting();
  runPending();
  delegate.reset();
  dropProcessState();
}

bool AppTest::waitFor(const std::function<bool()>& done) { return platform::RunLoop::main().runUntil(done); }

void AppTest::settleSignIn() {
  auto login = loginViewController::shared();
  if (login) waitFor([&] { return !login->isSigningIn(); });
  // A reply's hand-over to the main loop can queue more background work (the rank refresh after
  // the sign-in's synchronisation), which must end before the stores it uses are dropped.
  EXPECT_TRUE(platform::settleQueues(std::chrono::seconds(10))) << "background work still running after 10 s";
}

std::shared_ptr<platform::ViewController> AppTest::root() const {
  auto window = MainWindow::window();
  return window ? window->rootViewController() : nullptr;
}

std::string AppTest::overlayText() {
  auto hud = platform::ProgressHUD::current();
  return hud && hud->isShowing() ? hud->labelText() : std::string();
}

int AppTest::posted(const std::string& name) const {
  return static_cast<int>(std::count(posts_->begin(), posts_->end(), name));
}

std::string AppTest::addAccount(const std::string& userName, const std::string& password,
                                const std::string& gradeID) {
  static int next = 30001;
  const std::string id = std::to_string(next++);
  standin.server().store().execute(
      "INSERT INTO accounts (user_id, username, password, status, domain, real_name, grade_id, grade_type, "
      "wenli_type, province, city) VALUES (?, ?, ?, '0', 'zorbe.com', '同学', ?, '0', '0', '3', '27')",
      {id, userName, password, gradeID});
  return id;
}

void AppTest::skipGuide() {
  platform::UserDefaults::standard().setInteger("luachAppCount", 1);
  platform::UserDefaults::standard().synchronize();
}

}  // namespace zorbe::test
