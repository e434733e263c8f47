/*
 * Exercises the step that sends a code to a phone number or e-mail address and checks it, through
 * the common, overlay and recovery screens built on AuthCodeViewController. A test fills the
 * fields, calls the tap handlers directly and runs the main loop until the request of that tag is
 * answered; then it reads the dialog, the check button and the countdown. Time moves only through
 * advance(), so ticks can be counted exactly. Dialogs are dismissed between steps, because
 * alertMessage() reads whichever alert it finds first.
 */
#include <gtest/gtest.h>

#include "accounts/NewRegisterViewController.h"
#include "accounts/SetUserPWDController.h"
#include "accounts/findPWDAuthMobileController.h"
#include "accounts/userMoblieAuthController.h"
#include "accounts/userRegisterController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "standin/StandinServer.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using platform::ButtonPopup;
using standin::StandinScript;

// Returns the text of the first alert among the shown popups, passing over other kinds, and an
// empty string when there is none. An alert left open could hide a later one.
std::string alertMessage() {
  for (auto& popup : ButtonPopup::shownPopups()) {
    if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup)) return alert->message;
  }
  return {};
}

class AuthCodeStepTest : public test::UiTest {
 protected:
  template <class Screen>
  std::shared_ptr<Screen> open() {
    auto screen = std::make_shared<Screen>();
    nav->pushViewController(screen, false);
    runPending();
    return screen;
  }
  // Runs the loop until the screen's request of `tag` has been answered.
  void waitForReply(const AuthCodeViewController& screen, int tag) {
    // A failed ASSERT leaves only this helper; the calling test goes on. The loop runs once more
    // afterwards for work the reply has queued.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !screen.isRunning(tag); }));
    runPending();
  }
  // Both conditions count: a button can be dimmed and still take taps, as the overlay form shows
  // after a refusal.
  bool checkUsable(const AuthCodeViewController& screen) {
    return screen.submitCheck->alpha() == 1 && screen.submitCheck->isUserInteractionEnabled();
  }
  std::string sendTitle(const AuthCodeViewController& screen) {
    return screen.sendMoble->titleForState(platform::ControlStateNormal);
  }
  // A send with a good reply, and the first tick.
  void sendGoodCode(AuthCodeViewController& screen, const std::string& address = "13912345678") {
    screen.phoneField->setText(address);
    screen.sendMobleClick();
    waitForReply(screen, AuthCodeViewController::kSendTag);
    ButtonPopup::dismissAllForTesting();
  }

  DatabaseSandbox database;
  test::StandinFixture standin;
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  // Members are initialised in the order they are declared, and this lambda uses nav, so nav has
  // to stay above it.
  std::shared_ptr<platform::Window> window = [this] {
    auto w = std::make_shared<platform::Window>();
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
};

TEST_F(AuthCodeStepTest, AddressRulesChooseTheRequestOrRefuse) {
  // A phone number needs 11 digits starting with 1, and a leading space is not trimmed away. The
  // last part of an e-mail address may have two letters ("cn") or four ("info"), but not one or
  // five.
  struct Case {
    const char* address;
    const char* path;  // nullptr: refused
  } cases[] = {
      {"13912345678", "/oauth2/checkmobile"},
      {"1391234567", nullptr},
      {"23912345678", nullptr},
      {" 13912345678", nullptr},
      {"pupil@school.cn", "/oauth2/sendvalidatecode"},
      {"pupil@school.info", "/oauth2/sendvalidatecode"},
      {"pupil@school.c", nullptr},
      {"pupil@school.abcde", nullptr},
  };
  for (const auto& c : cases) {
    auto request = AuthCodeViewController::sendRequest(c.address, "0", true);
    ASSERT_EQ(request.has_value(), c.path != nullptr) << c.address;
    if (request) {
      EXPECT_EQ(request->endpoint().path, c.path) << c.address;
    }
  }
  auto screen = open<userMoblieAuthController>();
  for (const auto& [text, alert] : {std::pair{"", "您还没有输入手机号或Email"},
                                    std::pair{"23912345678", "请输入有效的手机号码或Email"}}) {
    screen->phoneField->setText(text);
    screen->sendMobleClick();
    EXPECT_EQ(alertMessage(), alert);
    ButtonPopup::dismissAllForTesting();
  }
  // Both refusals happen on the screen, before anything is sent.
  EXPECT_TRUE(standin.requests().empty());
}

TEST_F(AuthCodeStepTest, RequestBodiesCarryTheMembersTypeAndDisplayName) {
  auto mobile = AuthCodeViewController::sendRequest("13912345678", "1", false)->body();
  EXPECT_EQ(mobile["mobile"], "13912345678");
  EXPECT_EQ(mobile["type"], "1");
  EXPECT_TRUE(mobile.contains("client_id"));
  // With false as the last argument the e-mail body has no displayName; with true it carries
  // "reg".
  auto recovery = AuthCodeViewController::sendRequest("a@b.cn", "1", false)->body();
  EXPECT_EQ(recovery["subject"], "e卓禾注册验证码");
  EXPECT_FALSE(recovery.contains("displayName"));
  EXPECT_EQ(AuthCodeViewController::sendRequest("a@b.cn", "0", true)->body()["displayName"], "reg");
  auto check = AuthCodeViewController::checkRequest("a@b.cn", "123456", "0").body();
  // The check sends the address under "mobile" even when it is an e-mail address.
  EXPECT_EQ(check["mobile"], "a@b.cn");
  EXPECT_EQ(check["code"], "123456");
}

// Each send reply of each form: the dialog, whether the check button is usable (or only dimmed),
// whether the countdown starts.
TEST_F(AuthCodeStepTest, SendRepliesPerForm) {
  enum Form { Common, Overlay, Recovery };
  // On the common form both successful replies start the countdown, but only the first text frees
  // the check button at once. The plain failure text is replaced by a longer one, a reason such as
  // an account already registered is shown as it came, and a missing msg gives the busy text. The
  // recovery form shows its own text on success and frees the button whatever msg says.
  struct Case {
    Form form;
    ordered_json reply;
    const char* dialog;
    bool usable;
    bool takesTaps;
    bool countdown;
  } cases[] = {
      {Common, {{"result", 1}, {"msg", "短信发送成功"}}, "短信发送成功", true, true, true},
      {Common, {{"result", 1}, {"msg", "请注意查收"}}, "请注意查收", false, false, true},
      {Common, {{"result", 0}, {"msg", "发送失败"}}, "验证码发送失败，请稍候再试", false, false, false},
      {Common, {{"result", 0}, {"msg", "该账号已注册"}}, "该账号已注册", false, false, false},
      {Common, {{"result", 0}}, "服务器繁忙,请稍后再试", false, false, false},
      {Overlay, {{"result", 0}, {"msg", "该账号已注册"}}, "该账号已注册", false, true, false},
      {Recovery, {{"result", 1}, {"msg", "请注意查收"}}, "验证码已发送", true, true, true},
      {Recovery, {{"result", 0}, {"msg", "该账号不存在"}}, "该账号不存在", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    standin.script("/oauth2/checkmobile", StandinScript::json(c.reply));
    std::shared_ptr<AuthCodeViewController> screen;
    if (c.form == Common) screen = open<userMoblieAuthController>();
    if (c.form == Overlay) screen = open<NewRegisterViewController>();
    if (c.form == Recovery) screen = open<findPWDAuthMobileController>();
    screen->phoneField->setText("13912345678");
    screen->sendMobleClick();
    waitForReply(*screen, AuthCodeViewController::kSendTag);
    EXPECT_EQ(alertMessage(), c.dialog);
    EXPECT_EQ(checkUsable(*screen), c.usable);
    EXPECT_EQ(screen->submitCheck->isUserInteractionEnabled(), c.takesTaps);
    EXPECT_EQ(screen->isCountingDown(), c.countdown);
    ButtonPopup::dismissAllForTesting();
    // Back to the root screen, so that the next case's form is not stacked on this one.
    nav->popToRootViewControllerAnimated(false);
    runPending();
  }
}

TEST_F(AuthCodeStepTest, CountdownRunsNinetySecondsThenOffersToResend) {
  // This success text leaves the check button locked, so the test can see the end of the countdown
  // free it.
  standin.script("/oauth2/checkmobile", StandinScript::json({{"result", 1}, {"msg", "请注意查收"}}));
  auto screen = open<userMoblieAuthController>();
  sendGoodCode(*screen);
  EXPECT_FALSE(checkUsable(*screen));
  // The first tick shows 90, so after n seconds the title reads 91 - n: 90 after 1 second, 1 after
  // 90 seconds, and the resend title after 91.
  advance(1);
  EXPECT_EQ(sendTitle(*screen), "(90)");
  EXPECT_FALSE(screen->sendMoble->isEnabled());
  advance(89);
  EXPECT_EQ(sendTitle(*screen), "(1)");
  advance(1);
  EXPECT_EQ(sendTitle(*screen), "重新发送");
  EXPECT_TRUE(screen->sendMoble->isEnabled());
  EXPECT_TRUE(checkUsable(*screen));  // the end of the countdown frees the check
  EXPECT_FALSE(screen->isCountingDown());
}

TEST_F(AuthCodeStepTest, ACheckStopsTheCountdownAndACorrectCodeResumesItUnderTheNextStep) {
  // Fixes the code the service will hand out next, so that the test can type it in.
  standin.server().store().execute("INSERT INTO next_codes (code) VALUES ('246810')");
  auto screen = open<userMoblieAuthController>();
  sendGoodCode(*screen);
  // 91 - 31 gives 60.
  advance(31);
  EXPECT_EQ(sendTitle(*screen), "(60)");
  screen->authCodeField->setText("246810");
  screen->sbumitCheckClick();
  // Read before the reply is awaited: the tap itself stops the countdown and frees the send
  // button.
  EXPECT_EQ(sendTitle(*screen), "重新发送");
  EXPECT_TRUE(screen->sendMoble->isEnabled());
  waitForReply(*screen, AuthCodeViewController::kCheckTag);
  auto next = std::dynamic_pointer_cast<userRegisterController>(nav->topViewController());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->userMobile, "13912345678");
  EXPECT_EQ(next->checkCode, "246810");
  advance(1);
  // The countdown goes on from the 60 it was stopped at instead of starting again at 90, even
  // though its screen now lies under the next one.
  EXPECT_EQ(sendTitle(*screen), "(59)");
}

TEST_F(AuthCodeStepTest, AWrongCodeShowsTheServicesTextAndStays) {
  standin.server().store().execute("INSERT INTO next_codes (code) VALUES ('246810')");
  auto screen = open<userMoblieAuthController>();
  sendGoodCode(*screen);
  // Well formed but not the code handed out, so it passes the screen's own checks and the service
  // refuses it.
  screen->authCodeField->setText("135790");
  screen->sbumitCheckClick();
  waitForReply(*screen, AuthCodeViewController::kCheckTag);
  EXPECT_EQ(alertMessage(), "验证码错误");
  EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(AuthCodeStepTest, ChecksRunInTheMembersOrder) {
  // The common form asks for the code before the address; with both empty it complains about the
  // code. The recovery form checks in turn that an address is there, that it is valid, that a code
  // is there and that the code is well formed; 012345, which starts with 0, fails that last check.
  struct Case {
    bool recovery;
    const char* address;
    const char* code;
    const char* alert;
  } cases[] = {
      {false, "", "", "您还没有输入验证码"},
      {false, "", "123456", "您还没有输入手机号码"},
      {true, "", "", "您还没有输入手机号码"},
      {true, "2391234567", "", "请输入有效的手机号码或Email"},
      {true, "13912345678", "", "您还没有输入验证码"},
      {true, "13912345678", "012345", "请输入正确验证码"},
  };
  for (const auto& c : cases) {
    std::shared_ptr<AuthCodeViewController> screen;
    if (c.recovery) {
      screen = open<findPWDAuthMobileController>();
    } else {
      screen = open<userMoblieAuthController>();
    }
    screen->phoneField->setText(c.address);
    screen->authCodeField->setText(c.code);
    screen->sbumitCheckClick();
    EXPECT_EQ(alertMessage(), c.alert) << c.address << "/" << c.code;
    ButtonPopup::dismissAllForTesting();
  }
  EXPECT_TRUE(standin.requestsTo("/oauth2/checkcode").empty());
}

TEST_F(AuthCodeStepTest, ASecondTapWhileTheCodeIsOnItsWaySendsNothing) {
  // The delay of 200 ms keeps the first request open while the second tap arrives.
  standin.script("/oauth2/checkmobile", StandinScript{200, R"({"result":1,"msg":"短信发送成功"})",
                                                      "application/json", std::chrono::milliseconds(200)});
  auto screen = open<userMoblieAuthController>();
  screen->phoneField->setText("13912345678");
  screen->sendMobleClick();
  screen->sendMobleClick();
  waitForReply(*screen, AuthCodeViewController::kSendTag);
  EXPECT_EQ(standin.requestsTo("/oauth2/checkmobile").size(), 1u);
}

TEST_F(AuthCodeStepTest, ATransportFailureShowsTheNetworkTextAndChangesNothingElse) {
  standin.script("/oauth2/checkmobile", StandinScript::json({{"result", 1}, {"msg", "短信发送成功"}}));
  auto screen = open<userMoblieAuthController>();
  // A good send comes first, so that there is a running countdown and a usable button for the
  // failure to leave alone.
  sendGoodCode(*screen);
  advance(5);
  const std::string title = sendTitle(*screen);
  standin.script("/oauth2/checkmobile", StandinScript::dropped());
  // The handler is called directly because the button itself is disabled during the countdown.
  screen->sendMobleClick();
  waitForReply(*screen, AuthCodeViewController::kSendTag);
  ASSERT_TRUE(screen->hud);
  EXPECT_EQ(screen->hud->labelText(), "网络异常,请检查网络");
  EXPECT_TRUE(screen->isCountingDown());
  EXPECT_TRUE(checkUsable(*screen));
  // Long enough for the network text to vanish and for at least one more tick, which takes the
  // title on from (86).
  advance(1.1);
  EXPECT_FALSE(screen->hud->isShowing());
  EXPECT_NE(sendTitle(*screen), title);  // still counting
}

TEST_F(AuthCodeStepTest, TheCountdownGoesWithItsScreen) {
  standin.script("/oauth2/checkmobile", StandinScript::json({{"result", 1}, {"msg", "短信发送成功"}}));
  std::weak_ptr<userMoblieAuthController> weak;
  {
    auto screen = open<userMoblieAuthController>();
    weak = screen;
    sendGoodCode(*screen);
    ASSERT_TRUE(screen->isCountingDown());
    screen->baseClickBti();
    // Leaving the screen has to stop the countdown at once, while the test still holds the screen.
    EXPECT_FALSE(screen->isCountingDown());
  }
  // The test's own pointer is gone by now; a timer or pending block still holding the screen would
  // keep the weak pointer alive.
  advance(1);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace zorbe
