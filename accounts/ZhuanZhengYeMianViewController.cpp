#include "accounts/ZhuanZhengYeMianViewController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/InviteScan.h"
#include "accounts/NewRegisterViewController.h"
#include "accounts/PasswordTypingRule.h"
#include "accounts/ReplyText.h"
#include "accounts/RequestCompletion.h"
#include "accounts/ScanOverlay.h"
#include "accounts/loginViewController.h"
#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/DirectionZBarReaderViewController.h"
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
constexpr double kFormY = 60;

// A user value that says nothing is left out of the request.
std::optional<std::string> given(const std::string& value) {
  if (value.empty() || value == "(null)" || value == "<null>") return std::nullopt;
  return value;
}

}  // namespace

ZhuanZhengYeMianViewController::ZhuanZhengYeMianViewController()
    : AuthCodeViewController({"0", true, SendReplyForm::Common, true, true}) {}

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
  if (!inviter.empty() && loginViewController::isMobileNumber(inviter)) request.field("inviteid", inviter);
  return request;
}

void ZhuanZhengYeMianViewController::viewDidLoad() {
  if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
  std::weak_ptr<ZhuanZhengYeMianViewController> weak =
      std::static_pointer_cast<ZhuanZhengYeMianViewController>(shared_from_this());
  auto call = [weak](void (ZhuanZhengYeMianViewController::*action)()) {
    return [weak, action] {
      if (auto me = weak.lock()) ((*me).*action)();
    };
  };
  View& root = *view();
  root.setBackgroundColor(Color::white());
  const double width = root.bounds().width();
  bgView = std::make_shared<View>(Rect{0, kFormY, width, 400});
  root.addSubview(bgView);
  AccountFormViews::addHeader(root, "转正", call(&ZhuanZhengYeMianViewController::back));
  const Font font = applicationFont(14);
  View& form = *bgView;
  phoneField = AccountFormViews::addBand(form, {20, 20, width - 40, 40}, "username.png",
                                         {"phoneField", "请输入手机号或邮箱", font});
  authCodeField =
      AccountFormViews::addBand(form, {20, 70, 150, 40}, "password.png",
                                {"authCodeField", "验证码", font, false, KeyboardType::NumberPad});
  sendMoble = AccountFormViews::addButton(form, {180, 70, width - 200, 40}, "获取验证码", "loginbtn.png",
                                          "loginbtn-2.png", font, Color::black(),
                                          call(&ZhuanZhengYeMianViewController::sendMobleClick));
  sendMoble->setIdentifier("sendMoble");
  passwordField = AccountFormViews::addBand(form, {20, 120, width - 40, 40}, "password.png",
                                            {"passwordField", "请输入密码", font, true});
  repasswordField = AccountFormViews::addBand(form, {20, 170, width - 40, 40}, "password.png",
                                              {"repasswordField", "请再次输入密码", font, true});
  inviteidField = AccountFormViews::addBand(form, {20, 220, width - 90, 40}, "username.png",
                                            {"inviteidField", "推荐人手机号(选填)", font});
  AccountFormViews::addButton(form, {width - 60, 220, 40, 40}, "扫一扫", "saoyisao", "", applicationFont(12),
                              Color::black(), call(&ZhuanZhengYeMianViewController::saoBtnClick))
      ->setIdentifier("scanButton");
  submitCheck = AccountFormViews::addButton(form, {20, 290, width - 40, 44}, "转正", "loginbtn.png",
                                            "loginbtn-2.png", applicationFont(20), Color::black(),
                                            call(&ZhuanZhengYeMianViewController::sbumitCheckClick));
  submitCheck->setIdentifier("submitCheck");
  imageview = std::make_shared<ImageView>(Rect{width - 60, 265, 20, 20});
  form.addSubview(imageview);
  auto delegate = std::static_pointer_cast<ZhuanZhengYeMianViewController>(shared_from_this());
  for (auto* field : {&phoneField, &authCodeField, &passwordField, &repasswordField, &inviteidField}) {
    (*field)->delegate = delegate;
  }
}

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

void ZhuanZhengYeMianViewController::resignFieldsForCheck() {
  for (auto* field : {&phoneField, &authCodeField, &passwordField, &repasswordField})
    (*field)->resignFirstResponder();
}

void ZhuanZhengYeMianViewController::zhuanzhengRequest() {
  auto user = Single::sharedSingle().userInfo();
  if (!user || isRunning(kConversionTag)) return;
  start(conversionRequest(*user, phoneField->text(), passwordField->text(), inviteidField->text()),
        kConversionTag);
}

void ZhuanZhengYeMianViewController::otherRequestFinished(int tag, const ServiceOutcome& outcome) {
  hideOverlay(0.5);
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
  if (auto config = single.systemConfig()) {
    config->setUserName(name);
    config->setPassword(passwordField->text());
    config->saveAutoLogin();
  }
  if (auto current = single.userInfo()) {
    auto converted = std::make_shared<User>(*current);
    converted->status = std::string(1, '0');  // (a plain "0" trips a false -Wrestrict of GCC 12)
    converted->username = name;
    converted->realName = name;
    single.setUserInfo(converted);
    User::UpdateUserInfo(*converted);
  }
  if (!bindNum.empty()) {
    RequestCompletion::start(
        NewRegisterViewController::bindingRequest(bindNum, ServiceRequest::currentAccessToken()), kBindTag,
        [](const ServiceOutcome& reply) {
          log::info("绑定推荐人: {}", reply.isTransportFailure() ? std::string("网络异常") : reply.reply);
        });
  }
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void ZhuanZhengYeMianViewController::saoBtnClick() { ErWeiMa(); }

void ZhuanZhengYeMianViewController::ErWeiMa() {
  auto reader = std::make_shared<DirectionZBarReaderViewController>();
  reader->readerDelegate = std::static_pointer_cast<ZhuanZhengYeMianViewController>(shared_from_this());
  ScanOverlay::prepare(*reader);
  presentViewController(reader, true);
}

void ZhuanZhengYeMianViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ZBarReaderViewController& reader, const ZBarReaderResults& results) {
  if (results.symbols.empty()) return;
  const std::string scanned = results.symbols.front().data;
  imageview->setImage(Picture::fromImage(results.image));
  reader.dismissViewControllerAnimated(true);
  erWeiMaInterface(scanned);
}

void ZhuanZhengYeMianViewController::erWeiMaInterface(const std::string& scanned) {
  const InviteScan::Reading reading = InviteScan::read(scanned);
  if (reading.kind == InviteScan::Kind::Invite) bindNum = reading.inviterID;
  InviteScan::show(reading, scanned, "已成功建立关联，请完成转正！");
}

bool ZhuanZhengYeMianViewController::shouldChangeCharactersInRange(TextField& field, TextRange range,
                                                                   const std::string& replacement) {
  if (replacement == "\n") return true;
  if (&field == passwordField.get() || &field == repasswordField.get()) {
    return PasswordTypingRule::allows(field, range, replacement);
  }
  return true;
}

bool ZhuanZhengYeMianViewController::textFieldShouldBeginEditing(TextField& field) {
  if (&field == passwordField.get() || &field == repasswordField.get() || &field == inviteidField.get()) {
    slideForm(-100);
  }
  return true;
}

bool ZhuanZhengYeMianViewController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  slideForm(kFormY);
  return true;
}

void ZhuanZhengYeMianViewController::slideForm(double y) {
  View::animate(0.4, [this, y] {
    Rect frame = bgView->frame();
    bgView->setFrame({frame.x(), y, frame.width(), frame.height()});
  });
}

void ZhuanZhengYeMianViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
