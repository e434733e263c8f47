// The account forms' roads to their endpoints, driven as a pupil drives them: the verification-code
// step of the registration and recovery screens, the new password of the recovery, the password
// change of the personal tab and the profile screen's changes.
#include <memory>
#include <string>

#include "accounts/AuthCodeViewController.h"
#include "accounts/ChangePasswordViewController.h"
#include "accounts/GradeViewController.h"
#include "accounts/NameAndEmailViewController.h"
#include "accounts/PersonInfoViewController.h"
#include "accounts/ReplyText.h"
#include "accounts/SetUserPWDController.h"
#include "accounts/findPWDAuthMobileController.h"
#include "accounts/loginViewController.h"
#include "accounts/userMoblieAuthController.h"
#include "app/DirectionNavigationController.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/store/SecureStore.h"
#include "platform/ui/NavigationController.h"
#include "standin/StandinAccounts.h"
#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

namespace {

using platform::NavigationController;
using platform::ViewController;

constexpr const char* kNetworkFailure = "网络异常,请检查网络";
constexpr const char* kRecoveredAccount = "13933334444";
constexpr const char* kRecoveryCode = "864200";

NavigationController* loginNav() { return Single::sharedSingle().loginNav.get(); }

NavigationController* personalNav() {
  auto tab = Single::sharedSingle().personalVC;
  return tab ? tab->navigationController() : nullptr;
}

template <class Screen>
std::shared_ptr<Screen> topOf(NavigationController* nav) {
  return nav ? std::dynamic_pointer_cast<Screen>(nav->topViewController()) : nullptr;
}

// The text of a screen's own overlay while it shows.
std::string overlayOf(const std::shared_ptr<platform::ProgressHUD>& hud) {
  return hud && hud->isShowing() ? hud->labelText() : std::string();
}

// What a screen shows for a failure: the network text on an overlay for a transport failure, the
// general refusal in an alert for any other bad reply (none of them carries a "msg" to show).
std::optional<std::string> expectShownFailure(const BadReply& bad, const std::string& overlay) {
  if (bad.kind == Kind::transport) {
    EXPECT_EQ(overlay, kNetworkFailure);
    EXPECT_EQ(ScreenRepliesTest::shownAlertMessage(), "");
    return overlay;
  }
  const std::string alert = ScreenRepliesTest::shownAlertMessage();
  EXPECT_EQ(alert, ReplyText::kBusy);
  return alert;
}

bool checkUsable(const AuthCodeViewController& screen) {
  return screen.submitCheck->alpha() == 1 && screen.submitCheck->isUserInteractionEnabled();
}

// --- the code step ---

// The login form: the first-run overlay, shown each time the login screen comes into view, is
// closed with its sign-in button.
void toTheLoginForm(ScreenRepliesTest& t) {
  if (!t.driver.find("qidong_but1_hover")) return;
  t.drive("tap qidong_but1_hover");
  t.advance(1);
  EXPECT_FALSE(t.driver.find("qidong_but1_hover")) << "the first-run overlay stays";
}

void launchToTheLoginScreen(ScreenRepliesTest& t) {
  t.skipGuide();
  t.launch();
  toTheLoginForm(t);
}

// Opens a code step from the login screen with `button` and types the address.
template <class Screen>
std::shared_ptr<Screen> openCodeStep(ScreenRepliesTest& t, const char* button, const std::string& address) {
  toTheLoginForm(t);
  t.drive(std::string("tap ") + button);
  t.runPending();
  auto screen = topOf<Screen>(loginNav());
  EXPECT_TRUE(screen) << button;
  if (screen) t.drive("type #phoneField " + address);
  return screen;
}

// A send with the bad reply on one screen of the code step: the screen's text, the check button
// as the failed send leaves it, no countdown, and the send button ready for another try.
template <class Screen>
std::optional<std::string> failedSend(ScreenRepliesTest& t, const char* button,
                                      const ServiceEndpoint& endpoint, const std::string& address,
                                      const BadReply& bad) {
  auto screen = openCodeStep<Screen>(t, button, address);
  if (!screen) return std::nullopt;
  t.drive("tap 获取验证码");
  EXPECT_TRUE(t.waitFor([&] { return !screen->isRunning(AuthCodeViewController::kSendTag); }));
  t.runPending();
  const auto shown = expectShownFailure(bad, overlayOf(screen->hud));
  EXPECT_FALSE(screen->isCountingDown());
  EXPECT_TRUE(screen->sendMoble->isEnabled());
  // The check starts dimmed; a transport failure leaves it so and a refusal dims it.
  EXPECT_FALSE(checkUsable(*screen));
  t.dismissPopups();
  t.advance(1.5);  // the network text goes by itself
  EXPECT_EQ(overlayOf(screen->hud), "");
  // The send button takes the next tap: the stand-in's own answer comes back.
  const auto sent = t.standin.requestsTo(endpoint.path).size();
  t.drive("tap 获取验证码");
  EXPECT_TRUE(t.waitFor([&] { return !screen->isRunning(AuthCodeViewController::kSendTag); }));
  EXPECT_EQ(t.standin.requestsTo(endpoint.path).size(), sent + 1) << "the send button takes no more taps";
  EXPECT_NE(ScreenRepliesTest::shownAlertMessage(), "");
  t.dismissPopups();
  EXPECT_EQ(topOf<Screen>(loginNav()), screen);
  t.drive("back");
  t.advance(1);
  EXPECT_TRUE(topOf<loginViewController>(loginNav())) << "back did not reach the login screen";
  return shown;
}

// Both screens told apart by their send replies: the registration's common form and the recovery's.
std::optional<std::string> failedSendOnBothScreens(ScreenRepliesTest& t, const ServiceEndpoint& endpoint,
                                                   const std::string& address, const BadReply& bad) {
  const auto registration = failedSend<userMoblieAuthController>(t, "在线注册", endpoint, address, bad);
  t.dismissPopups();
  t.standin.script(endpoint.path, bad.make(endpoint));
  const auto recovery = failedSend<findPWDAuthMobileController>(t, "忘记密码？", endpoint, address, bad);
  EXPECT_EQ(registration, recovery);
  return recovery;
}

ScreenCaller sendCaller(const std::string& address) {
  return {[](ScreenRepliesTest& t) { launchToTheLoginScreen(t); },
          [address](ScreenRepliesTest& t, const ServiceEndpoint& endpoint, const BadReply& bad) {
            return failedSendOnBothScreens(t, endpoint, address, bad);
          }};
}

// The recovery's code step with a code sent by the stand-in: the check button usable, the code typed.
std::shared_ptr<findPWDAuthMobileController> recoveryWithCode(ScreenRepliesTest& t) {
  t.addAccount(kRecoveredAccount, "oldpass1");
  t.standin.server().store().execute("INSERT INTO next_codes (code) VALUES (?)", {kRecoveryCode});
  auto screen = openCodeStep<findPWDAuthMobileController>(t, "忘记密码？", kRecoveredAccount);
  if (!screen) return nullptr;
  t.drive("tap 获取验证码");
  EXPECT_TRUE(t.waitFor([&] { return !screen->isRunning(AuthCodeViewController::kSendTag); }));
  EXPECT_EQ(ScreenRepliesTest::shownAlertMessage(), "验证码已发送");
  t.dismissPopups();
  t.drive(std::string("type #authCodeField ") + kRecoveryCode);
  EXPECT_TRUE(checkUsable(*screen));
  return screen;
}

ScreenCaller checkCaller() {
  return {
      [](ScreenRepliesTest& t) {
        launchToTheLoginScreen(t);
        ASSERT_TRUE(recoveryWithCode(t));
      },
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        auto screen = topOf<findPWDAuthMobileController>(loginNav());
        EXPECT_TRUE(screen) << "the recovery's code step is gone";
        if (!screen) return std::nullopt;
        t.drive("tap 提交验证");
        EXPECT_TRUE(t.waitFor([&] { return !screen->isRunning(AuthCodeViewController::kCheckTag); }));
        t.runPending();
        const auto shown = expectShownFailure(bad, overlayOf(screen->hud));
        // The code is not taken: the step stays as typed, a new code can be asked for, the
        // check can be sent again.
        EXPECT_EQ(topOf<findPWDAuthMobileController>(loginNav()), screen);
        EXPECT_FALSE(screen->isCountingDown());
        EXPECT_EQ(screen->sendMoble->titleForState(platform::ControlStateNormal), "重新发送");
        EXPECT_TRUE(screen->sendMoble->isEnabled());
        EXPECT_TRUE(checkUsable(*screen));
        EXPECT_EQ(screen->authCodeField->text(), kRecoveryCode);
        t.dismissPopups();
        t.advance(1.5);
        return shown;
      }};
}

// --- the new password of the recovery ---

std::string savedPassword() { return platform::SecureStore::shared().item("Password").value_or(""); }

ScreenCaller resetCaller() {
  return {
      [](ScreenRepliesTest& t) {
        launchToTheLoginScreen(t);
        auto step = recoveryWithCode(t);
        ASSERT_TRUE(step);
        t.drive("tap 提交验证");
        ASSERT_TRUE(t.waitFor([] { return topOf<SetUserPWDController>(loginNav()) != nullptr; }));
        t.runPending();
        t.drive("type #passWord new123");
        t.drive("type #repeatPassWord new123");
      },
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        auto screen = topOf<SetUserPWDController>(loginNav());
        EXPECT_TRUE(screen) << "the new-password screen is gone";
        if (!screen) return std::nullopt;
        auto config = Single::sharedSingle().systemConfig();
        const std::string password = config->password(), saved = savedPassword();
        t.drive("tap 提交");
        EXPECT_TRUE(t.waitFor([&] { return !screen->isSubmitting(); }));
        t.runPending();
        const auto shown = expectShownFailure(bad, ScreenRepliesTest::overlayText());
        EXPECT_EQ(topOf<SetUserPWDController>(loginNav()), screen) << "the reset screen closed";
        EXPECT_EQ(config->password(), password);
        EXPECT_EQ(savedPassword(), saved);
        t.dismissPopups();
        return shown;
      }};
}

// --- the signed-in pupil's screens ---

void signInAndOpenTheTab(ScreenRepliesTest& t) {
  t.signInDemoPupil();
  ASSERT_TRUE(Single::sharedSingle().userInfo());
  t.drive("tab 4");
}

ScreenCaller changePasswordCaller() {
  return {
      [](ScreenRepliesTest& t) {
        signInAndOpenTheTab(t);
        ASSERT_EQ(savedPassword(), standin::StandinAccounts::kDemoPassword);
        t.drive("tap 修改密码");
        t.runPending();
        ASSERT_TRUE(topOf<ChangePasswordViewController>(personalNav()));
        t.drive(std::string("type #firstField ") + standin::StandinAccounts::kDemoPassword);
        t.drive("type #secondField newpass9");
        t.drive("type #thirdField newpass9");
      },
      [](ScreenRepliesTest& t, const ServiceEndpoint&, const BadReply& bad) -> std::optional<std::string> {
        auto screen = topOf<ChangePasswordViewController>(personalNav());
        EXPECT_TRUE(screen) << "the password screen is gone";
        if (!screen) return std::nullopt;
        t.drive("tap 保  存");
        EXPECT_TRUE(t.waitFor([&] { return !screen->isChanging(); }));
        t.runPending();
        const auto shown = expectShownFailure(bad, ScreenRepliesTest::overlayText());
        EXPECT_EQ(topOf<ChangePasswordViewController>(personalNav()), screen) << "the screen closed";
        auto config = Single::sharedSingle().systemConfig();
        EXPECT_EQ(config ? config->password() : "", standin::StandinAccounts::kDemoPassword);
        EXPECT_EQ(savedPassword(), standin::StandinAccounts::kDemoPassword) << "a new password was saved";
        t.dismissPopups();
        return shown;
      }};
}

// --- the profile screen ---

std::shared_ptr<User> currentUser() { return Single::sharedSingle().userInfo(); }

nlohmann::ordered_json lastBody(ScreenRepliesTest& t, const ServiceEndpoint& endpoint) {
  auto sent = t.standin.requestsTo(endpoint.path);
  return sent.empty() ? nlohmann::ordered_json() : ServiceRequest::parseReply(sent.back().body);
}

// Runs the loop until the profile screen has heard every change's reply.
void waitForProfileReplies(ScreenRepliesTest& t, const PersonInfoViewController& screen) {
  EXPECT_TRUE(t.waitFor([&] { return screen.changesUnderWay() == 0; }));
  t.runPending();
}

// The failure of one profile change: the screen's text, and the overlay that goes.
std::optional<std::string> profileFailure(ScreenRepliesTest& t, PersonInfoViewController& screen,
                                          const BadReply& bad) {
  waitForProfileReplies(t, screen);
  // The driver's taps move the clock through the screens' transitions, so a quick failure's overlay
  // (one second of text) may have gone before this look: the text it showed stays on it. Each change
  // makes its own overlay, so the text is this change's.
  const auto shown = expectShownFailure(bad, screen.hud ? screen.hud->labelText() : std::string());
  t.dismissPopups();
  t.advance(1.5);
  EXPECT_EQ(overlayOf(screen.hud), "") << "the overlay stays over the screen";
  return shown;
}

ScreenCaller profileCaller() {
  return {[](ScreenRepliesTest& t) {
            signInAndOpenTheTab(t);
            t.drive("tap " + currentUser()->realName);
            t.runPending();
            ASSERT_TRUE(topOf<PersonInfoViewController>(personalNav()));
          },
          [](ScreenRepliesTest& t, const ServiceEndpoint& endpoint,
             const BadReply& bad) -> std::optional<std::string> {
            auto screen = topOf<PersonInfoViewController>(personalNav());
            EXPECT_TRUE(screen) << "the profile screen is gone";
            if (!screen) return std::nullopt;
            const User before = *currentUser();
            // The name, shown at once: put back when the service does not take it.
            t.drive("tap 姓名");
            t.runPending();
            EXPECT_TRUE(topOf<NameAndEmailViewController>(personalNav()));
            t.drive("type #firstField 改");
            t.drive("tap 完成");
            t.runPending();
            EXPECT_EQ(topOf<PersonInfoViewController>(personalNav()), screen);
            const auto shown = profileFailure(t, *screen, bad);
            EXPECT_EQ(lastBody(t, endpoint)["RealName"], before.realName + "改");
            EXPECT_EQ(currentUser()->realName, before.realName);
            auto stored = User::GetUserInfoFromSQL(before.username);
            EXPECT_EQ(stored ? stored->realName : "", before.realName);
            EXPECT_TRUE(t.driver.screenContains(before.realName));
            EXPECT_FALSE(t.driver.screenContains(before.realName + "改"));
            // The school system, applied only once taken.
            t.standin.script(endpoint.path, bad.make(endpoint));
            t.drive("tap 学制");
            t.drive(before.gradeType == "1" ? "tap 6-3学制" : "tap 5-4学制");
            EXPECT_EQ(profileFailure(t, *screen, bad), shown);
            EXPECT_EQ(lastBody(t, endpoint)["GradeType"], before.gradeType == "1" ? "0" : "1");
            EXPECT_EQ(currentUser()->gradeType, before.gradeType);
            EXPECT_EQ(currentUser()->gradeName, before.gradeName);
            // The grade, applied only once taken, and no silent sign-in after a refused one.
            const auto signIns = t.standin.requestsTo("/oauth2/access_token").size();
            t.standin.script(endpoint.path, bad.make(endpoint));
            t.drive("tap 年级");
            t.runPending();
            EXPECT_TRUE(topOf<GradeViewController>(personalNav()));
            const bool senior = before.gradeName == "高中一年级";
            t.drive(senior ? "tap 初中一年级" : "tap 高中一年级");
            t.advance(1);
            EXPECT_EQ(topOf<PersonInfoViewController>(personalNav()), screen);
            EXPECT_EQ(profileFailure(t, *screen, bad), shown);
            EXPECT_EQ(lastBody(t, endpoint)["GradeID"], senior ? 7 : 11);
            EXPECT_EQ(currentUser()->gradeID, before.gradeID);
            t.advance(PersonInfoViewController::kReloginDelay + 1);
            t.settleSignIn();
            EXPECT_EQ(t.standin.requestsTo("/oauth2/access_token").size(), signIns)
                << "a sign-in after a refusal";
            // The stream, shown at once: put back when the service does not take it.
            t.standin.script(endpoint.path, bad.make(endpoint));
            const bool arts = before.wenLiType == "1";
            t.drive("tap 文理科");
            t.drive(arts ? "tap 理科" : "tap 文科");
            EXPECT_EQ(profileFailure(t, *screen, bad), shown);
            EXPECT_EQ(lastBody(t, endpoint)["WenLiType"], arts ? "2" : "1");
            EXPECT_EQ(currentUser()->wenLiType, before.wenLiType);
            return shown;
          }};
}

}  // namespace

const ScreenCallers& accountFormScreenCallers() {
  static const ScreenCallers callers = {
      {"oauth2_checkmobile", sendCaller("13912345678")},
      {"oauth2_sendvalidatecode", sendCaller("pupil@school.cn")},
      {"oauth2_checkcode", checkCaller()},
      {"oauth2_forgetpwd", resetCaller()},
      {"oauth2_changepassword", changePasswordCaller()},
      {"user_updatestudent", profileCaller()},
  };
  return callers;
}

}  // namespace zorbe::test
