// The sign-in screens against every bad reply: the login form's password sign-in (the token and the
// user fetch), the first-run overlay's start of a stored temporary user, the temporary user's
// set-up, the registration form, the overlay's registration with its inviter binding, and the
// conversion of a temporary user. Each is opened and filled as a pupil does it and tapped once per
// bad reply.
#include <nlohmann/json.hpp>

#include "accounts/AccountFiles.h"
#include "accounts/NewRegisterViewController.h"
#include "accounts/ReplyText.h"
#include "accounts/TempUserViewController.h"
#include "accounts/UpdateDataViewController.h"
#include "accounts/ZhuanZhengYeMianViewController.h"
#include "accounts/loginViewController.h"
#include "accounts/userRegisterController.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/ui/ProgressHUD.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinServer.h"
#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

namespace {

using nlohmann::ordered_json;
using platform::ProgressHUD;
using standin::StandinAccounts;
using standin::StandinScript;

constexpr const char* kNetworkTrouble = "网络异常,请检查网络";
constexpr const char* kInviterID = "10001";

bool isTimeOut(const BadReply& bad) { return std::string(bad.name) == "delay past the time-out"; }

Single& single() { return Single::sharedSingle(); }
SystemConfig& config() { return *Single::sharedSingle().systemConfig(); }

// A tap on the view with that text, picture or id (texts with spaces included).
void tap(ScreenRepliesTest& t, const std::string& target) {
  t.driver.settle();
  auto view = t.driver.find(target);
  ASSERT_TRUE(view) << target << " is not on the screen";
  t.driver.tap(*view);
  t.driver.settle();
}

void waitUntil(ScreenRepliesTest& t, const std::function<bool()>& done, const char* what) {
  EXPECT_TRUE(t.waitFor(done)) << "still waiting: " << what;
  t.runPending();
}

template <class Screen>
std::shared_ptr<Screen> topOfLoginStack() {
  return std::dynamic_pointer_cast<Screen>(single().loginNav->topViewController());
}

// The overlay of the window's short forms is not the busy one ("正在登录" blocks every touch).
void expectNoBusyOverlay() {
  auto hud = ProgressHUD::current();
  EXPECT_FALSE(hud && hud->isShowing() && hud->mode() == platform::ProgressHUDMode::Indeterminate)
      << hud->labelText();
}

// What the sign-in road shows for a failed transfer: the time-out, or a connection that closed
// before the whole reply came.
std::string transferFailureText(const BadReply& bad) {
  return isTimeOut(bad) ? "网络链接超时" : "无网络连接";
}

// --- the login screen ---

// A first start on the login screen, its first-run overlay still in front.
void launchOnTheLoginScreen(ScreenRepliesTest& t) {
  t.skipGuide();
  t.launch();
  ASSERT_EQ(t.root(), single().loginNav);
}

// The login form with the first-run overlay faded and the demo pupil's name and password typed.
void openTheFilledLoginForm(ScreenRepliesTest& t) {
  launchOnTheLoginScreen(t);
  t.drive("tap qidong_but1_hover");
  t.advance(0.8);
  t.drive(std::string("type #userName ") + StandinAccounts::kDemoUserName);
  t.drive(std::string("type #password ") + StandinAccounts::kDemoPassword);
}

// The pupil taps "登  录" and the road ends; what every failed sign-in leaves is checked.
void signInWithTheForm(ScreenRepliesTest& t) {
  tap(t, "登  录");
  t.settleSignIn();
  EXPECT_FALSE(loginViewController::shared()->isSigningIn()) << "the form is still taken";
  EXPECT_EQ(t.root(), single().loginNav);
  EXPECT_EQ(topOfLoginStack<loginViewController>(), loginViewController::shared());
  EXPECT_EQ(single().userInfo(), nullptr);
  EXPECT_EQ(AccountFiles::readLastUserID().value_or(""), "");
  EXPECT_EQ(t.posted("LoginReload"), 0);
  EXPECT_FALSE(single().downLoadPaperIsLoading());
  expectNoBusyOverlay();
}

ScreenCaller passwordSignInToken() {
  return {
      openTheFilledLoginForm,
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        const int ended = t.posted("EndRefreshing");
        const auto fetches = t.standin.requestsTo("/user/getinfo").size();
        signInWithTheForm(t);
        // Refused or not transferred, the token and the sign-in values stay unsaved.
        EXPECT_EQ(config().accessToken(), "");
        EXPECT_EQ(config().userName(), "");
        EXPECT_EQ(config().password(), "");
        EXPECT_EQ(t.standin.requestsTo("/user/getinfo").size(), fetches);
        EXPECT_EQ(t.posted("EndRefreshing") - ended, 1);
        // A refusal without a text of its own shows the error overlay without words.
        const std::string shown = t.overlayText();
        EXPECT_EQ(shown, bad.kind == Kind::transport ? transferFailureText(bad) : "");
        return shown;
      }};
}

ScreenCaller passwordSignInUserFetch() {
  return {
      openTheFilledLoginForm,
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        const auto tokens = t.standin.requestsTo("/oauth2/access_token").size();
        signInWithTheForm(t);
        EXPECT_EQ(t.standin.requestsTo("/oauth2/access_token").size(), tokens + 1);
        const std::string shown = t.overlayText();
        // Only a failed transfer has words; a reply without a user account only frees the form.
        EXPECT_EQ(shown, bad.kind == Kind::transport ? transferFailureText(bad) : "");
        return shown;
      }};
}

// The temporary user stored by an earlier run, with its device code.
void launchWithAStoredTemporaryUser(ScreenRepliesTest& t) {
  launchOnTheLoginScreen(t);
  User temporary;
  temporary.userID = "20900";
  temporary.status = "-1";
  temporary.domain = "tmp.com";
  temporary.gradeID = "8";
  temporary.province = "3";
  temporary.city = "27";
  User::addUserInfoForUser(temporary);
  ASSERT_TRUE(AccountFiles::writeDeviceCode("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
}

ScreenCaller temporaryUserStart() {
  return {
      launchWithAStoredTemporaryUser,
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        // Each attempt starts on the login screen with its first-run overlay.
        MainWindow::setRootViewController(single().loginNav);
        t.runPending();
        const int ended = t.posted("EndRefreshing");
        const auto fetches = t.standin.requestsTo("/user/getinfo").size();
        tap(t, "qidong_but2_hover");
        t.settleSignIn();
        EXPECT_FALSE(loginViewController::shared()->isSigningIn());
        // A refusal takes the pupil back to the login screen; a failed transfer leaves the tab
        // bar the start put up.
        EXPECT_EQ(t.root(), bad.kind == Kind::transport
                                ? std::shared_ptr<platform::ViewController>(single().mainTabBar)
                                : single().loginNav);
        EXPECT_EQ(config().accessToken(), "");
        EXPECT_EQ(t.standin.requestsTo("/user/getinfo").size(), fetches);
        EXPECT_EQ(t.posted("EndRefreshing") - ended, 1);
        EXPECT_EQ(t.posted("LoginReload"), 0);
        expectNoBusyOverlay();
        const std::string shown = t.overlayText();
        EXPECT_EQ(shown, bad.kind == Kind::transport ? transferFailureText(bad) : "");
        return shown;
      }};
}

// --- the temporary user's set-up ---

// Region "广东-广州" and a grade chosen on the set-up screen, as the pupil chooses them.
void chooseRegionAndGrade(ScreenRepliesTest& t) {
  t.drive("tap 地域");
  t.drive("tap 广东");
  t.drive("tap 广州");
  t.drive("tap rightBirthday.png");
  t.drive("expect 广东-广州");
  t.drive("tap 年级");
  t.advance(0.5);
  t.drive("tap 初中二年级");
  t.advance(0.5);
  t.drive("expect 初中二年级");
}

void openTheTemporaryUserSetUp(ScreenRepliesTest& t) {
  launchOnTheLoginScreen(t);
  t.drive("tap qidong_but2_hover");
  t.advance(0.5);
  ASSERT_TRUE(topOfLoginStack<TempUserViewController>());
  chooseRegionAndGrade(t);
}

ScreenCaller temporaryUserCreation() {
  return {
      openTheTemporaryUserSetUp,
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        auto screen = topOfLoginStack<TempUserViewController>();
        EXPECT_TRUE(screen) << "the set-up is no longer shown";
        if (!screen) return std::nullopt;
        tap(t, "进 入");
        waitUntil(
            t, [&] { return screen->makeUserTokenRequest == nullptr; }, "the creation request");
        EXPECT_EQ(topOfLoginStack<TempUserViewController>(), screen);
        EXPECT_EQ(t.root(), single().loginNav);
        EXPECT_EQ(config().accessToken(), "");
        EXPECT_TRUE(t.standin.requestsTo("/user/getinfo").empty());
        std::string shown;
        if (bad.kind == Kind::transport) {
          EXPECT_TRUE(screen->hud && screen->hud->isShowing());
          EXPECT_EQ(screen->hud ? screen->hud->mode() : platform::ProgressHUDMode::Indeterminate,
                    platform::ProgressHUDMode::Text);
          shown = screen->hud ? screen->hud->labelText() : "";
          EXPECT_EQ(shown, kNetworkTrouble);
        } else {
          // A refusal without words of its own: the error overlay without text.
          shown = t.overlayText();
          EXPECT_EQ(shown, "");
        }
        // The screen's overlay goes, so the pupil can submit again.
        t.advance(1.1);
        EXPECT_FALSE(screen->hud && screen->hud->isShowing()) << screen->hud->labelText();
        return shown;
      }};
}

// --- the registration form ("在线注册") ---

void openTheFilledRegistrationForm(ScreenRepliesTest& t) {
  launchOnTheLoginScreen(t);
  t.drive("tap qidong_but1_hover");
  t.advance(0.8);
  t.drive("tap 在线注册");
  t.advance(0.5);
  t.standin.server().store().execute("INSERT INTO next_codes (code) VALUES (?)", {std::string("246810")});
  t.drive("type #phoneField 13911115555");
  t.drive("tap #sendMoble");
  waitUntil(
      t, [] { return ScreenRepliesTest::shownAlertMessage() == "短信发送成功"; }, "the code sent");
  t.dismissPopups();
  t.drive("type #authCodeField 246810");
  t.drive("tap #submitCheck");
  waitUntil(
      t, [] { return topOfLoginStack<userRegisterController>() != nullptr; }, "the form");
  t.advance(0.5);
  t.drive("type #passWord abc123");
  t.drive("type #repeatPassWord abc123");
  t.drive("tap #selectGrade");
  t.advance(0.5);
  t.drive("tap 初中二年级");
  t.advance(0.5);
  t.drive("tap #selectCity");
  t.drive("tap 广东");
  t.drive("tap 广州");
  t.drive("tap rightBirthday.png");
  ASSERT_TRUE(topOfLoginStack<userRegisterController>());
}

ScreenCaller registrationForm() {
  return {
      openTheFilledRegistrationForm,
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        auto form = topOfLoginStack<userRegisterController>();
        EXPECT_TRUE(form) << "the form is no longer shown";
        if (!form) return std::nullopt;
        tap(t, "提交");
        waitUntil(
            t, [&] { return !form->isSubmitting(); }, "the registration request");
        // Refused and failed alike: the general words, nothing saved, the form as it was.
        const std::string shown = ScreenRepliesTest::shownAlertMessage();
        EXPECT_EQ(shown, ReplyText::kBusy) << bad.name;
        EXPECT_EQ(topOfLoginStack<userRegisterController>(), form);
        EXPECT_EQ(form->_passWord->text(), "abc123");
        EXPECT_EQ(form->_gradeID, "8");
        EXPECT_EQ(config().accessToken(), "");
        EXPECT_EQ(config().userName(), "");
        EXPECT_EQ(config().password(), "");
        EXPECT_EQ(t.root(), single().loginNav);
        t.advance(0.6);
        EXPECT_FALSE(form->hud && form->hud->isShowing());
        return shown;
      }};
}

// --- the registration on the first-run overlay ---

void openTheFilledOverlayRegistration(ScreenRepliesTest& t, const std::string& name) {
  t.drive("tap qidong_but3");
  t.advance(0.5);
  ASSERT_TRUE(topOfLoginStack<NewRegisterViewController>());
  t.drive("type #phoneField " + name);
  t.drive("type #passwordField abc123");
  t.drive("type #repasswordField abc123");
  t.drive("type #authCodeField 975310\\n");  // the return takes the keyboard and the form slides back
  t.advance(0.5);
}

// The code check the service accepts (the code step itself has its own sweep).
void acceptTheNextCode(ScreenRepliesTest& t) {
  t.standin.script("/oauth2/checkcode", StandinScript::json({{"result", 1}, {"msg", "验证成功"}}));
}

ScreenCaller overlayRegistration() {
  return {
      [](ScreenRepliesTest& t) {
        launchOnTheLoginScreen(t);
        openTheFilledOverlayRegistration(t, "13955550001");
      },
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        auto screen = topOfLoginStack<NewRegisterViewController>();
        EXPECT_TRUE(screen) << "the registration is no longer shown";
        if (!screen) return std::nullopt;
        acceptTheNextCode(t);
        tap(t, "#submitCheck");
        waitUntil(
            t,
            [&] {
              return !screen->isRunning(AuthCodeViewController::kCheckTag) &&
                     !screen->isRunning(NewRegisterViewController::kRegisterTag);
            },
            "the registration request");
        EXPECT_EQ(topOfLoginStack<NewRegisterViewController>(), screen);
        EXPECT_EQ(config().accessToken(), "");
        EXPECT_EQ(config().userName(), "");
        EXPECT_FALSE(single().isReg);
        EXPECT_TRUE(t.standin.requestsTo("/user/getinfo").empty());
        EXPECT_EQ(screen->phoneField->text(), "13955550001");
        std::string shown;
        if (bad.kind == Kind::transport) {
          shown = screen->hud ? screen->hud->labelText() : "";
          EXPECT_EQ(shown, kNetworkTrouble);
          EXPECT_EQ(ScreenRepliesTest::shownAlertMessage(), "");
        } else {
          shown = ScreenRepliesTest::shownAlertMessage();
          EXPECT_EQ(shown, ReplyText::kBusy);
        }
        t.advance(1.1);
        EXPECT_FALSE(screen->hud && screen->hud->isShowing()) << "the form stays covered";
        return shown;
      }};
}

// A registration that succeeds with the binding of the scanned inviter. The account registered
// while preparing is the one each later registration reply names, so the record the road fetches
// and stores again is the same.
ScreenCaller overlayRegistrationsInviterBinding() {
  return {
      [](ScreenRepliesTest& t) {
        launchOnTheLoginScreen(t);
        openTheFilledOverlayRegistration(t, "13955550002");
        t.drive("tap #scanButton");
        t.advance(0.5);
        t.drive(std::string("scan http://d.zorbe.cn/app/evembo.html?userid=") + kInviterID + "&t=1");
        t.advance(1.1);  // the overlay "正在建立关联..." goes after its second
        EXPECT_EQ(ScreenRepliesTest::shownAlertMessage(), "已成功建立关联，请完成注册！");
        t.dismissPopups();
        // The first registration, a real one, stores the account.
        t.standin.server().store().execute("INSERT INTO next_codes (code) VALUES (?)",
                                           {std::string("975310")});
        t.drive("tap #sendMoble");
        waitUntil(
            t, [] { return !ScreenRepliesTest::shownAlertMessage().empty(); }, "the code sent");
        t.dismissPopups();
        t.drive("tap #submitCheck");
        waitUntil(
            t, [] { return topOfLoginStack<UpdateDataViewController>() != nullptr; },
            "the profile completion");
        t.settleSignIn();
        ASSERT_TRUE(single().userInfo());
      },
      [](ScreenRepliesTest& t, const ServiceEndpoint& endpoint,
         const BadReply& bad) -> std::optional<std::string> {
        // Back on the registration, as a pupil who went back from the completion.
        auto screen = std::dynamic_pointer_cast<NewRegisterViewController>(
            single().loginNav->viewControllers().size() > 1 ? single().loginNav->viewControllers()[1]
                                                            : nullptr);
        EXPECT_TRUE(screen);
        if (!screen) return std::nullopt;
        single().loginNav->popToViewController(*screen, false);
        single().isReg = false;
        t.runPending();
        const std::string token = config().accessToken();
        // The binding's path carries the inviter's id.
        const std::string bindingPath = endpoint.path + "/" + kInviterID;
        t.standin.script(bindingPath, bad.make(endpoint));
        acceptTheNextCode(t);
        t.standin.script("/oauth2/authuser", StandinScript::json({{"msg", "ok"}, {"accessToken", token}}));
        const auto bindings = t.standin.requestsTo(bindingPath).size();
        platform::log::CapturedLines log;
        tap(t, "#submitCheck");
        // The registration goes on whatever the binding answers: the completion opens.
        waitUntil(
            t, [] { return topOfLoginStack<UpdateDataViewController>() != nullptr; },
            "the profile completion");
        t.settleSignIn();
        waitUntil(
            t, [&] { return t.standin.requestsTo(bindingPath).size() > bindings; }, "the binding");
        // Its reply, or its failure, is only logged.
        waitUntil(
            t, [&] { return log.contains("绑定推荐人: "); }, "the binding's reply");
        EXPECT_EQ(log.contains("绑定推荐人: 网络异常"), bad.kind == Kind::transport);
        EXPECT_TRUE(single().isReg);
        EXPECT_EQ(config().accessToken(), token);
        const auto sent = t.standin.requestsTo(bindingPath);
        EXPECT_EQ(sent.size(), bindings + 1);
        if (!sent.empty()) {
          EXPECT_EQ(sent.back().param("accessToken"), token);
        }
        EXPECT_EQ(ScreenRepliesTest::shownAlertMessage(), "");
        return std::nullopt;
      }};
}

// --- the conversion of a temporary user ---

// The conversion screen on top of the personal tab's stack, if it is there.
std::shared_ptr<ZhuanZhengYeMianViewController> shownConversion() {
  auto tab = single().personalVC;
  auto nav = tab ? tab->navigationController() : nullptr;
  return nav ? std::dynamic_pointer_cast<ZhuanZhengYeMianViewController>(nav->topViewController()) : nullptr;
}

void openTheFilledConversion(ScreenRepliesTest& t) {
  openTheTemporaryUserSetUp(t);
  t.drive("tap 进 入");
  waitUntil(
      t, [&] { return t.root() == single().mainTabBar; }, "the tab bar");
  t.settleSignIn();
  ASSERT_TRUE(loginViewController::isTemporaryUser(single().userInfo()));
  t.drive("tab 4");
  t.drive("pan #personalTable 0 -150");
  t.drive("tap #zhuanzheng");
  t.advance(0.5);
  t.drive("expect 转正");
  t.drive("type #phoneField 13977770001");
  t.drive("type #authCodeField 515151");
  t.drive("type #passwordField conv123");
  t.drive("type #repasswordField conv123");
}

ScreenCaller conversion() {
  return {
      openTheFilledConversion,
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        auto screen = shownConversion();
        EXPECT_TRUE(screen) << "the conversion is no longer shown";
        if (!screen) return std::nullopt;
        const std::string userName = config().userName();
        acceptTheNextCode(t);
        tap(t, "#submitCheck");
        waitUntil(
            t,
            [&] {
              return !screen->isRunning(AuthCodeViewController::kCheckTag) &&
                     !screen->isRunning(ZhuanZhengYeMianViewController::kConversionTag);
            },
            "the conversion request");
        // Nothing is saved before a converted reply: still the temporary user on the form.
        EXPECT_EQ(shownConversion(), screen);
        EXPECT_TRUE(loginViewController::isTemporaryUser(single().userInfo()));
        EXPECT_EQ(config().userName(), userName);
        EXPECT_EQ(screen->passwordField->text(), "conv123");
        std::string shown;
        if (bad.kind == Kind::transport) {
          shown = screen->hud ? screen->hud->labelText() : "";
          EXPECT_EQ(shown, kNetworkTrouble);
        } else {
          shown = ScreenRepliesTest::shownAlertMessage();
          EXPECT_EQ(shown, ReplyText::kBusy);
        }
        t.advance(1.1);
        EXPECT_FALSE(screen->hud && screen->hud->isShowing()) << "the form stays covered";
        return shown;
      }};
}

}  // namespace

const ScreenCallers& signInScreenCallers() {
  static const ScreenCallers callers = {
      {"oauth2_access_token", passwordSignInToken()},
      {"user_getinfo", passwordSignInUserFetch()},
      {"oauth2_authtmpuser", temporaryUserStart()},
      {"oauth2_authtmpuser_screen", temporaryUserCreation()},
      {"oauth2_authuser", registrationForm()},
      {"oauth2_authuser_registration", overlayRegistration()},
      {"user_bindmyvisitid", overlayRegistrationsInviterBinding()},
      {"oauth2_updateuser", conversion()},
  };
  return callers;
}

}  // namespace zorbe::test
