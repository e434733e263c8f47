/*
 * Builds the screen that collects a mobile number and its verification code. Taps reach the
 * handlers through weakly bound callbacks; checkFailure supplies the reason to refuse a
 * submission, and codeAccepted hands both texts to a new userRegisterController. viewDidLoad has
 * to run first, because the other steps read the fields it creates.
 */
#include "accounts/userMoblieAuthController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/userRegisterController.h"
#include "app/PageViewLog.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "获取验证码页面";
}

userMoblieAuthController::userMoblieAuthController()
    : AuthCodeViewController({"0", true, SendReplyForm::Common, false, true}) {}

void userMoblieAuthController::viewDidLoad() {
  // A weak pointer keeps the buttons' stored callbacks from holding the controller alive, and a
  // tap after its end does nothing. shared_from_this requires the controller to be owned by a
  // shared_ptr already.
  std::weak_ptr<userMoblieAuthController> weak =
      std::static_pointer_cast<userMoblieAuthController>(shared_from_this());
  auto call = [weak](void (userMoblieAuthController::*action)()) {
    return [weak, action] {
      if (auto me = weak.lock()) ((*me).*action)();
    };
  };
  View& root = *view();
  root.setBackgroundColor(Color::white());
  const double width = root.bounds().width();
  AccountFormViews::addHeader(root, "注册", call(&userMoblieAuthController::baseClickBti));
  phoneField = AccountFormViews::addBand(root, {0, 72, width, 40}, "username.png",
                                         {"phoneField", "请输入您的手机号码"});
  authCodeField = AccountFormViews::addBand(
      root, {30, 132, width - 60, 40}, "password.png",
      {"authCodeField", "输入您收到的验证码", Font{"Arial", 14, false}, false, KeyboardType::NumberPad});
  // The two buttons have fixed places, 30 to 150 and 170 to 290, which leaves equal margins of 30
  // on a width of 320.
  sendMoble = AccountFormViews::addButton(root, {30, 195, 120, 35}, "获取验证码", "loginbtn.png",
                                          "loginbtn-2.png", Font{"Arial", 14, false}, Color::black(),
                                          call(&userMoblieAuthController::sendMobleClick));
  sendMoble->setIdentifier("sendMoble");
  submitCheck = AccountFormViews::addButton(root, {170, 195, 120, 35}, "提交验证", "loginbtn.png",
                                            "loginbtn-2.png", Font{"Arial", 14, false}, Color::black(),
                                            call(&userMoblieAuthController::sbumitCheckClick));
  submitCheck->setIdentifier("submitCheck");
  setCheckButtonUsable(false);
}

void userMoblieAuthController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void userMoblieAuthController::viewDidAppear(bool) { PageViewLog::beginFirstOnly(kPageName); }
void userMoblieAuthController::viewDidDisappear(bool) { PageViewLog::endFirstOnly(kPageName); }

// The code is tested before the number, so with both fields empty only the message about the code
// is returned. nullopt means that both have text; their format is not examined here.
std::optional<std::string> userMoblieAuthController::checkFailure() {
  if (authCodeField->text().empty()) return "您还没有输入验证码";
  if (phoneField->text().empty()) return "您还没有输入手机号码";
  return std::nullopt;
}

void userMoblieAuthController::pushToNextVC() {
  auto next = std::make_shared<userRegisterController>();
  // Both values are set before the push, since the registration form sends them as its user name
  // and check code.
  next->userMobile = phoneField->text();
  next->checkCode = authCodeField->text();
  if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void userMoblieAuthController::baseClickBti() {
  stopCountdown();
  if (auto nav = navigationController()) {
    nav->setNavigationBarHidden(true, false);
    nav->popViewControllerAnimated(true);
  }
}

}  // namespace zorbe
