/*
 * Starts the application and joins its parts. The launch method prepares the settings, the
 * database and the current user, builds the screens, picks the first one to show and then starts
 * push. Most of the code wires: screens in lower folders expose factories and callbacks, which are
 * filled here so that they can open or call upper ones without including them. Single is the state
 * shared between the steps: earlier ones store the user and the screens in it, later ones read
 * them back, so the order of the launch steps matters. Push messages and opened URLs that arrive
 * later are handed on to the push and share clients.
 */
#include "startup/AppDelegate.h"

#include "accounts/AccountFiles.h"
#include "accounts/NewPersonalViewController.h"
#include "accounts/NewRegisterViewController.h"
#include "accounts/UpdateDataViewController.h"
#include "accounts/ZhuanZhengYeMianViewController.h"
#include "accounts/findPWDAuthMobileController.h"
#include "accounts/loginViewController.h"
#include "accounts/userMoblieAuthController.h"
#include "answering/PaperViewController.h"
#include "app/AppSettings.h"
#include "app/CustomTabBar.h"
#include "app/CustomURLCache.h"
#include "app/DataBase.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/PushChannel.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/UserGuideViewController.h"
#include "content/AnswerSubmissionRelay.h"
#include "content/CurrentUser.h"
#include "content/Subject.h"
#include "content/User.h"
#include "platform/kits/ShareKit.h"
#include "platform/kits/UsageStatistics.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Label.h"
#include "practice/MessageHeaderView.h"
#include "practice/MissionCenterViewController.h"
#include "practice/NewExamViewController.h"
#include "practice/NewWrongQuestionViewController.h"
#include "practice/ShakeViewController.h"
#include "reports/DoQuestionRank.h"
#include "reports/NewReportViewController.h"
#include "reports/RankCache.h"
#include "reports/ReportResultViewController.h"
#include "settings/AboutCPViewController.h"
#include "settings/ClassChartViewController.h"
#include "settings/FeedbackViewController.h"
#include "settings/NewSettingViewController.h"
#include "settings/WebViewController.h"
#include "social/AddFriendController.h"
#include "social/ChatViewController.h"
#include "social/FriendDetailController.h"
#include "social/MsgCenterController.h"
#include "social/MsgModel.h"
#include "social/MyFriendController.h"
#include "social/VBShareView.h"
#include "startup/DatabaseUpgrade.h"
#include "startup/ShareSheetAdapters.h"

namespace zorbe {

using nlohmann::ordered_json;
using namespace platform;

namespace {

// Held weakly, so this static never keeps the delegate alive; whoever launched the application
// owns it.
std::weak_ptr<AppDelegate>& current() {
  static std::weak_ptr<AppDelegate> delegate;
  return delegate;
}

// Both statistics clients report this same string, so a new release number is entered in one
// place.
constexpr const char* kShortVersion = "2.1.0";

// Wraps a root screen in its own navigation stack with the bar hidden. The login screen and the
// four tabs each get one, so pushing in one of them leaves the others' stacks as they were.
std::shared_ptr<DirectionNavigationController> stackOf(std::shared_ptr<ViewController> root) {
  auto nav = std::make_shared<DirectionNavigationController>(std::move(root));
  nav->setNavigationBarHidden(true);
  return nav;
}

}  // namespace

AppDelegate::~AppDelegate() = default;

// Null until didFinishLaunchingWithOptions has stored the delegate, and again once the delegate
// has been destroyed; callers have to check.
std::shared_ptr<AppDelegate> AppDelegate::sharedDelegate() { return current().lock(); }

// The delegate must already be owned by a shared_ptr, as shared_from_this throws otherwise. Keep
// the order of the steps: updateSQL opens the database before initSingleUser looks the user up in
// it, initViewController makes the login stack and the tab bar before selectViewController puts
// one of them in the window, and push comes last, so that a notification which launched the
// application is handled with the screens in place.
bool AppDelegate::didFinishLaunchingWithOptions(const ordered_json& launchOptions) {
  current() = shared_from_this();
  // What a killed run left half-written (a sealed secret, a settings file) goes before anything
  // writes again.
  platform::Sandbox::removeStaleTemporaryFiles();
  auto& single = Single::sharedSingle();
  single.setDocumentsDirectory(Sandbox::documents().string());
  log::info("程序沙盒目录名称:{}", single.documentsDirectory());
  Application::shared().statusBarHidden = false;
  Application::shared().statusBarStyle = StatusBarStyle::LightContent;
  // Made before the init steps because selectViewController sets its root screen; it becomes
  // visible only after that, so no empty window is shown first.
  window = std::make_shared<PaintingWindow>(Screen::mainScreen().bounds());
  MainWindow::install(window);

  addstatistical();
  initSystemConfig();
  updateSQL();
  initQueue();
  initWebViewCache();
  initShareSDK();
  initSingleUser();
  initViewController();
  selectViewController();

  window->setBackgroundColor(Color::white());
  window->makeKeyAndVisible();
  addBaiduPush(launchOptions);
  return true;
}

unsigned AppDelegate::supportedInterfaceOrientationsForWindow() const { return OrientationMaskAll; }

// Starts two independent statistics clients, each with its own application key and its own option
// names, so an option set for one has no effect on the other.
void AppDelegate::addstatistical() {
  const auto& settings = AppSettings::shared();
  UsageStatistics::first().start(settings.statisticsAppKey(), {{"crashReport", true},
                                                               {"channel", "ReplaceMeWithYourChannel"},
                                                               {"logStrategy", 2},
                                                               {"sendInterval", 1},
                                                               {"wifiOnly", true},
                                                               {"sessionContinueSeconds", 60},
                                                               {"appVersion", kShortVersion}});
  UsageStatistics::second().start(settings.statisticsAppKey2(),
                                  {{"reportPolicy", 6}, {"channel", ""}, {"appVersion", kShortVersion}});
}

// The settings seed their chosen subjects from the subject table's names.
void AppDelegate::initSystemConfig() { SystemConfig::loadAtStartUp(&Subject::GetAllSubjectNames); }

// A working copy found damaged with the pupil's rows in it is kept for recovery and never opened:
// nothing can be stored this run, and the pupil is told so instead of losing answers unseen.
void AppDelegate::updateSQL() {
  // The upgrade runs before the database is opened, so the rest of the run works on the upgraded
  // tables.
  DatabaseUpgrade::updateSQL();
  // Both conditions are needed for the alert: the open failed and the working copy is the damaged
  // one. Launch goes on in either case.
  if (!DataBase::openDB() && DataBase::workingCopyDamaged()) {
    std::make_shared<AlertView>("温馨提示", kDamagedDatabaseMessage, "确定")->show();
  }
}

void AppDelegate::initQueue() { Single::sharedSingle().createQueues(); }

void AppDelegate::initWebViewCache() { CustomURLCache::install(); }

// The kit's own key is registered before any platform is connected. QZone and QQ share one
// application id, but only QZone also takes the key.
void AppDelegate::initShareSDK() {
  const auto& settings = AppSettings::shared();
  auto& kit = platform::ShareKit::shared();
  kit.registerApp(settings.shareAppKey());
  kit.connectSinaWeibo(settings.weiboAppKey(), settings.weiboAppSecret(), settings.webSiteHost());
  kit.connectWeChat(settings.wechatAppId());
  kit.connectQZone(settings.qqAppId(), settings.qqAppKey());
  kit.connectQQ(settings.qqAppId());
}

// Chooses the user the run starts with and leaves it in Single, where selectViewController reads
// it. With no settings, or with the first-login mark at "YES", the user is looked up by the saved
// name. Otherwise the temporary user wins, but only if it was the last one signed in: a temporary
// user "t1" is restored when the last id is "t1", while a last id of "u7" leads to the lookup by
// name.
void AppDelegate::initSingleUser() {
  auto& single = Single::sharedSingle();
  auto config = single.systemConfig();
  const std::string savedName = config ? config->userName() : std::string();
  if (!config || config->fristLogin() == "YES") {
    single.setUserInfo(User::GetUserInfoFromSQL(savedName));
    return;
  }
  std::shared_ptr<User> temporary = User::GetTmpUserInfo();
  // A last id that can't be read becomes empty and counts as no match, so a temporary user without
  // an id isn't restored by comparing two empty strings.
  const std::string lastUserID = AccountFiles::readLastUserID().value_or("");
  if (temporary && !lastUserID.empty() && temporary->userID == lastUserID) {
    single.setUserInfo(temporary);
    return;
  }
  single.setUserInfo(User::GetUserInfoFromSQL(savedName));
}

namespace {

// The friend list; in share mode (`fromShare`) a tap sends the share body `postDic` to that friend.
std::shared_ptr<platform::ViewController> friendList(const nlohmann::ordered_json& postDic, bool fromShare) {
  // Matches the signature of the answering screen's factory, so it is assigned there directly; the
  // report screen wraps it with share mode fixed to true.
  auto friends = std::make_shared<MyFriendController>();
  friends->setFromShare(fromShare);
  friends->setPostDic(postDic);
  return friends;
}

}  // namespace

// The screens of the run, and the late binding between folders: what a lower folder's screen needs
// of an upper one (a screen to open, a count kept by a later table) is set here, once.
void AppDelegate::initViewController() {
  // Single gets a shared reference to each main screen. The login screen is stored twice, as
  // itself and as the root of its stack, and both are the same object.
  auto& single = Single::sharedSingle();
  auto login = std::make_shared<loginViewController>();
  single.loginVC = login;
  single.loginNav = stackOf(login);
  // Every answer the answering screen submits is counted, queued for upload and added to the rank
  // cache.
  login->submitQuestionAnswerRelay = AnswerSubmissionRelay::submitQuestionAnswer;
  // The relay lies in a lower folder than the rank cache, so it is given the function to call
  // here. Without this assignment, submitted answers would not reach the ranking counts.
  AnswerSubmissionRelay::countIntoRankCache = RankCache::addAnswer;
  auto missionCenter = std::make_shared<MissionCenterViewController>();
  single.missionCenterVC = missionCenter;
  // The ranking tip after a sign-in tells the pupil where they stand in the mission centre's banner.
  DoQuestionRank::showBanner = [weak =
                                    std::weak_ptr(missionCenter)](const std::optional<RankBanner>& banner) {
    // The callback is static and outlives any screen, so it holds the mission centre weakly; a tip
    // that comes after the screen is gone is dropped.
    auto center = weak.lock();
    if (!center) return;
    // Without a banner the header is still shown, with the text and picture it had before.
    if (banner) {
      center->headerView()->setMsgContent(banner->text);
      center->headerView()->setMsgImage(banner->image);
    }
    center->showHeaderView();
  };
  // The result screen reviews a paper's wrong questions in the answering screen.
  ReportResultViewController::wrongQuestionsScreen = [](std::shared_ptr<Paper> paper) {
    // A new answering screen for each review. Its paper, starting question and origin are filled
    // in before it is returned, so the caller can push it at once.
    auto screen = std::make_shared<PaperViewController>();
    screen->lastPageType = static_cast<int>(LastPageType::ReportWrong);
    screen->currentPaper = std::move(paper);
    screen->indexOfCurrentBigQuestion = 0;
    return std::static_pointer_cast<platform::ViewController>(screen);
  };
  // The result screen shares a paper report with a friend through the friend list in share mode,
  // and to the platforms through the friends' share sheet.
  ReportResultViewController::friendShareScreen = [](const nlohmann::ordered_json& postDic) {
    return friendList(postDic, true);
  };
  ReportResultViewController::shareSheetFactory = ReportResultShareAdapter::make;
  // Every answering screen, whoever opens it, shares a question through the friends' share sheet
  // and with a friend through the friend list in share mode; its video player has the landscape
  // sheet.
  PaperViewController::defaultShareViewFactory = [] {
    return std::static_pointer_cast<ShareSheet>(
        std::make_shared<VBShareView>(std::vector<std::string>{}, std::weak_ptr<platform::View>{}));
  };
  PaperViewController::defaultMyFriendControllerFactory = friendList;
  MoviePlayerViewController::shareSheetFactory = MoviePlayerShareAdapter::make;
  // The keys are plain strings: renaming a class doesn't change them, and the compiler doesn't
  // notice a key that no longer matches. Each call builds a new screen, so nothing typed earlier
  // carries over.
  login->screenFactories = {
      {"userMoblieAuthController", [] { return std::make_shared<userMoblieAuthController>(); }},
      {"findPWDAuthMobileController", [] { return std::make_shared<findPWDAuthMobileController>(); }},
      {"NewRegisterViewController", [] { return std::make_shared<NewRegisterViewController>(); }},
      {"UpdateDataViewController", [] { return std::make_shared<UpdateDataViewController>(); }},
  };
  auto report = std::make_shared<NewReportViewController>();
  // A ranking row opens the pupil's details (from a ranking), a friend's row the chat with them, the
  // friends ranking's add button the add-friend screen.
  report->screens.friendDetail = [](const std::string& userID) {
    auto detail = std::make_shared<FriendDetailController>();
    detail->setUerID(userID);
    detail->setFromRank(true);
    return std::static_pointer_cast<platform::ViewController>(detail);
  };
  report->screens.addFriend = [] {
    return std::static_pointer_cast<platform::ViewController>(std::make_shared<AddFriendController>());
  };
  report->screens.chat = [](const std::string& userID) {
    auto chat = std::make_shared<ChatViewController>();
    chat->setToUserID(userID);
    chat->setIsTalk(true);
    return std::static_pointer_cast<platform::ViewController>(chat);
  };
  single.reportVC = report;
  single.shakeVC = std::make_shared<ShakeViewController>();
  auto personal = std::make_shared<NewPersonalViewController>();
  single.personalVC = personal;
  wirePersonalTab(*personal);
  missionCenter->screens = missionScreens();
  // Built last because its tabs are the four screens stored in Single above.
  single.mainTabBar = std::make_shared<CustomTabBar>();
  // The unread mark counts the current user's unread messages; nobody signed in has none.
  single.mainTabBar->unreadCountSource = [] {
    // The user is read at every count, not once at launch, so the mark follows a change of
    // account.
    const std::string userID = currentUserID();
    return userID.empty() ? std::string("0") : MsgModel::UnReadMsgModelCountFormUserID(userID);
  };
  // The order here is the order of the tabs: mission centre, reports, shake, personal.
  single.mainTabBar->setViewControllers({stackOf(single.missionCenterVC), stackOf(single.reportVC),
                                         stackOf(single.shakeVC), stackOf(single.personalVC)});
}

namespace {

// New practice on a subject, as the wrong-question book's "练几个" opens it.
std::shared_ptr<platform::ViewController> newExamOn(long long subjectID) {
  auto exam = std::make_shared<NewExamViewController>();
  // The id is narrowed to int, so subject ids have to stay within its range.
  exam->currentSubjectId = static_cast<int>(subjectID);
  return exam;
}

// The book receives its practice factory before it is handed out; without it, the book would have
// no way to open a new practice from here.
std::shared_ptr<platform::ViewController> wrongQuestionBook() {
  auto book = std::make_shared<NewWrongQuestionViewController>();
  book->newExamViewControllerFactory = newExamOn;
  return book;
}

}  // namespace

// The screens of other folders that the mission centre's tiles and its list open.
MissionScreens AppDelegate::missionScreens() {
  // The web page and HTML page factories open the same kind of screen and differ only in the field
  // they fill: an address to load or markup to show directly.
  MissionScreens screens;
  screens.webPage = [](const std::string& url) {
    auto page = std::make_shared<WebViewController>();
    page->url = url;
    return std::static_pointer_cast<platform::ViewController>(page);
  };
  screens.htmlPage = [](const std::string& html) {
    auto page = std::make_shared<WebViewController>();
    page->htmlString = html;
    return std::static_pointer_cast<platform::ViewController>(page);
  };
  screens.settings = [] {
    // Goes through makeShellScreen to get the sign-in callback and the hidden tab bar as well,
    // then turns off the voice setting that it switched on. The cast is unchecked and holds only
    // while that name yields a NewSettingViewController.
    auto settings =
        std::static_pointer_cast<NewSettingViewController>(makeShellScreen("NewSettingViewController"));
    settings->showVoice = false;
    return std::static_pointer_cast<platform::ViewController>(settings);
  };
  return screens;
}

// The personal tab's entries open the screens of the folders above it.
void AppDelegate::wirePersonalTab(NewPersonalViewController& personal) {
  // The factories capture nothing, so they hold no reference to the delegate, and makeShellScreen
  // has to stay callable without an instance. Entries made through it also hide the tab bar; the
  // wrong-question book, friends and messages are built directly and leave the bar to others.
  personal.makeClassChart = [] { return makeShellScreen("ClassChartViewController"); };
  personal.makeWrongQuestions = [] { return wrongQuestionBook(); };
  personal.makeFriends = [] {
    return std::static_pointer_cast<platform::ViewController>(std::make_shared<MyFriendController>());
  };
  personal.makeMessages = [] {
    return std::static_pointer_cast<platform::ViewController>(std::make_shared<MsgCenterController>());
  };
  personal.makeFeedback = [] { return makeShellScreen("FeedbackViewController"); };
  personal.makeAbout = [] { return makeShellScreen("AboutCPViewController"); };
  personal.makeSettings = [] { return makeShellScreen("NewSettingViewController"); };
}

// Builds a settings-type screen from its class name. An unknown name gives null and leaves the tab
// bar as it is.
std::shared_ptr<platform::ViewController> AppDelegate::makeShellScreen(const std::string& name) {
  std::shared_ptr<platform::ViewController> screen;
  if (name == "NewSettingViewController") {
    auto settings = std::make_shared<NewSettingViewController>();
    settings->showVoice = true;
    // The login screen is looked up when the callback runs, not captured, and nothing happens if
    // there is none by then.
    settings->abandonSignIn = [] {
      if (auto login = loginViewController::shared()) login->abandonSignIn();
    };
    screen = settings;
  } else if (name == "FeedbackViewController") {
    screen = std::make_shared<FeedbackViewController>();
  } else if (name == "AboutCPViewController") {
    screen = std::make_shared<AboutCPViewController>();
  } else if (name == "ClassChartViewController") {
    screen = std::make_shared<ClassChartViewController>();
  }
  // The bar is hidden when the screen is made, not when it is pushed, so call this only when the
  // screen is about to open. Nothing here brings the bar back.
  if (screen)
    if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
  return screen;
}

// Picks the window's first screen from what the earlier steps left in Single. The cases are tested
// in order and each one returns: the user guide on a first launch, the login stack when there is
// no user, then the tab bar for a temporary or a regular user.
void AppDelegate::selectViewController() {
  auto& single = Single::sharedSingle();
  auto config = single.systemConfig();
  // A launch count of 0 shows the guide even if a user was found. Past this point the settings are
  // known to exist, which the lookup by user name below relies on.
  if (!config || config->launchAppCount() == 0) {
    single.userGuideVC = std::make_shared<UserGuideViewController>();
    window->setRootViewController(single.userGuideVC);
    return;
  }
  if (!single.userInfo()) {
    log::info("未自动登陆");
    window->setRootViewController(single.loginNav);
    return;
  }
  log::info("自动登陆");
  // A temporary user stays as initSingleUser set it and may be asked to register. Leaving before
  // the lookup below matters, as that would replace it with the user of the saved name.
  if (loginViewController::isTemporaryUser(single.userInfo())) {
    window->setRootViewController(single.mainTabBar);
    loginViewController::shared()->fiveMinutesbackgroundLogin();
    showZhuanzheng();
    return;
  }
  single.setUserInfo(User::GetUserInfoFromSQL(config->userName()));
  window->setRootViewController(single.mainTabBar);
  loginViewController::shared()->fiveMinutesbackgroundLogin();
}

// Asks a temporary user now and then to become a regular one; it does nothing for other users or
// without settings.
void AppDelegate::showZhuanzheng() {
  auto& single = Single::sharedSingle();
  auto config = single.systemConfig();
  if (!config || !loginViewController::isTemporaryUser(single.userInfo())) {
    return;
  }
  // The count is tested before this launch's own save below. A stored 10 shows nothing, while 11
  // shows the prompt and resets the count.
  if (config->getTmpUserLaunchCount() > 10) {
    // Title and message are empty on purpose: the picture header and the content view set below
    // take their place.
    auto alert = std::make_shared<SIAlertView>("", "", 280);
    auto header = std::make_shared<ImageView>(Rect{0, 0, 85, 19});
    header->setImage(Picture::named("gzzl_txt.png"));
    header->setCenter({145, 25});
    alert->setupImageExt(header);
    auto message = std::make_shared<Label>();
    message->textAlignment = TextAlignment::Center;
    alert->setMsglabel(message);
    auto content = std::make_shared<View>(Rect{0, 0, 0, 150});
    auto label = std::make_shared<Label>(Rect{0, -8, 250, 140});
    label->setBackgroundColor(Color::clear());
    label->numberOfLines = 0;
    label->font = Font::system(15);
    label->textColor = Color::rgb255(59, 59, 59);
    label->lineSpacing = 5;
    label->text =
        "您好,您是e卓禾临时用户，现在转为正式用户可立享：\n1、50学金奖励\n2、云端同步，数据永不丢失\n3、"
        "多设备同步，手机、平板、电脑任意切换使用等";
    // Comes after the text, font and line spacing, since the fitted size depends on them.
    label->sizeToFit();
    content->addSubview(label);
    alert->setupSettingView(content);
    // The screens are looked up at the tap. Popping to the root first puts the registration page
    // directly above the mission centre, so going back from it ends there.
    alert->addButtonWithTitle("马上转正", 0, [](SIAlertView&) {
      auto& s = Single::sharedSingle();
      if (s.mainTabBar) s.mainTabBar->hideBar();
      if (auto nav = s.missionCenterVC ? s.missionCenterVC->navigationController() : nullptr) {
        nav->popToRootViewControllerAnimated(true);
        nav->pushViewController(std::make_shared<ZhuanZhengYeMianViewController>(), true);
      }
    });
    alert->addButtonWithTitle("取消", 0, [](SIAlertView&) {});
    alert->show();
    // Tied to showing the prompt, not to a button, so cancelling also starts the count afresh.
    config->reSetTmpUserLaunchCount();
  }
  config->saveTmpUserLaunchCount();
}

void AppDelegate::addBaiduPush(const ordered_json& launchOptions) {
  // The version text is compared as a number: "7.1" gives 7.1 and sets the flag at once, "8.1"
  // gives 8.1 and takes the asynchronous way, where the flag may still be false when this method
  // returns.
  if (text::doubleValue(Device::currentDevice().systemVersion) >= 8) {
    // The platform answers the user-notification settings with didRegisterUserNotificationSettings.
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    // The posted task holds the delegate weakly, so a pending task neither extends its life nor
    // touches it once it is gone.
    RunLoop::main().post([weak] {
      if (auto me = weak.lock()) me->didRegisterUserNotificationSettings();
    });
  } else {
    registeredForRemoteNotifications = true;
  }
  auto& push = PushClient::shared();
  push.startWithApiKey(AppSettings::shared().pushApiKey());
  // Set before a launch notification is handled, so that the client's answers already have
  // onMethod to go to.
  push.setDelegate(std::static_pointer_cast<PushClientDelegate>(shared_from_this()));
  // The key must be tested first: operator[] on a const JSON object requires the key to exist and
  // doesn't insert a missing one.
  if (launchOptions.is_object() && launchOptions.contains(kLaunchOptionsRemoteNotificationKey)) {
    const auto& notification = launchOptions[kLaunchOptionsRemoteNotificationKey];
    log::info("从消息启动:{}", notification.dump());
    push.handleNotification(notification);
  }
}

void AppDelegate::didRegisterUserNotificationSettings() { registeredForRemoteNotifications = true; }

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) {
  // The log learns of the token before the first line that mentions it, and that line prints only
  // the redacted form. Keep this call first.
  log::registerSecret(deviceToken);
  log::info("test:{}", log::redacted(deviceToken));
  // The token is registered before the channel is bound, as the binding is for this device.
  PushClient::shared().registerDeviceToken(deviceToken);
  PushClient::shared().bindChannel();
}

// For messages that arrive while the application runs; they end in the same client call as the one
// that launched it in addBaiduPush.
void AppDelegate::didReceiveRemoteNotification(const ordered_json& notification) {
  log::info("Receive Notify: {}", notification.dump());
  PushClient::shared().handleNotification(notification);
}

// The delegate keeps nothing of the push client's answers; PushChannel interprets them.
void AppDelegate::onMethod(const std::string& method, const ordered_json& response) {
  PushChannel::shared().onMethodResponse(method, response);
}

// Returns the share kit's own verdict on whether it took the URL, so no other kind of link is
// handled here.
bool AppDelegate::handleOpenURL(const std::string& url) {
  return platform::ShareKit::shared().handleOpenURL(url);
}

// Differs from handleOpenURL only in passing on the calling application's id; the options are
// ignored.
bool AppDelegate::openURL(const std::string& url, const std::string& sourceApplication, const ordered_json&) {
  return platform::ShareKit::shared().handleOpenURL(url, sourceApplication);
}

}  // namespace zorbe
