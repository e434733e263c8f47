/*
 * Adds the registration step to the shared inviter form: it lays out the extra controls, checks
 * the fields, sends the request and signs the new account in. The button calls sbumitCheckClick;
 * this class supplies checkFailure for the field checks and starts registerRequest from
 * codeAccepted. The reply comes back to otherRequestFinished, which needs a token before it stores
 * the credentials in the system config, binds when bindNum is filled and asks loginViewController
 * for the user.
 */
#include "accounts/NewRegisterViewController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/ReplyText.h"
#include "accounts/loginViewController.h"
#include "app/ApplicationFont.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/text/Text.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;
namespace text = platform::text;

namespace {

constexpr const char* kTitle = "提示信息";

// Gives a token only when the reply is an object whose message is "ok" and whose accessToken is a
// non-empty string. Anything else, such as {"accessToken": 5}, gives nullopt and is handled as a
// refusal.
std::optional<std::string> tokenOf(const ordered_json& reply) {
  if (!reply.is_object() || ReplyText::msg(reply) != "ok") return std::nullopt;
  auto it = reply.find("accessToken");
  if (it == reply.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

NewRegisterViewController::NewRegisterViewController()
    : InviterFormViewController({"0", true, SendReplyForm::CommonDimOnly, true, false},
                                "已成功建立关联，请完成注册！") {}

ServiceRequest NewRegisterViewController::registrationRequest(const std::string& userName,
                                                              const std::string& checkCode,
                                                              const std::string& password,
                                                              const std::string& inviter) {
  ServiceRequest request(endpoints::oauth2_authuser_registration);
  request.field("username", userName).field("checkcode", checkCode).field("password", password);
  // An inviter that is empty or not a mobile number is dropped without a message, and the
  // registration goes out without an inviteid.
  if (!inviter.empty() && loginViewController::isMobileNumber(inviter)) request.field("inviteid", inviter);
  request.field("province", "3").field("city", "27").field("gradeid", "1");
  request.withoutPersistentConnection();
  return request;
}

void NewRegisterViewController::viewDidLoad() {
  std::weak_ptr<NewRegisterViewController> weak =
      std::static_pointer_cast<NewRegisterViewController>(shared_from_this());
  // Must come first, because the lines below read authCodeField and dereference bgView.
  addForm("注册", "请输入6-16位密码");
  codeField = authCodeField;
  const double width = view()->bounds().width();
  View& form = *bgView;
  tipLable = std::make_shared<Label>(Rect{20, 265, width - 40, 20});
  tipLable->font = applicationFont(12);
  tipLable->text = "扫描推荐人的二维码，也可建立关联";
  form.addSubview(tipLable);
  submitCheck = AccountFormViews::addButton(form, {20, 295, width - 40, 44}, "注册", "loginbtn.png",
                                            "loginbtn-2.png", applicationFont(20), Color::black(), [weak] {
                                              if (auto me = weak.lock()) me->sbumitCheckClick();
                                            });
  submitCheck->setIdentifier("submitCheck");
  imageview = std::make_shared<ImageView>(Rect{width - 60, 265, 40, 40});
  form.addSubview(imageview);
}

// A successful reply does not hide the overlay itself, so it is taken down here as the screen
// leaves.
void NewRegisterViewController::viewWillDisappear(bool) { hideOverlay(0); }

// The first failing check decides the message. The two passwords are compared before the length,
// so "abc" and "abd" report a mismatch, while "abc" twice reports the six-character minimum.
std::optional<std::string> NewRegisterViewController::checkFailure() {
  if (authCodeField->text().empty()) return "您还没有输入验证码";
  if (passwordField->text().empty()) return "您还没有输入密码";
  if (repasswordField->text().empty()) return "您还没有输入重复密码";
  if (passwordField->text() != repasswordField->text()) return "两次密码输入不一致";
  if (text::length(passwordField->text()) < 6) return "密码最短为6位";
  if (phoneField->text().empty()) return "您还没有输入手机号码";
  return std::nullopt;
}

void NewRegisterViewController::registerRequest() {
  // A second tap while the request is running must not register twice.
  if (isRunning(kRegisterTag)) return;
  showOverlay("正在完成注册...");
  start(registrationRequest(phoneField->text(), authCodeField->text(), passwordField->text(),
                            inviteidField->text()),
        kRegisterTag);
}

void NewRegisterViewController::otherRequestFinished(int tag, const ServiceOutcome& outcome) {
  if (tag != kRegisterTag) return;
  auto token = tokenOf(outcome.json);
  if (!token) {
    hideOverlay(0.5);
    ReplyText::alert(kTitle, ReplyText::refusal(outcome.json));
    return;
  }
  auto& single = Single::sharedSingle();
  // The token and credentials are stored before makeBind and getUserInfo start, so whatever reads
  // the config from there on finds the new account.
  if (auto config = single.systemConfig()) {
    config->setAccessToken(*token);
    config->setUserName(phoneField->text());
    config->setPassword(passwordField->text());
    config->saveAutoLogin();
    config->setFristLogin("NO");
    config->saveFristLogin();
  }
  if (!bindNum.empty()) makeBind();
  single.isReg = true;
  std::weak_ptr<NewRegisterViewController> weak =
      std::static_pointer_cast<NewRegisterViewController>(shared_from_this());
  if (auto login = loginViewController::shared()) {
    login->getUserInfo([weak](bool entered) {
      // The road's own failure text shows; the form is usable again.
      if (auto me = weak.lock(); me && !entered) me->hideOverlay(0);
    });
  }
}

void NewRegisterViewController::inviterScanned() {
  // Sends nothing; the bind goes out from otherRequestFinished, once the account exists.
  showOverlay("正在建立关联...", ProgressHUDMode::Text);
  hideOverlay(1);
}

}  // namespace zorbe
