/*
 * Edits one text, a name or an e-mail address depending on type, and reports a changed value to
 * the delegate before leaving the screen. The owner sets type, textName and delegate before the
 * view loads, since viewDidLoad picks the title and fills the field from them. Typing is filtered
 * by shouldChangeCharactersInRange, and the finish button runs changeNameOrEmial, which checks the
 * text and ends in backVC. firstName holds the starting text, and comparing with it tells whether
 * there is anything to report.
 */
#include "accounts/NameAndEmailViewController.h"

#include "accounts/loginViewController.h"
#include "app/ApplicationFont.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/Util.h"
#include "platform/text/Text.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

using namespace platform;

namespace {

constexpr const char* kPageName = "修改名称和Email页面";

void alert(const std::string& message) { std::make_shared<AlertView>("温馨提示", message, "确定")->show(); }

}  // namespace

void NameAndEmailViewController::viewDidLoad() {
  view()->setBackgroundColor(Color::white());
  // The button callbacks hold the screen weakly, because the screen owns the view that owns the
  // buttons and a strong pointer would close a cycle.
  std::weak_ptr<NameAndEmailViewController> weak =
      std::static_pointer_cast<NameAndEmailViewController>(shared_from_this());
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = type == 1 ? "修改邮箱" : "修改姓名";
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->backVC();
      },
      ControlEventTouchUpInside);
  header->rightButon->setTitle("完成");
  header->rightButon->titleLabel()->font = applicationFont(17);
  header->rightButon->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->changeNameOrEmial();
      },
      ControlEventTouchUpInside);
  view()->addSubview(header);

  firstField = std::make_shared<TextField>(Rect{10, 84, 296, 40});
  firstField->tag = kFieldTag;
  firstField->setIdentifier("firstField");
  firstField->font = applicationFont(16);
  firstField->layer.borderWidth = 1;
  firstField->layer.cornerRadius = 5;
  firstField->setText(textName);
  firstField->delegate = std::static_pointer_cast<NameAndEmailViewController>(shared_from_this());
  // Keeps the starting text apart from textName, which changeNameOrEmial overwrites once a value
  // passes its check.
  firstName = textName;
  view()->addSubview(firstField);
}

void NameAndEmailViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void NameAndEmailViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

// Builds the text as it would be after the edit and judges that: replacing one unit at 1 in "abc"
// with "XY" gives "aXYc". Lengths count UTF-16 units, so a character outside the basic plane
// counts as two towards the limit of 32.
bool NameAndEmailViewController::shouldChangeCharactersInRange(TextField& field, TextRange range,
                                                               const std::string& replacement) {
  std::u16string composed = text::toUtf16(field.text());
  // Location and length are both clamped to the current text, since replace throws when the
  // position lies beyond the end.
  const std::size_t location = std::min(range.location, composed.size());
  composed.replace(location, std::min(range.length, composed.size() - location), text::toUtf16(replacement));
  if (composed.size() > 32) return false;
  if (!composed.empty() && composed.back() == u' ') {
    alert("姓名不能含有空格");
    return false;
  }
  return true;
}

void NameAndEmailViewController::changeNameOrEmial() {
  firstField->resignFirstResponder();
  // Without a network the editor stays open with the typed text, and neither the checks nor the
  // delegate are reached.
  if (!Util::reachable()) {
    auto hud = ProgressHUD::showHUDAddedTo(*view(), true);
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("网络异常，请稍后再试");
    hud->hide(true, 0.5);
    return;
  }
  const std::string value = firstField->text();
  if (type == 1) {
    // An empty address returns at once, so it does not reach the comparison with firstName, unlike
    // an empty name.
    if (value.empty()) {
      alert("请输入邮箱");
      return;
    }
    if (!loginViewController::isEmail(value)) {
      isOk = false;
      if (!isShow) alert("邮箱格式错误");
    } else {
      isOk = true;
      textName = value;
    }
  } else if (value.empty()) {
    isOk = false;
    if (!isShow) alert("输入信息不能为空");
  } else {
    textName = value;
    isOk = true;
  }
  // Tested before isOk, so an unchanged text closes the editor whatever the check said, and the
  // delegate is not called.
  if (value == firstName) {
    backVC();
    return;
  }
  if (!isOk) return;
  // The delegate is held weakly; if it is gone, the editor still closes and the value remains only
  // in textName. A type other than 0 or 1 is checked like a name but reported to nobody.
  if (auto d = delegate.lock()) {
    if (type == 0) d->changeNameInfo(textName);
    if (type == 1) d->changeEmailInfo(textName);
  }
  backVC();
}

void NameAndEmailViewController::backVC() {
  // Set before the pop, so that another tap on the finish button while the screen is leaving does
  // not raise the alerts guarded by isShow.
  isShow = true;
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

}  // namespace zorbe
