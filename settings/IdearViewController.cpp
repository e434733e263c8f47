/*
 * Sends a trimmed feedback text to the message service and leaves for the root screen once the
 * user confirms the success dialog. commit checks the text, shows a progress overlay and starts
 * the request with this object as its delegate. Both callbacks end in replied, which removes the
 * overlay before it shows a result. The request fields and the success test come from
 * FeedbackViewController, so a change there changes this screen too.
 */
#include "settings/IdearViewController.h"

#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/SIAlertView.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ProgressHUD.h"
#include "settings/FeedbackViewController.h"

namespace zorbe {

using namespace platform;

namespace {

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  // For a blank text begin is npos, and substr would throw on it, hence the early return.
  if (begin == std::string::npos) return {};
  // The + 1 makes the last kept character part of the length: for "  ok " begin is 2 and the last
  // position 3, so 3 - 2 + 1 = 2 characters remain. Only these four ASCII characters are cut; a
  // full-width space stays.
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

void dialog(const std::string& message, SIAlertViewHandler onClose = {}) {
  auto alert = std::make_shared<SIAlertView>("温馨提示", message);
  alert->addButtonWithTitle("确定", 0, std::move(onClose));
  alert->show();
}

}  // namespace

void IdearViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  std::weak_ptr<IdearViewController> weak = std::static_pointer_cast<IdearViewController>(shared_from_this());
  view()->setBackgroundColor(Color::rgb255(241, 241, 241));
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "意见与反馈";
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->back();
      },
      ControlEventTouchUpInside);
  header->rightButon->setImage(Picture::named("wjmmsubmit.png"));
  header->rightButon->setImage(Picture::named("wjmmsubmit-2.png"), ControlStateHighlighted);
  header->rightButon->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->commit();
      },
      ControlEventTouchUpInside);
  view()->addSubview(header);
  auto text = std::make_shared<TextView>(Rect{10, 74, screen.width() - 20, 160});
  text->setIdentifier("suggestView");
  text->layer.borderWidth = 1;
  text->layer.borderColor = Color{0, 0, 0, 0.18};
  text->layer.shadowOpacity = 0.2;
  text->layer.shadowOffset = {0, 1};
  view()->addSubview(text);
  suggestView = text;
}

// begin and end must get the same page name, so both use kPageName.
void IdearViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }
void IdearViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

void IdearViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void IdearViewController::showClearSheet() {
  auto self = std::static_pointer_cast<IdearViewController>(shared_from_this());
  std::make_shared<ActionSheet>("", self, "取消", "清除文字", std::vector<std::string>{})
      ->showInView(*view());
}

void IdearViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, long index) {
  // Only the clearing button empties the text; with "取消" or any other index it stays as typed.
  if (index == sheet.destructiveButtonIndex)
    if (auto text = suggestView.lock()) text->setText("");
}

void IdearViewController::commit() {
  auto text = suggestView.lock();
  if (!text) return;
  text->resignFirstResponder();
  // The trimmed copy is only for the check and the request; the text view keeps what was typed.
  const std::string content = trimmed(text->text());
  if (content.empty()) {
    // Built by hand because dialog has no way to add a picture.
    auto alert = std::make_shared<SIAlertView>("温馨提示", "您还没有输入任何内容");
    auto picture = std::make_shared<ImageView>(Rect{0, 0, 300, 44});
    picture->setImage(Picture::named("pingceheader.png"));
    alert->setupImage(picture);
    alert->addButtonWithTitle("确定", 0, {});
    alert->show();
    return;
  }
  // The overlay stays up until replied dismisses it, so each way a request can end has to lead
  // there.
  ProgressHUD::showStatus("发送中");
  ServiceRequest request(endpoints::msg_send);
  request.fields(FeedbackViewController::body(content));
  request.startAsynchronous(0, std::static_pointer_cast<IdearViewController>(shared_from_this()));
}

void IdearViewController::requestFinished(const std::shared_ptr<HttpRequest>& request) {
  replied(ServiceRequest::outcomeOf(endpoints::msg_send, request));
}

void IdearViewController::requestFailed(const std::shared_ptr<HttpRequest>& request) {
  replied(ServiceRequest::outcomeOf(endpoints::msg_send, request));
}

void IdearViewController::replied(const ServiceOutcome& outcome) {
  ProgressHUD::dismiss();
  if (!FeedbackViewController::isSent(outcome)) {
    // The screen and its text stay, so the user can press submit again without retyping.
    dialog("发送失败，请稍后再试");
    return;
  }
  std::weak_ptr<IdearViewController> weak = std::static_pointer_cast<IdearViewController>(shared_from_this());
  // The way back to the root waits for the button, so the user sees the result first. The weak
  // pointer lets the dialog outlive the screen.
  dialog("发送成功", [weak](SIAlertView&) {
    if (auto me = weak.lock())
      if (auto nav = me->navigationController()) nav->popToRootViewControllerAnimated(true);
  });
}

}  // namespace zorbe
