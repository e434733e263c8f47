/*
 * Collects a phone number or e-mail address with its verification code and carries both to the
 * screen that sets a new password. viewDidLoad lays out the two fields and the buttons, whose
 * handlers reach the controller through a weak pointer. checkFailure judges the typed values, and
 * codeAccepted leads to pushToNextVC. Leaving by the header button stops the countdown first.
 */
#include "accounts/findPWDAuthMobileController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/SetUserPWDController.h"
#include "accounts/loginViewController.h"
#include "app/ApplicationFont.h"
#include "app/PageViewLog.h"
#include "platform/text/Regex.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "找回密码页面";

void addLine(View& parent, Rect frame) {
  auto line = std::make_shared<View>(frame);
  line->setBackgroundColor(Color{0.8, 0.8, 0.8, 1});
  parent.addSubview(line);
}
}  // namespace

findPWDAuthMobileController::findPWDAuthMobileController()
    : AuthCodeViewController({"1", false, SendReplyForm::Recovery, false, true}) {}

void findPWDAuthMobileController::viewDidLoad() {
  std::weak_ptr<findPWDAuthMobileController> weak =
      std::static_pointer_cast<findPWDAuthMobileController>(shared_from_this());
  // Turns a member function into a button handler. The weak pointer keeps the buttons from holding
  // the controller alive, and a touch after it has gone does nothing.
  auto call = [weak](void (findPWDAuthMobileController::*action)()) {
    return [weak, action] {
      if (auto me = weak.lock()) ((*me).*action)();
    };
  };
  View& root = *view();
  root.setBackgroundColor(Color{0.929, 0.929, 0.929, 1});
  const double width = root.bounds().width();
  AccountFormViews::addHeader(root, "忘记密码", call(&findPWDAuthMobileController::baseClickBti));
  phoneField =
      AccountFormViews::addBand(root, {0, 84, width, 44}, "icon_user.png",
                                {"phoneField", "请输入您的手机号码或邮箱", applicationFont(14)}, true);
  authCodeField = AccountFormViews::addBand(
      root, {0, 127, width, 44}, "key.png",
      {"authCodeField", "输入您收到的验证码", applicationFont(14), false, KeyboardType::NumberPad}, true);
  addLine(root, {0, 84, width, 1});
  addLine(root, {0, 171, width, 1});
  // Starts at 45 and is 275 long, so it ends at 320.
  addLine(root, {45, 128, 275, 1});
  sendMoble = AccountFormViews::addButton(root, {30, 195, 120, 35}, "获取验证码", "buttonhalf", "",
                                          applicationFont(14), Color::white(),
                                          call(&findPWDAuthMobileController::sendMobleClick));
  sendMoble->setIdentifier("sendMoble");
  submitCheck = AccountFormViews::addButton(root, {170, 195, 120, 35}, "提交验证", "buttonhalf", "",
                                            applicationFont(14), Color::white(),
                                            call(&findPWDAuthMobileController::sbumitCheckClick));
  submitCheck->setIdentifier("submitCheck");
  // The screen opens with the check button switched off.
  setCheckButtonUsable(false);
}

void findPWDAuthMobileController::viewWillAppear(bool) {
  // Repeated at each appearance, since another screen of the stack may have shown the bar
  // meanwhile; this form draws its own header.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

// Begin and end must carry the same page name, hence the shared constant.
void findPWDAuthMobileController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void findPWDAuthMobileController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

// Returns the message for the first failing entry, or nothing when the form may be sent. The
// address is judged before the code, so a wrong address hides a wrong code until it is mended.
std::optional<std::string> findPWDAuthMobileController::checkFailure() {
  // The whole text must be digits with a first digit from 1 to 9: "1234" passes, while "0123" and
  // "12a4" are refused. It is static so that the pattern is built once.
  static const Regex code("[1-9]\\d*");
  const std::string address = phoneField->text();
  if (address.empty()) return "您还没有输入手机号码";
  // One field serves both kinds of address, so it is refused only when it is neither a mobile
  // number nor an e-mail address.
  if (!loginViewController::isMobileNumber(address) && !loginViewController::isEmail(address)) {
    return "请输入有效的手机号码或Email";
  }
  if (authCodeField->text().empty()) return "您还没有输入验证码";
  if (!code.matchesWhole(authCodeField->text())) return "请输入正确验证码";
  return std::nullopt;
}

// The next screen receives the address and the code before it is pushed, so both are there when
// its view loads.
void findPWDAuthMobileController::pushToNextVC() {
  auto next = std::make_shared<SetUserPWDController>();
  next->userMobile = phoneField->text();
  next->checkCode = authCodeField->text();
  if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void findPWDAuthMobileController::baseClickBti() {
  // Comes before the pop and does not depend on a navigation controller being there.
  stopCountdown();
  if (auto nav = navigationController()) {
    nav->setNavigationBarHidden(true, false);
    nav->popViewControllerAnimated(true);
  }
}

}  // namespace zorbe
