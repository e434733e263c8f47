/*
 * Draws the conversion form on top of the inherited inviter form, checks the entries and turns the
 * current temporary user into a named one. An accepted code leads through codeAccepted to
 * zhuanzhengRequest, which builds the request from the user held by Single and the typed fields.
 * Replies come back to otherRequestFinished, told apart by tag. A successful conversion rewrites
 * the saved credentials and the shared user before the inviter is bound and the stack is popped.
 */
#include "accounts/ZhuanZhengYeMianViewController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/ReplyText.h"
#include "accounts/loginViewController.h"
#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

namespace {

constexpr const char* kTitle = "提示信息";

// A user value that says nothing is left out of the request.
std::optional<std::string> given(const std::string& value) {
  // The two bracketed texts are what a null value leaves behind once it has been printed into a
  // string, so "(null)" counts as missing just like "".
  if (value.empty() || value == "(null)" || value == "<null>") return std::nullopt;
  return value;
}

}  // namespace

ZhuanZhengYeMianViewController::ZhuanZhengYeMianViewController()
    : InviterFormViewController({"0", true, SendReplyForm::Common, true, true},
                                "已成功建立关联，请完成转正！") {}

// Works on its arguments alone and reads no field of the screen. The login name goes out twice, as
// the user name and as the real name.
ServiceRequest ZhuanZhengYeMianViewController::conversionRequest(const User& user,
                                                                 const std::string& userName,
                                                                 const std::string& password,
                                                                 const std::string& inviter) {
  ServiceRequest request(endpoints::oauth2_updateuser);
  request.field("changevisitor", "1")
      .optionalField("userid", given(user.userID))
      .field("username", userName)
      .field("password", password)
      .field("realname", userName)
      .optionalField("gradeid", given(user.gradeID))
      .optionalField("province", given(user.province))
      .optionalField("city", given(user.city));
  // checkFailure already rejects a malformed inviter, but this function is public and static, so
  // it tests again: a bad number is dropped and the conversion still goes out.
  if (!inviter.empty() && loginViewController::isMobileNumber(inviter)) request.field("inviteid", inviter);
  return request;
}

void ZhuanZhengYeMianViewController::viewDidLoad() {
  if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
  // The button's handler holds the controller weakly, because the controller itself keeps the
  // button in submitCheck and a strong pointer would tie the two together for good.
  std::weak_ptr<ZhuanZhengYeMianViewController> weak =
      std::static_pointer_cast<ZhuanZhengYeMianViewController>(shared_from_this());
  addForm("转正", "请输入密码");
  const double width = view()->bounds().width();
  // Dereferenced without a test, so bgView has to be set by the time addForm returns.
  View& form = *bgView;
  submitCheck = AccountFormViews::addButton(form, {20, 290, width - 40, 44}, "转正", "loginbtn.png",
                                            "loginbtn-2.png", applicationFont(20), Color::black(), [weak] {
                                              if (auto me = weak.lock()) me->sbumitCheckClick();
                                            });
  submitCheck->setIdentifier("submitCheck");
  imageview = std::make_shared<ImageView>(Rect{width - 60, 265, 20, 20});
  form.addSubview(imageview);
}

// Reports only the first problem found, so the order decides the message: an entirely empty form
// asks for the code, not the phone number. The inviter is optional and is judged only when
// something was typed.
std::optional<std::string> ZhuanZhengYeMianViewController::checkFailure() {
  const std::string inviter = inviteidField->text();
  if (authCodeField->text().empty()) return "您还没有输入验证码";
  if (passwordField->text().empty()) return "您还没有输入密码";
  if (repasswordField->text().empty()) return "您还没有输入重复密码";
  if (passwordField->text() != repasswordField->text()) return "两次密码输入不一致";
  if (!inviter.empty() && !loginViewController::isMobileNumber(inviter)) return "请正确输入推荐人的手机号";
  if (phoneField->text().empty()) return "您还没有输入手机号码";
  return std::nullopt;
}

void ZhuanZhengYeMianViewController::zhuanzhengRequest() {
  auto user = Single::sharedSingle().userInfo();
  // Without a user there is nothing to convert, and a conversion still running is not sent a
  // second time.
  if (!user || isRunning(kConversionTag)) return;
  start(conversionRequest(*user, phoneField->text(), passwordField->text(), inviteidField->text()),
        kConversionTag);
}

void ZhuanZhengYeMianViewController::otherRequestFinished(int tag, const ServiceOutcome& outcome) {
  hideOverlay(0.5);
  // The reply to the binding is only logged; by then the conversion is done and does not depend on
  // it.
  if (tag == kBindTag) {
    log::info("绑定推荐人: {}", outcome.reply);
    return;
  }
  if (tag != kConversionTag) return;
  if (!outcome.succeeded) {
    ReplyText::alert(kTitle, ReplyText::refusal(outcome.json));
    return;
  }
  const std::string name = phoneField->text();
  auto& single = Single::sharedSingle();
  // fiveMinutesbackgroundLogin signs in with the saved name and password, so both must be those of
  // the new account from now on.
  if (auto config = single.systemConfig()) {
    config->setUserName(name);
    config->setPassword(passwordField->text());
    config->saveAutoLogin();
  }
  if (auto current = single.userInfo()) {
    // A copy is changed and then put in place, so code still holding the old User does not see it
    // change.
    auto converted = std::make_shared<User>(*current);
    // Status 0 ends the temporary state: isTemporaryUser asks for -1, so the next silent login
    // takes the password road.
    converted->status = std::string(1, '0');  // (a plain "0" trips a false -Wrestrict of GCC 12)
    converted->username = name;
    converted->realName = name;
    single.setUserInfo(converted);
    User::UpdateUserInfo(*converted);
  }
  // Sent only after a successful conversion; its reply returns to this method under kBindTag.
  if (!bindNum.empty()) bindInviter(kBindTag);
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

}  // namespace zorbe
