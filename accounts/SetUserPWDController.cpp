/*
 * Takes a new password typed twice and sends it, with the mobile number and check code, to the
 * reset service. Both submit buttons run submitFindPWD, which checks the fields and starts the
 * call through RequestCompletion; the outcome comes back to replied. request_ links these steps:
 * while it is set a call is under way and further submits are ignored, and replied clears it.
 * Success returns to the root screen, while a failure leaves the form open for another try.
 */
#include "accounts/SetUserPWDController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/PasswordTypingRule.h"
#include "accounts/ReplyText.h"
#include "accounts/RequestCompletion.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/ServiceEndpoints.h"
#include "platform/text/Regex.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "设置密码页面";
constexpr const char* kTitle = "提示信息";
}  // namespace

ServiceRequest SetUserPWDController::resetRequest(const std::string& userMobile, const std::string& checkCode,
                                                  const std::string& newPassword) {
  ServiceRequest request(endpoints::oauth2_forgetpwd);
  request.field("username", userMobile).field("code", checkCode).field("newPassword", newPassword);
  return request;
}

void SetUserPWDController::viewDidLoad() {
  std::weak_ptr<SetUserPWDController> weak =
      std::static_pointer_cast<SetUserPWDController>(shared_from_this());
  // Makes a handler out of a member function. It holds the controller weakly, so the controls do
  // not keep their own screen alive, and a call after the screen has gone does nothing.
  auto call = [weak](void (SetUserPWDController::*action)()) {
    return [weak, action] {
      if (auto me = weak.lock()) ((*me).*action)();
    };
  };
  View& root = *view();
  root.setBackgroundColor(Color::white());
  const double width = root.bounds().width();
  auto header = AccountFormViews::addHeader(root, "设置密码", call(&SetUserPWDController::baseClickBti));
  header->rightButon->setHidden(false);
  header->rightButon->setImage(Picture::named("wjmmsubmit.png"));
  header->rightButon->setImage(Picture::named("wjmmsubmit-2.png"), ControlStateHighlighted);
  // addTarget passes the control to its handler, while call gives one without arguments; this
  // lambda bridges the two.
  header->rightButon->addTarget([submit = call(&SetUserPWDController::submitFindPWD)](Control&) { submit(); },
                                ControlEventTouchUpInside);
  const Font font{"Arial", 15, false};
  _passWord = AccountFormViews::addBand(root, {30, 84, width - 60, 40}, "password.png",
                                        {"passWord", "请输入登录密码", font, true});
  _repeatPassWord = AccountFormViews::addBand(root, {30, 134, width - 60, 40}, "password.png",
                                              {"repeatPassWord", "请再次输入登录密码", font, true});
  auto delegate = std::static_pointer_cast<SetUserPWDController>(shared_from_this());
  _passWord->delegate = delegate;
  _repeatPassWord->delegate = delegate;
  AccountFormViews::addButton(root, {30, 194, width - 60, 40}, "提交", "loginbtn.png", "loginbtn-2.png",
                              Font::boldSystem(17), Color::black(),
                              call(&SetUserPWDController::submitFindPWD));
  // A touch on the background takes the keyboard away from both fields.
  root.touchHandler = [weak](TouchPhase phase, Point) {
    auto me = weak.lock();
    if (!me || phase != TouchPhase::Began) return;
    me->_passWord->resignFirstResponder();
    me->_repeatPassWord->resignFirstResponder();
  };
}

void SetUserPWDController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void SetUserPWDController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

// Both fields have this object as their delegate, so one rule filters typing in each;
// submitFindPWD still checks the complete text.
bool SetUserPWDController::shouldChangeCharactersInRange(TextField& field, TextRange range,
                                                         const std::string& replacement) {
  return PasswordTypingRule::allows(field, range, replacement);
}

void SetUserPWDController::submitFindPWD() {
  // A second tap during a running call would otherwise send another reset.
  if (request_) return;
  // The pattern has no anchors, so the match must cover the whole text: "abc123" passes, while
  // "abc12" is too short and "abc_123" holds a character outside the set.
  static const Regex rule("[A-Za-z0-9]{6,16}");
  const std::string password = _passWord->text();
  const std::string repeat = _repeatPassWord->text();
  // The first failing test decides the message. With "abc123" and an empty second field, the user
  // is asked to repeat the password and not told that the two differ.
  const char* failure = password.empty()               ? "请输入登录密码"
                        : !rule.matchesWhole(password) ? "请输入6-16位数字或字母，字母区分大小写"
                        : repeat.empty()               ? "请输入重复密码"
                        : password != repeat           ? "两次密码输入不一致"
                                                       : nullptr;
  if (failure) {
    ReplyText::alert(kTitle, failure);
    return;
  }
  // The completion lives until the request ends, so a strong capture would hold the controller
  // just as long. If the screen has gone by then, the outcome is dropped.
  std::weak_ptr<SetUserPWDController> weak =
      std::static_pointer_cast<SetUserPWDController>(shared_from_this());
  request_ = RequestCompletion::start(resetRequest(userMobile, checkCode, password), kResetTag,
                                      [weak](const ServiceOutcome& outcome) {
                                        if (auto me = weak.lock()) me->replied(outcome);
                                      });
}

void SetUserPWDController::replied(const ServiceOutcome& outcome) {
  // Cleared before any branch, so the form can be submitted again after a failure.
  request_.reset();
  // Tested ahead of succeeded, so that a network problem gets its own short notice instead of the
  // service's refusal text.
  if (outcome.isTransportFailure()) {
    ProgressHUD::showText("网络异常,请检查网络", 1);
    return;
  }
  if (!outcome.succeeded) {
    ReplyText::alert(kTitle, ReplyText::refusal(outcome.json));
    return;
  }
  ReplyText::alert(kTitle, "重置密码成功");
  if (auto nav = navigationController()) {
    nav->setNavigationBarHidden(true, false);
    nav->popToRootViewControllerAnimated(true);
  }
}

void SetUserPWDController::baseClickBti() {
  // cancel() lets the completion be released without calling replied, so no alert appears for a
  // screen the user has left.
  if (request_) request_->cancel();
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
