/*
 * Shows the password form, checks the three entries and sends the change for the signed-in user.
 * The save button leads to the checks, which copy the texts into the string members and then start
 * the request from them. The completion holds the screen only weakly and carries its own copies of
 * the password and user id, so an accepted change can be saved after the screen has gone. `isShow`
 * becomes true when the user goes back and from then on silences the completion's messages.
 */
#include "accounts/ChangePasswordViewController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/PasswordTypingRule.h"
#include "accounts/ReplyText.h"
#include "accounts/RequestCompletion.h"
#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/PageViewLog.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/text/Regex.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "修改密码页面";
}

ServiceRequest ChangePasswordViewController::changeRequest(const std::string& userID,
                                                           const std::string& oldPassword,
                                                           const std::string& newPassword) {
  ServiceRequest request(endpoints::oauth2_changepassword);
  request.field("userId", userID).field("oldpassword", oldPassword).field("newpassword", newPassword);
  return request;
}

void ChangePasswordViewController::viewDidLoad() {
  std::weak_ptr<ChangePasswordViewController> weak =
      std::static_pointer_cast<ChangePasswordViewController>(shared_from_this());
  // Turns a member function into a button callback. The view owns the buttons, so a strong pointer
  // here would tie the screen to its own view and keep both alive.
  auto call = [weak](void (ChangePasswordViewController::*action)()) {
    return [weak, action] {
      if (auto me = weak.lock()) ((*me).*action)();
    };
  };
  View& root = *view();
  root.setBackgroundColor(Color::rgb255(241, 241, 241));
  const double width = root.bounds().width();
  AccountFormViews::addHeader(root, "修改密码", call(&ChangePasswordViewController::backVC));
  auto band = [&](double y, const char* id, const char* placeholder) {
    // The two `true` values differ: the first, inside the style, hides the typed text; the second
    // asks for the white band.
    auto field = AccountFormViews::addBand(root, {0, y, width, 44}, "key.png",
                                           {id, placeholder, applicationFont(15), true}, true);
    // As the field's delegate, this screen is asked about each edit and can refuse it through the
    // typing rule.
    field->delegate = std::static_pointer_cast<ChangePasswordViewController>(shared_from_this());
    return field;
  };
  firstField = band(84, "firstField", "请输入原始密码");
  secondField = band(148, "secondField", "请输入新密码");
  // The band above ends at 148 + 44 = 192, so the two new-password bands sit one point apart,
  // while the first band ends at 128, 20 points above the second.
  thirdField = band(193, "thirdField", "请再输入一次");
  AccountFormViews::addButton(root, {20, 267, width - 40, 44}, "保  存", "loginbtn", "", applicationFont(20),
                              Color::white(), call(&ChangePasswordViewController::changePassworld));
}

void ChangePasswordViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void ChangePasswordViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

bool ChangePasswordViewController::shouldChangeCharactersInRange(TextField& field, TextRange range,
                                                                 const std::string& replacement) {
  return PasswordTypingRule::allows(field, range, replacement, PasswordTypingRule::Order::LengthFirst);
}

void ChangePasswordViewController::changePassworld() {
  for (auto* field : {&firstField, &secondField, &thirdField}) (*field)->resignFirstResponder();
  // One change at a time: a second tap is ignored until the completion has cleared the pointer.
  if (request_) return;
  static const Regex rule("[A-Za-z0-9]{6,16}");
  // The old password only has to be non-empty; the pattern is applied to the new one alone.
  if (firstField->text().empty()) return ReplyText::alert("温馨提示", "请输入原密码");
  firstStr = firstField->text();
  if (secondField->text().empty()) return ReplyText::alert("温馨提示", "请输入新密码");
  // The whole text must match, so "abc123" passes, while "abc12" is too short and "abc 123" fails
  // at the space.
  if (!rule.matchesWhole(secondField->text())) {
    return ReplyText::alert("提示信息", "请输入6-16位数字或字母，字母区分大小写");
  }
  secondStr = secondField->text();
  if (thirdField->text().empty()) return ReplyText::alert("温馨提示", "请再次输入新密码");
  thirdStr = thirdField->text();
  // The checks stop at the first failure, so the request starts only when all three strings are
  // set and the last two are equal.
  if (secondStr != thirdStr) return ReplyText::alert("温馨提示", "两次输入密码不一致");
  changePassworldInfo();
}

void ChangePasswordViewController::changePassworldInfo() {
  auto user = Single::sharedSingle().userInfo();
  std::weak_ptr<ChangePasswordViewController> weak =
      std::static_pointer_cast<ChangePasswordViewController>(shared_from_this());
  // Copied for the completion, which may run when this screen and its strings no longer exist.
  const std::string password = thirdStr;
  const std::string userID = user ? user->userID : std::string();
  request_ = RequestCompletion::start(changeRequest(userID, firstStr, thirdStr), kChangeTag,
                                      [weak, password, userID](const ServiceOutcome& outcome) {
                                        auto me = weak.lock();
                                        // Cleared before the outcome is looked at, so that after a
                                        // refusal or a transport failure the save button works
                                        // again.
                                        if (me) me->request_.reset();
                                        // False once the screen is gone or has been left by
                                        // `backVC`. It gates only the messages and the closing,
                                        // not the saving below.
                                        const bool shown = me && !me->isShow;
                                        if (outcome.isTransportFailure()) {
                                          if (shown) ProgressHUD::showText("网络异常,请检查网络", 1);
                                          return;
                                        }
                                        if (!outcome.succeeded) {
                                          if (shown)
                                            ReplyText::alert("提示", ReplyText::refusal(outcome.json));
                                          // A refused change ends here, so the password saved for
                                          // automatic login stays as it was.
                                          return;
                                        }
                                        // Saved only while the pupil who asked is still the one signed in.
                                        auto current = Single::sharedSingle().userInfo();
                                        if (auto config = Single::sharedSingle().systemConfig();
                                            config && current && current->userID == userID) {
                                          config->setPassword(password);
                                          config->saveAutoLogin();
                                        }
                                        if (shown) {
                                          ReplyText::alert("提示", "密码修改成功");
                                          me->backVC();
                                        }
                                      });
}

void ChangePasswordViewController::backVC() {
  // Set before the pop, so a reply that arrives during the closing animation, while the object
  // still exists, already finds the screen left.
  isShow = true;
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
