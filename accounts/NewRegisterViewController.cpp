#include "accounts/NewRegisterViewController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/InviteScan.h"
#include "accounts/PasswordTypingRule.h"
#include "accounts/ReplyText.h"
#include "accounts/RequestCompletion.h"
#include "accounts/ScanOverlay.h"
#include "accounts/loginViewController.h"
#include "app/ApplicationFont.h"
#include "app/DirectionZBarReaderViewController.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;
namespace text = platform::text;

namespace {

constexpr const char* kTitle = "提示信息";
constexpr double kFormY = 60;

std::optional<std::string> tokenOf(const ordered_json& reply) {
  if (!reply.is_object() || ReplyText::msg(reply) != "ok") return std::nullopt;
  auto it = reply.find("accessToken");
  if (it == reply.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

NewRegisterViewController::NewRegisterViewController()
    : AuthCodeViewController({"0", true, SendReplyForm::CommonDimOnly, true, false}) {}

ServiceRequest NewRegisterViewController::registrationRequest(const std::string& userName,
                                                              const std::string& checkCode,
                                                              const std::string& password,
                                                              const std::string& inviter) {
  ServiceRequest request(endpoints::oauth2_authuser_registration);
  request.field("username", userName).field("checkcode", checkCode).field("password", password);
  if (!inviter.empty() && loginViewController::isMobileNumber(inviter)) request.field("inviteid", inviter);
  request.field("province", "3").field("city", "27").field("gradeid", "1");
  request.withoutPersistentConnection();
  return request;
}

ServiceRequest NewRegisterViewController::bindingRequest(const std::string& inviterID,
                                                         const std::string& accessToken) {
  ServiceRequest request(endpoints::user_bindmyvisitid);
  request.pathId(inviterID).accessToken(accessToken);
  return request;
}

void NewRegisterViewController::viewDidLoad() {
  std::weak_ptr<NewRegisterViewController> weak =
      std::static_pointer_cast<NewRegisterViewController>(shared_from_this());
  auto call = [weak](void (NewRegisterViewController::*action)()) {
    return [weak, action] {
      if (auto me = weak.lock()) ((*me).*action)();
    };
  };
  View& root = *view();
  root.setBackgroundColor(Color::white());
  const double width = root.bounds().width();
  bgView = std::make_shared<View>(Rect{0, kFormY, width, 400});
  root.addSubview(bgView);
  AccountFormViews::addHeader(root, "注册", call(&NewRegisterViewController::back));
  const Font font = applicationFont(14);
  auto delegate = std::static_pointer_cast<NewRegisterViewController>(shared_from_this());
  View& form = *bgView;
  phoneField = AccountFormViews::addBand(form, {20, 20, width - 40, 40}, "username.png",
                                         {"phoneField", "请输入手机号或邮箱", font});
  authCodeField =
      AccountFormViews::addBand(form, {20, 70, 150, 40}, "password.png",
                                {"authCodeField", "验证码", font, false, KeyboardType::NumberPad});
  codeField = authCodeField;
  sendMoble = AccountFormViews::addButton(form, {180, 70, width - 200, 40}, "获取验证码", "loginbtn.png",
                                          "loginbtn-2.png", font, Color::black(),
                                          call(&NewRegisterViewController::sendMobleClick));
  sendMoble->setIdentifier("sendMoble");
  passwordField = AccountFormViews::addBand(form, {20, 120, width - 40, 40}, "password.png",
                                            {"passwordField", "请输入6-16位密码", font, true});
  repasswordField = AccountFormViews::addBand(form, {20, 170, width - 40, 40}, "password.png",
                                              {"repasswordField", "请再次输入密码", font, true});
  inviteidField = AccountFormViews::addBand(form, {20, 220, width - 90, 40}, "username.png",
                                            {"inviteidField", "推荐人手机号(选填)", font});
  auto scan = AccountFormViews::addButton(form, {width - 60, 220, 40, 40}, "扫一扫", "saoyisao", "",
                                          applicationFont(12), Color::black(),
                                          call(&NewRegisterViewController::saoBtnClick));
  scan->setIdentifier("scanButton");
  tipLable = std::make_shared<Label>(Rect{20, 265, width - 40, 20});
  tipLable->font = applicationFont(12);
  tipLable->text = "扫描推荐人的二维码，也可建立关联";
  form.addSubview(tipLable);
  submitCheck = AccountFormViews::addButton(form, {20, 295, width - 40, 44}, "注册", "loginbtn.png",
                                            "loginbtn-2.png", applicationFont(20), Color::black(),
                                            call(&NewRegisterViewController::sbumitCheckClick));
  submitCheck->setIdentifier("submitCheck");
  imageview = std::make_shared<ImageView>(Rect{width - 60, 265, 40, 40});
  form.addSubview(imageview);
  for (auto* field : {&phoneField, &authCodeField, &passwordField, &repasswordField, &inviteidField}) {
    (*field)->delegate = delegate;
  }
}

void NewRegisterViewController::viewWillDisappear(bool) { hideOverlay(0); }

std::optional<std::string> NewRegisterViewController::checkFailure() {
  if (authCodeField->text().empty()) return "您还没有输入验证码";
  if (passwordField->text().empty()) return "您还没有输入密码";
  if (repasswordField->text().empty()) return "您还没有输入重复密码";
  if (passwordField->text() != repasswordField->text()) return "两次密码输入不一致";
  if (text::length(passwordField->text()) < 6) return "密码最短为6位";
  if (phoneField->text().empty()) return "您还没有输入手机号码";
  return std::nullopt;
}

void NewRegisterViewController::resignFieldsForCheck() {
  for (auto* field : {&phoneField, &authCodeField, &passwordField, &repasswordField})
    (*field)->resignFirstResponder();
}

void NewRegisterViewController::registerRequest() {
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

void NewRegisterViewController::makeBind() {
  const std::string token = ServiceRequest::currentAccessToken();
  RequestCompletion::start(bindingRequest(bindNum, token), kBindTag, [](const ServiceOutcome& outcome) {
    log::info("绑定推荐人: {}", outcome.isTransportFailure() ? std::string("网络异常") : outcome.reply);
  });
}

void NewRegisterViewController::saoBtnClick() { ErWeiMa(); }

void NewRegisterViewController::ErWeiMa() {
  auto reader = std::make_shared<DirectionZBarReaderViewController>();
  reader->readerDelegate = std::static_pointer_cast<NewRegisterViewController>(shared_from_this());
  ScanOverlay::prepare(*reader);
  presentViewController(reader, true);
}

void NewRegisterViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ZBarReaderViewController& reader, const ZBarReaderResults& results) {
  if (results.symbols.empty()) return;
  const std::string scanned = results.symbols.front().data;
  imageview->setImage(Picture::fromImage(results.image));
  reader.dismissViewControllerAnimated(true);
  erWeiMaInterface(scanned);
}

void NewRegisterViewController::erWeiMaInterface(const std::string& scanned) {
  const InviteScan::Reading reading = InviteScan::read(scanned);
  if (reading.kind == InviteScan::Kind::Invite) {
    bindNum = reading.inviterID;
    showOverlay("正在建立关联...", ProgressHUDMode::Text);
    hideOverlay(1);
  }
  InviteScan::show(reading, scanned, "已成功建立关联，请完成注册！");
}

bool NewRegisterViewController::shouldChangeCharactersInRange(TextField& field, TextRange range,
                                                              const std::string& replacement) {
  if (replacement == "\n") return true;
  if (&field == passwordField.get() || &field == repasswordField.get()) {
    return PasswordTypingRule::allows(field, range, replacement);
  }
  return true;
}

bool NewRegisterViewController::textFieldShouldBeginEditing(TextField& field) {
  if (&field == passwordField.get() || &field == repasswordField.get() || &field == inviteidField.get()) {
    slideForm(-100);
  }
  return true;
}

bool NewRegisterViewController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  slideForm(kFormY);
  return true;
}

void NewRegisterViewController::slideForm(double y) {
  View::animate(0.4, [this, y] {
    Rect frame = bgView->frame();
    bgView->setFrame({frame.x(), y, frame.width(), frame.height()});
  });
}

void NewRegisterViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
