/*
 * Collects the password, grade, region and optional inviter, checks them in one pass and sends a
 * registration request. The screen that pushes this one must fill userMobile and checkCode. The
 * chosen grade and city show in the button titles, which submitRegister compares with the prompts,
 * while region is shared with the picker panel. request_ marks a submission in flight until
 * replied clears it, and a reply with an access token leads through the saved sign-in values to
 * the login controller.
 */
#include "accounts/userRegisterController.h"

#include "accounts/AccountFormViews.h"
#include "accounts/PasswordTypingRule.h"
#include "accounts/RegionPickerPanel.h"
#include "accounts/ReplyText.h"
#include "accounts/RequestCompletion.h"
#include "accounts/SelectGradeViewController.h"
#include "accounts/loginViewController.h"
#include "app/PageViewLog.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/text/Regex.h"
#include "platform/text/Text.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {

constexpr const char* kPageName = "用户注册页面";
constexpr const char* kTitle = "提示信息";
constexpr const char* kIndent = "         ";

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  // Text made only of blanks ends here, because substr throws when its start is npos. For "  ab "
  // the first kept index is 2 and the last is 3, so two characters are copied.
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The reply's access token when it is a non-empty text.
std::optional<std::string> tokenOf(const ordered_json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto it = reply.find("accessToken");
  // The type test has to come before get_ref, which throws when the value is not a string.
  if (it == reply.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

ServiceRequest userRegisterController::registrationRequest(
    const std::string& userName, const std::string& checkCode, const std::string& password,
    const std::string& gradeID, const std::string& province, const std::string& city,
    const std::string& inviter) {
  ServiceRequest request(endpoints::oauth2_authuser);
  request.field("username", userName)
      .field("checkcode", checkCode)
      .field("password", password)
      .field("gradeid", gradeID)
      .field("province", province)
      .field("city", city);
  // An empty or malformed inviter leaves the field out of the request altogether instead of
  // sending it empty.
  if (!inviter.empty() && loginViewController::isMobileNumber(inviter)) request.field("inviteid", inviter);
  return request;
}

void userRegisterController::viewDidLoad() {
  // Created before the city button can be tapped: selectCity, selectOK and submitRegister all use
  // this one object without a null check.
  region = std::make_shared<RegionSelection>();
  std::weak_ptr<userRegisterController> weak =
      std::static_pointer_cast<userRegisterController>(shared_from_this());
  auto call = [weak](void (userRegisterController::*action)()) {
    return [weak, action] {
      if (auto me = weak.lock()) ((*me).*action)();
    };
  };
  View& root = *view();
  root.setBackgroundColor(Color::white());
  const double width = root.bounds().width() - 60;
  AccountFormViews::addHeader(root, "设置密码", call(&userRegisterController::baseClickBti));
  const Font font{"Arial", 15, false};
  auto delegate = std::static_pointer_cast<userRegisterController>(shared_from_this());
  _passWord = AccountFormViews::addBand(root, {30, 84, width, 40}, "password.png",
                                        {"passWord", "请输入登录密码", font, true});
  _repeatPassWord = AccountFormViews::addBand(root, {30, 134, width, 40}, "password.png",
                                              {"repeatPassWord", "请再次输入登录密码", font, true});
  // Capturing by reference is sound because chooser is called only inside viewDidLoad, while the
  // locals it uses still exist; the tap callback made by call holds its own copies.
  auto chooser = [&](double y, const char* id, const char* title, const char* background,
                     void (userRegisterController::*action)()) {
    auto button = AccountFormViews::addButton(root, {30, y, width, 40}, title, background, "loginbtn-2.png",
                                              Font::system(16), Color{0.5, 0.5, 0.5, 1}, call(action));
    button->setIdentifier(id);
    button->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
    return button;
  };
  _selectGrade = chooser(184, "selectGrade", kGradePrompt, "srk.png", &userRegisterController::selectGrade);
  _selectCity = chooser(234, "selectCity", kCityPrompt, "srk.png.png", &userRegisterController::selectCity);
  _inviteidField = AccountFormViews::addBand(root, {30, 284, width, 40}, "username.png",
                                             {"inviteidField", "请输入推荐人的手机号", font});
  for (auto* field : {&_passWord, &_repeatPassWord, &_inviteidField}) (*field)->delegate = delegate;
  AccountFormViews::addButton(root, {30, 344, width, 40}, "提交", "loginbtn.png", "loginbtn-2.png",
                              Font::boldSystem(17), Color::black(),
                              call(&userRegisterController::submitRegister));
  // A touch on the background takes the keyboard away from the three fields and slides the form back.
  root.touchHandler = [weak](TouchPhase phase, Point) {
    auto me = weak.lock();
    if (!me || phase != TouchPhase::Began) return;
    for (const auto& field : {me->_passWord, me->_repeatPassWord, me->_inviteidField})
      field->resignFirstResponder();
    me->slideForm(false);
  };
}

bool userRegisterController::textFieldShouldBeginEditing(TextField& field) {
  // The inviter's field lies low: the form slides up to keep it above the keyboard.
  if (&field == _inviteidField.get()) slideForm(true);
  // Moving straight from the inviter's field to a password field brings the form back down without
  // a touch on the background.
  if (&field == _passWord.get() || &field == _repeatPassWord.get()) slideForm(false);
  return true;
}

void userRegisterController::slideForm(bool up) {
  // The resting place is recorded once, before the first move, and both targets are computed from
  // it, so repeated calls do not add up. With a rest of 20, sliding up gives -80, a second slide
  // up finds nothing to do, and sliding down gives 20 again.
  if (!restY_) restY_ = view()->frame().y();
  const double y = *restY_ - (up ? kFormSlide : 0);
  if (view()->frame().y() == y) return;
  // The animation holds the view weakly and changes only the y of the frame it finds when it runs,
  // so x and size are kept.
  std::weak_ptr<View> root = view();
  View::animate(kFormSlideSeconds, [root, y] {
    if (auto shown = root.lock()) {
      Rect frame = shown->frame();
      frame.origin.y = y;
      shown->setFrame(frame);
    }
  });
}

void userRegisterController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void userRegisterController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

bool userRegisterController::shouldChangeCharactersInRange(TextField& field, TextRange range,
                                                           const std::string& replacement) {
  // The three fields share this delegate, so a change to the typing rule also affects what can be
  // entered as the inviter's number.
  return PasswordTypingRule::allows(field, range, replacement);
}

void userRegisterController::baseClickBti() {
  // request_ is set only between submitRegister and replied, so this cancels a registration that
  // is still running when the user goes back.
  if (request_) request_->cancel();
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void userRegisterController::selectGrade() {
  auto list = std::make_shared<SelectGradeViewController>();
  std::weak_ptr<userRegisterController> weak =
      std::static_pointer_cast<userRegisterController>(shared_from_this());
  list->callback = [weak](const std::string& choice) {
    if (auto me = weak.lock()) me->gradeChosen(choice);
  };
  // Hands over the current grade id, which is empty until a first choice has been made; it is set
  // before the list is pushed.
  list->gradeIDdefault = _gradeID;
  if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void userRegisterController::gradeChosen(const std::string& choice) {
  // Splits at the first comma: "Name,7" stores "7" as the id and shows "Name" after the indent.
  // The name itself must therefore hold no comma. A choice without one leaves the earlier grade
  // and title as they were.
  const auto comma = choice.find(',');
  if (comma == std::string::npos) return;
  _gradeID = choice.substr(comma + 1);
  _selectGrade->setTitle(kIndent + choice.substr(0, comma));
}

void userRegisterController::selectCity() {
  _passWord->resignFirstResponder();
  _repeatPassWord->resignFirstResponder();
  std::weak_ptr<userRegisterController> weak =
      std::static_pointer_cast<userRegisterController>(shared_from_this());
  RegionPickerPanel::openOver(
      *view(), region,
      [weak] {
        if (auto me = weak.lock()) me->selectOK();
      },
      [weak] {
        if (auto me = weak.lock()) me->clearPickerView();
      });
}

void userRegisterController::selectOK() {
  const std::string text = region->inProgressText();
  // With no text the prompt stays in the title, and submitRegister goes on treating the city as
  // not chosen.
  if (text.empty()) return;
  _selectCity->setTitle(kIndent + text);
  _selectCity->setBackgroundImage(Picture::named("srk-2.png"));
}

void userRegisterController::clearPickerView() {}

void userRegisterController::submitRegister() {
  // A second tap while a request is in flight is ignored, so one form never has two registrations
  // running.
  if (request_) return;
  // Built once and matched against the whole password: "abc123" passes, while "abc12" is too short
  // and "abc_123" holds a character outside the set.
  static const Regex rule("[A-Za-z0-9]{6,16}");
  const std::string password = _passWord->text();
  const std::string repeat = _repeatPassWord->text();
  const std::string inviter = _inviteidField->text();
  // The first failing test decides the message, so the user sees one problem at a time. Grade and
  // city count as chosen once their titles differ from the prompts, compared without the
  // surrounding blanks. An empty inviter passes; one that was typed must be a mobile number.
  const char* failure =
      password.empty()               ? "请输入登录密码"
      : !rule.matchesWhole(password) ? "请输入6-16位数字或字母，字母区分大小写"
      : repeat.empty()               ? "请输入重复密码"
      : password != repeat           ? "两次密码输入不一致"
      : trimmed(_selectGrade->titleForState(ControlStateNormal)) == trimmed(kGradePrompt) ? "请选择所在年级"
      : trimmed(_selectCity->titleForState(ControlStateNormal)) == trimmed(kCityPrompt) ? "请选择所在城市"
      : !inviter.empty() && !loginViewController::isMobileNumber(inviter) ? "请正确输入推荐人的手机号"
                                                                          : nullptr;
  if (failure) {
    ReplyText::alert(kTitle, failure);
    return;
  }
  // The pair holds the province id first and the city id second, the order registrationRequest
  // expects. Without confirmed ids nothing is sent.
  auto ids = region->confirmedIds();
  if (!ids) return;
  std::weak_ptr<userRegisterController> weak =
      std::static_pointer_cast<userRegisterController>(shared_from_this());
  request_ = RequestCompletion::start(
      registrationRequest(userMobile, checkCode, password, _gradeID, ids->first, ids->second, inviter),
      kRegisterTag, [weak](const ServiceOutcome& outcome) {
        if (auto me = weak.lock()) me->replied(outcome);
      });
  // replied hides the indicator but keeps the pointer, so one left from an earlier attempt is
  // removed before a new one is shown.
  if (hud) hud->removeFromSuperview();
  hud = ProgressHUD::showHUDAddedTo(*view(), true);
  hud->setLabelText("提交中...");
}

void userRegisterController::replied(const ServiceOutcome& outcome) {
  // Cleared before any of the early returns, so the form can be submitted again after a failure or
  // a refusal.
  request_.reset();
  if (hud) hud->hide(true, 0.5);
  if (outcome.isTransportFailure()) {
    ReplyText::alert(kTitle, ReplyText::kBusy);
    return;
  }
  // The body is read only once a transport failure is ruled out; a reply without a usable token is
  // then shown as a refusal.
  auto token = tokenOf(outcome.json);
  if (!token) {
    ReplyText::alert(kTitle, ReplyText::refusal(outcome.json));
    return;
  }
  // The values are set before saveAutoLogin, and all of this happens before the welcome, whose
  // button starts the fetch of the user record.
  if (auto config = Single::sharedSingle().systemConfig()) {
    config->setUserName(userMobile);
    config->setPassword(_passWord->text());
    config->setAccessToken(*token);
    config->saveAutoLogin();
  }
  auto welcome = std::make_shared<AlertView>(kTitle, "恭喜您注册成功", "确定");
  // The user record is fetched and stored first; the road then enters the main tab bar.
  welcome->onClick = [](AlertView&, long) {
    // The handler captures nothing from this form, so it does not depend on the form still
    // existing when the welcome is dismissed.
    if (auto login = loginViewController::shared()) login->getUserInfo();
  };
  welcome->show();
}

}  // namespace zorbe
