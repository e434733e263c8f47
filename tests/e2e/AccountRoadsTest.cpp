#include <gtest/gtest.h>

#include "accounts/ChangePasswordViewController.h"
#include "accounts/NewRegisterViewController.h"
#include "accounts/SetUserPWDController.h"
#include "accounts/UpdateDataViewController.h"
#include "accounts/findPWDAuthMobileController.h"
#include "accounts/loginViewController.h"
#include "accounts/userMoblieAuthController.h"
#include "accounts/userRegisterController.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ButtonPopup.h"
#include "standin/StandinServer.h"
#include "tests/support/AppTest.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using platform::ButtonPopup;
using standin::StandinScript;

// Takes the first alert among the popups shown and passes over other kinds; null when there is
// none.
std::shared_ptr<platform::AlertView> shownAlert() {
  for (auto& popup : ButtonPopup::shownPopups()) {
    if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup)) return alert;
  }
  return nullptr;
}

// Empty when no alert is up, so comparing with "" checks that nothing was shown.
std::string alertMessage() {
  auto alert = shownAlert();
  return alert ? alert->message : std::string();
}

// The registration, recovery and password roads of the whole application against the stand-in.
class AccountRoadsTest : public test::AppTest {
 protected:
  void SetUp() override {
    skipGuide();
    launch();
    // Both pointers refer to objects shared by the whole application, so they are fetched only
    // after launch().
    nav = Single::sharedSingle().loginNav;
    login = loginViewController::shared();
  }
  void fixNextCode(const std::string& code) {
    standin.server().store().execute("INSERT INTO next_codes (code) VALUES (?)", {code});
  }
  // Runs pending work first so that a push or pop just requested has taken effect. The result is
  // null when the top screen is of another type, so callers check it before use.
  template <class Screen>
  std::shared_ptr<Screen> top() {
    runPending();
    return std::dynamic_pointer_cast<Screen>(nav->topViewController());
  }
  // The code step of a screen: a code sent to `address`, typed and accepted.
  void proveAddress(AuthCodeViewController& screen, const std::string& address, const std::string& code) {
    fixNextCode(code);
    screen.phoneField->setText(address);
    screen.sendMobleClick();
    ASSERT_TRUE(waitFor([&] { return !screen.isRunning(AuthCodeViewController::kSendTag); }));
    // Clears any notice left by the sending, so that a later alertMessage() reads the alert of its
    // own step.
    ButtonPopup::dismissAllForTesting();
    screen.authCodeField->setText(code);
    screen.sbumitCheckClick();
    // A failed ASSERT leaves only this helper, not the calling test, so callers still have to
    // check the screen they expect next.
    ASSERT_TRUE(waitFor([&] { return !screen.isRunning(AuthCodeViewController::kCheckTag); }));
  }
  std::optional<standin::StandinStore::Row> account(const std::string& name) {
    auto rows = standin.server().store().query("SELECT * FROM accounts WHERE username = ?", {name});
    if (rows.empty()) return std::nullopt;
    return rows.front();
  }
  // A column that is absent and one that holds NULL both read as empty text.
  static std::string column(const standin::StandinStore::Row& row, const char* name) {
    auto it = row.find(name);
    return it != row.end() && it->second ? *it->second : std::string();
  }
  // Builds the form directly with a name and code, skipping the code step, and pushes it. It comes
  // back complete with password, grade 7 and region but not yet submitted, so a test can spoil one
  // field or script the reply first.
  std::shared_ptr<userRegisterController> filledForm(const std::string& name, const std::string& code) {
    auto form = std::make_shared<userRegisterController>();
    form->userMobile = name;
    form->checkCode = code;
    nav->pushViewController(form, false);
    runPending();
    form->_passWord->setText("abc123");
    form->_repeatPassWord->setText("abc123");
    form->gradeChosen("初中一年级,7");
    form->region->didSelectRow(2, 0);
    form->region->confirm();
    form->selectOK();
    return form;
  }
  std::shared_ptr<SystemConfig> config() { return Single::sharedSingle().systemConfig(); }

  std::shared_ptr<DirectionNavigationController> nav;
  std::shared_ptr<loginViewController> login;
};

TEST_F(AccountRoadsTest, OnlineRegistrationEntersTheTabBarOnceTheUserRecordIsStored) {
  login->regester();
  auto step = top<userMoblieAuthController>();
  ASSERT_TRUE(step);
  proveAddress(*step, "13911112222", "135791");
  auto form = top<userRegisterController>();
  ASSERT_TRUE(form);
  form->_passWord->setText("abc123");
  form->_repeatPassWord->setText("abc123");
  // Nothing but the passwords is filled in yet. The form asks for the grade first and, once that
  // is given, for the city, so the two alerts have to be provoked in this order.
  form->submitRegister();
  EXPECT_EQ(alertMessage(), "请选择所在年级");
  ButtonPopup::dismissAllForTesting();
  form->gradeChosen("初中二年级,8");
  form->submitRegister();
  EXPECT_EQ(alertMessage(), "请选择所在城市");
  ButtonPopup::dismissAllForTesting();
  // Row 2 of column 0 is the choice that reaches the service as province "3" and city "27",
  // checked below on the stored account.
  form->region->didSelectRow(2, 0);
  form->region->confirm();
  form->selectOK();
  form->submitRegister();
  ASSERT_TRUE(waitFor([] { return alertMessage() == "恭喜您注册成功"; }));
  EXPECT_EQ(root(), nav);  // not before the record exists
  auto body = standin.requestsTo("/oauth2/authuser").at(0).toJson();
  // The tap on the success alert leads on to the tab bar; until then the registration navigation
  // stays the root.
  shownAlert()->clickButtonFromUser(0);
  ASSERT_TRUE(waitFor([&] { return root() == Single::sharedSingle().mainTabBar; }));
  settleSignIn();
  auto stored = account("13911112222");
  ASSERT_TRUE(stored);
  EXPECT_EQ(column(*stored, "grade_id"), "8");
  EXPECT_EQ(column(*stored, "province"), "3");
  EXPECT_EQ(column(*stored, "city"), "27");
  // The configuration holds the name and password typed at registration, although the test never
  // signs in by hand.
  EXPECT_EQ(config()->userName(), "13911112222");
  EXPECT_EQ(config()->password(), "abc123");
  auto user = User::GetUserInfoFromSQL("13911112222");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->gradeID, "8");
}

TEST_F(AccountRoadsTest, TheRegistrationBodySendsTheChoicesAsDecimalText) {
  auto form = filledForm("13911113333", "111111");
  // Five digits are no mobile number, so the form answers with an alert about the referrer.
  form->_inviteidField->setText("12345");
  form->submitRegister();
  EXPECT_EQ(alertMessage(), "请正确输入推荐人的手机号");
  ButtonPopup::dismissAllForTesting();
  form->_inviteidField->setText("");
  // Builds the request without sending it. The last argument is the referrer: when empty, the key
  // is left out altogether instead of being sent as empty text.
  auto body =
      userRegisterController::registrationRequest("13911113333", "111111", "abc123", "7", "3", "27", "")
          .body();
  EXPECT_EQ(body["gradeid"], "7");
  EXPECT_EQ(body["province"], "3");
  EXPECT_EQ(body["city"], "27");
  EXPECT_FALSE(body.contains("inviteid"));
  EXPECT_EQ(userRegisterController::registrationRequest("a", "1", "p", "7", "3", "27", "13800000000")
                .body()["inviteid"],
            "13800000000");
}

// The overlay's registration goes on a connection of its own; other requests may reuse one.
TEST_F(AccountRoadsTest, TheOverlayRegistrationKeepsNoConnection) {
  const auto registration =
      NewRegisterViewController::registrationRequest("13911113333", "111111", "abc123", "");
  EXPECT_FALSE(registration.persistentConnection());
  // The choice is checked again on the built request, because a setting lost in build() would
  // leave the description right and the connection reused.
  EXPECT_FALSE(registration.build()->shouldAttemptPersistentConnection());
  // The request that follows with a token serves as the contrast: it keeps the reusable
  // connection.
  EXPECT_TRUE(NewRegisterViewController::bindingRequest("10001", "token")
                  .build()
                  ->shouldAttemptPersistentConnection());
}

// Every way the registration can fail leaves nothing saved and the form ready to send again.
TEST_F(AccountRoadsTest, ARefusedOrFailedRegistrationSavesNothing) {
  // A reply to the registration and the alert expected for it. The message "ok" alone is not
  // success: without an accessToken, or with an empty one, the general busy text appears, as it
  // does for a reply that is not JSON or a dropped connection. Only a refusal with its own message
  // is shown word for word.
  struct Case {
    StandinScript reply;
    const char* shown;
  } cases[] = {
      {StandinScript::json({{"msg", "该账号已注册"}}), "该账号已注册"},
      {StandinScript::json({{"msg", "ok"}}), "服务器繁忙,请稍后再试"},
      {StandinScript::json({{"msg", "ok"}, {"accessToken", ""}}), "服务器繁忙,请稍后再试"},
      {StandinScript::text("<html>busy</html>"), "服务器繁忙,请稍后再试"},
      {StandinScript::dropped(), "服务器繁忙,请稍后再试"},
  };
  // Compared with its earlier value rather than with empty text, so the test holds whatever token
  // the launch left behind.
  const std::string tokenBefore = config()->accessToken();
  for (const auto& c : cases) {
    standin.script("/oauth2/authuser", c.reply);
    auto form = filledForm("13911114444", "111111");
    form->submitRegister();
    ASSERT_TRUE(waitFor([&] { return !form->isSubmitting(); }));
    EXPECT_EQ(alertMessage(), c.shown);
    EXPECT_EQ(config()->userName(), "");
    EXPECT_EQ(config()->accessToken(), tokenBefore);
    // The same form has to remain on top, so that the pupil can correct it and submit again.
    EXPECT_EQ(nav->topViewController(), form);
    ButtonPopup::dismissAllForTesting();
    // Returns to the login screen so that the next case's form is not stacked on this one.
    nav->popToRootViewControllerAnimated(false);
  }
  EXPECT_FALSE(account("13911114444"));
}

TEST_F(AccountRoadsTest, ARecoveredPasswordSignsIn) {
  addAccount("13933334444", "oldpass1");
  login->findPWDBtn();
  auto step = top<findPWDAuthMobileController>();
  ASSERT_TRUE(step);
  proveAddress(*step, "13933334444", "864200");
  auto reset = top<SetUserPWDController>();
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->userMobile, "13933334444");
  reset->_passWord->setText("new123");
  // The two entries differ in the last character, which the screen has to notice before the reset
  // can succeed.
  reset->_repeatPassWord->setText("new124");
  reset->submitFindPWD();
  EXPECT_EQ(alertMessage(), "两次密码输入不一致");
  ButtonPopup::dismissAllForTesting();
  reset->_repeatPassWord->setText("new123");
  reset->submitFindPWD();
  ASSERT_TRUE(waitFor([&] { return !reset->isSubmitting(); }));
  EXPECT_EQ(alertMessage(), "重置密码成功");
  // Compares with the shared login screen itself, so a newly made login screen on top would fail.
  EXPECT_EQ(top<loginViewController>(), login);
  ButtonPopup::dismissAllForTesting();
  // Signing in with the new password shows that the service really changed it and did not merely
  // report success.
  login->loginWithUserName("13933334444", "new123");
  ASSERT_TRUE(waitFor([&] { return root() == Single::sharedSingle().mainTabBar; }));
}

TEST_F(AccountRoadsTest, ARefusedResetShowsTheServicesTextAndStays) {
  // Number and code are set by hand, since the reply is scripted and no code has to be proved
  // first.
  auto reset = std::make_shared<SetUserPWDController>();
  reset->userMobile = "13933335555";
  reset->checkCode = "123456";
  nav->pushViewController(reset, false);
  runPending();
  // Both replies carry result 0. The service's message is shown when there is one; without it the
  // general busy text takes its place.
  for (const auto& [reply, shown] :
       {std::pair{StandinScript::json({{"result", 0}, {"msg", "验证码错误"}}), "验证码错误"},
        std::pair{StandinScript::json({{"result", 0}}), "服务器繁忙,请稍后再试"}}) {
    standin.script("/oauth2/forgetpwd", reply);
    reset->_passWord->setText("abc123");
    reset->_repeatPassWord->setText("abc123");
    reset->submitFindPWD();
    ASSERT_TRUE(waitFor([&] { return !reset->isSubmitting(); }));
    EXPECT_EQ(alertMessage(), shown);
    EXPECT_EQ(nav->topViewController(), reset);
    ButtonPopup::dismissAllForTesting();
  }
}

TEST_F(AccountRoadsTest, OverlayRegistrationCompletesTheProfileAndEntersTheTabBar) {
  login->immediateRegister();
  auto screen = top<NewRegisterViewController>();
  ASSERT_TRUE(screen);
  // The passwords go in before the code step because on this screen an accepted code starts the
  // registration itself; no separate submit follows.
  screen->passwordField->setText("abc123");
  screen->repasswordField->setText("abc123");
  proveAddress(*screen, "13955556666", "975310");
  ASSERT_TRUE(waitFor([&] { return top<UpdateDataViewController>() != nullptr; }));
  settleSignIn();
  EXPECT_TRUE(Single::sharedSingle().isReg);
  auto body = ServiceRequest::parseReply(standin.requestsTo("/oauth2/authuser").at(0).body);
  // The overlay asks for neither region nor grade, so the request carries fixed values. Grade "1"
  // is replaced by "12" in the completion below, which shows that the later choice wins.
  EXPECT_EQ(body["province"], "3");
  EXPECT_EQ(body["city"], "27");
  EXPECT_EQ(body["gradeid"], "1");
  auto completion = top<UpdateDataViewController>();
  completion->updateData();
  EXPECT_EQ(alertMessage(), "请选择您的地区");
  ButtonPopup::dismissAllForTesting();
  completion->region->didSelectRow(2, 0);
  completion->region->confirm();
  completion->changeUserCity();
  completion->changeGrade(Grade("12", "高中二年级", ""));
  completion->changeWenLiType("2");
  completion->updateData();
  ASSERT_TRUE(waitFor([&] { return root() == Single::sharedSingle().mainTabBar; }));
  // The flag stays set from the registration until the completion has gone through.
  EXPECT_FALSE(Single::sharedSingle().isReg);
  auto stored = account("13955556666");
  ASSERT_TRUE(stored);
  EXPECT_EQ(column(*stored, "grade_id"), "12");
  EXPECT_EQ(column(*stored, "wenli_type"), "2");
  auto user = User::GetUserInfoFromSQL("13955556666");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->gradeID, "12");
  EXPECT_EQ(user->wenLiType, "2");
  // One full completion sends four updates, so the attempt stopped earlier for want of a region
  // has sent none.
  EXPECT_EQ(standin.requestsTo("/user/updatestudent").size(), 4u);
}

TEST_F(AccountRoadsTest, AFailedFetchAfterTheOverlayRegistrationFreesTheForm) {
  login->immediateRegister();
  auto screen = top<NewRegisterViewController>();
  ASSERT_TRUE(screen);
  screen->passwordField->setText("abc123");
  screen->repasswordField->setText("abc123");
  // Has to be scripted before the code is proved, since the registration and the fetch after it
  // follow from that without another call.
  standin.script("/user/getinfo", StandinScript::dropped());
  proveAddress(*screen, "13955558888", "975312");
  ASSERT_TRUE(waitFor([&] { return !screen->isRunning(NewRegisterViewController::kRegisterTag); }));
  settleSignIn();
  runPending();
  EXPECT_EQ(top<NewRegisterViewController>(), screen);  // no completion pushed
  ASSERT_TRUE(screen->hud);
  EXPECT_FALSE(screen->hud->isShowing());  // the form is usable again
  // The profile is still incomplete, so the registration flag has to survive the failed fetch.
  EXPECT_TRUE(Single::sharedSingle().isReg);
}

TEST_F(AccountRoadsTest, ARefusedCompletionStepLeavesThePupilToStartAgain) {
  login->immediateRegister();
  auto screen = top<NewRegisterViewController>();
  ASSERT_TRUE(screen);
  screen->passwordField->setText("abc123");
  screen->repasswordField->setText("abc123");
  proveAddress(*screen, "13955557777", "975311");
  ASSERT_TRUE(waitFor([&] { return top<UpdateDataViewController>() != nullptr; }));
  settleSignIn();
  auto completion = top<UpdateDataViewController>();
  completion->region->didSelectRow(2, 0);
  completion->region->confirm();
  completion->changeUserCity();
  completion->changeGrade(Grade("7", "初中一年级", ""));
  // Scripted just before the completion starts, so the refusal meets its first update.
  standin.script("/user/updatestudent", StandinScript::json({{"msg", "年级无效"}}));
  completion->updateData();
  // Step 0 means that no update is under way, which is also the state from which the chain can be
  // started again.
  ASSERT_TRUE(waitFor([&] { return completion->stepUnderWay() == 0; }));
  EXPECT_EQ(alertMessage(), "年级无效");
  EXPECT_TRUE(Single::sharedSingle().isReg);
  EXPECT_EQ(top<UpdateDataViewController>(), completion);
  EXPECT_FALSE(completion->hud && completion->hud->isShowing());
  ButtonPopup::dismissAllForTesting();
  completion->updateData();  // the whole chain again
  ASSERT_TRUE(waitFor([&] { return root() == Single::sharedSingle().mainTabBar; }));
  // The refused update plus the four of the complete second run: 1 + 4 = 5. The retry starts at
  // the first step and does not resume where it stopped.
  EXPECT_EQ(standin.requestsTo("/user/updatestudent").size(), 5u);
}

TEST_F(AccountRoadsTest, AChangedPasswordIsSavedByTheRequestEvenAfterTheScreenHasGone) {
  addAccount("13966667777", "oldpass1");
  login->loginWithUserName("13966667777", "oldpass1");
  ASSERT_TRUE(waitFor([&] { return root() == Single::sharedSingle().mainTabBar; }));
  settleSignIn();
  auto tabNav = Single::sharedSingle().personalVC->navigationController();
  ASSERT_TRUE(tabNav);
  // The old password typed, whether the screen is left right after sending, and the saved password
  // and alert expected in the end. The cases build on each other and cannot be reordered: oldpass1
  // survives the refusal, then becomes newpass2, then newpass3.
  struct Case {
    const char* old;
    bool leaveAtOnce;
    const char* saved;
    const char* shown;
  } cases[] = {
      {"wrong1", false, "oldpass1", "原密码错误"},
      {"oldpass1", false, "newpass2", "密码修改成功"},
      {"newpass2", true, "newpass3", ""},
  };
  // The new password typed in the case of the same index. The first newpass2 is refused because
  // the old password is wrong, so it must not be saved.
  const char* next[] = {"newpass2", "newpass2", "newpass3"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    auto screen = std::make_shared<ChangePasswordViewController>();
    tabNav->pushViewController(screen, false);
    screen->view();  // the tab need not be the one shown
    runPending();
    screen->firstField->setText(c.old);
    screen->secondField->setText(next[i]);
    screen->thirdField->setText(next[i]);
    screen->changePassworld();
    // Watches the screen without keeping it alive, so that its release can be checked after the
    // last owning pointer is gone.
    std::weak_ptr<ChangePasswordViewController> weak = screen;
    if (c.leaveAtOnce) {
      screen->backVC();
      screen.reset();
    }
    if (c.leaveAtOnce) {
      // Nothing may hold the screen once it is left, not even the running request, so the saving
      // below cannot depend on it.
      EXPECT_TRUE(weak.expired());
      // With no screen left to ask, the saved password is the only sign that the reply has been
      // handled.
      ASSERT_TRUE(waitFor([&] { return config()->password() == c.saved; }));
    } else {
      ASSERT_TRUE(waitFor([&] { return !weak.lock()->isChanging(); }));
    }
    runPending();
    EXPECT_EQ(config()->password(), c.saved) << i;
    // For the screen already left the expected text is empty: the change is saved without an
    // alert.
    EXPECT_EQ(alertMessage(), c.shown) << i;
    ButtonPopup::dismissAllForTesting();
    tabNav->popToRootViewControllerAnimated(false);
  }
}

}  // namespace
}  // namespace zorbe
