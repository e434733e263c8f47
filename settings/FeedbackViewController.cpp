/*
 * Lets a signed-in user type a text and sends it to the message service, then reports the outcome
 * in an alert. viewDidLoad builds the screen and wires the two header buttons to back and commit.
 * commit reads the text view, stops on an empty text, and otherwise starts a request with this
 * object as its delegate. Both delegate callbacks turn the request into a ServiceOutcome and meet
 * in replied, where isSent picks the message. body and isSent are static, so another screen can
 * use the same request format and success rule.
 */
#include "settings/FeedbackViewController.h"

#include "app/ApplicationFont.h"
#include "app/NavHeaderView.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {

void showAlert(const std::string& message) {
  std::make_shared<AlertView>("温馨提示", message, "好的")->show();
}

}  // namespace

ordered_json FeedbackViewController::body(const std::string& content) {
  ordered_json fields = ordered_json::object();
  // ordered_json keeps the fields in the order they are assigned here. Every value is a string,
  // the flag and the numbers included.
  fields["content"] = content;
  fields["touser"] = "1";
  fields["ispublic"] = "false";
  fields["msgtype"] = "2";
  return fields;
}

bool FeedbackViewController::isSent(const ServiceOutcome& outcome) {
  // The object test has to come before find: on a value that is no object, find returns end(), and
  // the line below would count that reply as sent.
  if (outcome.isTransportFailure() || !outcome.json.is_object()) return false;
  const auto error = outcome.json.find("error");
  // get_ref throws on a value of another type, so is_string comes first. {} and {"error":""} count
  // as sent; {"error":null} and {"error":0} do not.
  return error == outcome.json.end() || (error->is_string() && error->get_ref<const std::string&>().empty());
}

void FeedbackViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  // The closures below are owned by views that this screen owns, so a strong pointer in them would
  // form a cycle and keep the screen alive.
  std::weak_ptr<FeedbackViewController> weak =
      std::static_pointer_cast<FeedbackViewController>(shared_from_this());
  view()->setBackgroundColor(Color::rgb255(237, 237, 237));

  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "意见与反馈";
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->back();
      },
      ControlEventTouchUpInside);
  header->rightButon->setTitle("提交");
  header->rightButon->titleLabel()->font = applicationFont(16);
  header->rightButon->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->commit();
      },
      ControlEventTouchUpInside);
  view()->addSubview(header);

  auto tip = std::make_shared<Label>(Rect{20, 74, screen.width() - 40, 66});
  tip->text =
      "       感谢您对我们的产品提出的宝贵意见和反馈，您留下的每个字符都将指导我们不断改进产品和服务！";
  tip->font = Font::system(14);
  tip->textColor = Color::rgb255(64, 64, 64);
  tip->numberOfLines = 0;
  view()->addSubview(tip);

  auto text = std::make_shared<TextView>(Rect{20, 140, screen.width() - 40, 132});
  text->setIdentifier("suggestView");
  text->layer.borderWidth = 1;
  text->layer.borderColor = Color::rgb255(211, 211, 211);
  text->layer.cornerRadius = 5;
  view()->addSubview(text);
  // The member is weak because the view tree owns the text view; its users lock it and do nothing
  // once it has gone.
  suggestView = text;
  // A touch on the screen outside the text view takes the keyboard away.
  view()->touchHandler = [weak](TouchPhase phase, Point) {
    auto me = weak.lock();
    if (!me || phase != TouchPhase::Began) return;
    if (auto shown = me->suggestView.lock()) shown->resignFirstResponder();
  };
}

void FeedbackViewController::viewDidAppear(bool) {
  if (auto text = suggestView.lock()) text->becomeFirstResponder();
}

void FeedbackViewController::back() {
  log::info("点击了返回按钮");
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void FeedbackViewController::commit() {
  auto text = suggestView.lock();
  if (!text) return;
  text->resignFirstResponder();
  const std::string content = text->text();
  if (content.empty()) {
    // Only a text of length zero stops here. Blanks or line breaks alone are sent, because this
    // screen does not trim.
    showAlert(kEmpty);
    return;
  }
  ServiceRequest request(endpoints::msg_send);
  request.fields(body(content));
  request.startAsynchronous(0, std::static_pointer_cast<FeedbackViewController>(shared_from_this()));
}

void FeedbackViewController::requestFinished(const std::shared_ptr<HttpRequest>& request) {
  // A finished request can still be a failure, as the service reports errors in the reply body; so
  // both callbacks leave the verdict to replied.
  replied(ServiceRequest::outcomeOf(endpoints::msg_send, request));
}

void FeedbackViewController::requestFailed(const std::shared_ptr<HttpRequest>& request) {
  replied(ServiceRequest::outcomeOf(endpoints::msg_send, request));
}

void FeedbackViewController::replied(const ServiceOutcome& outcome) {
  showAlert(isSent(outcome) ? kSent : kNotSent);
}

}  // namespace zorbe
