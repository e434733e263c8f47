/*
 * Sends a pupil's rating or error report to the service and turns the outcome into a short text
 * overlay. The tag given to send picks the endpoint, travels with the request and picks the
 * wording when the request comes back. A started request stays in the list until one of the two
 * delegate callbacks forgets it, and what is left there is what the destructor cancels.
 */
#include "answering/QuestionFeedbackRequests.h"

#include <algorithm>

#include "app/ServiceEndpoints.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

namespace {

// The success text of the service and what the pupil is shown for it.
struct Wording {
  const char* serviceText;
  const char* shownText;
};

// Null marks a tag without wording, for which both callbacks show nothing. The pointers lead to
// function statics, so they stay valid after the call.
const Wording* wordingOf(int tag) {
  static const Wording rating{"你的评价已经发送成功", "马上提交完成"};
  static const Wording report{"纠错试题已经发送成功", "提交成功"};
  if (tag == QuestionFeedbackRequests::kRatingTag) return &rating;
  if (tag == QuestionFeedbackRequests::kErrorReportTag) return &report;
  return nullptr;
}

}  // namespace

QuestionFeedbackRequests::QuestionFeedbackRequests(std::weak_ptr<platform::View> overlayView)
    : overlayView_(std::move(overlayView)) {}

QuestionFeedbackRequests::~QuestionFeedbackRequests() {
  for (const auto& request : requests_) request->clearDelegatesAndCancel();
}

void QuestionFeedbackRequests::send(int tag, nlohmann::ordered_json body) {
  const auto& endpoint =
      tag == kRatingTag ? endpoints::exam_questiongoodbad : endpoints::exam_errquestionback;
  ServiceRequest request(endpoint);
  request.fields(body);
  // weak_from_this is empty unless a shared_ptr owns this object, so the owner must hold it in one
  // for the callbacks to arrive.
  requests_.push_back(request.startAsynchronous(tag, weak_from_this()));
}

std::string QuestionFeedbackRequests::finishedText(int tag, const std::string& reply) {
  const Wording* wording = wordingOf(tag);
  if (!wording) return {};
  if (ServiceRequest::replyContainsError(reply)) return kRefusedText;
  const auto json = ServiceRequest::parseReply(reply);
  // Only a JSON object with a text "msg" says something the pupil can be shown.
  if (!json.is_object() || !json.contains("msg") || !json["msg"].is_string()) return kRefusedText;
  const auto msg = json["msg"].get<std::string>();
  // Any other msg is shown word for word; an empty one gives an empty text and so no overlay.
  return msg == wording->serviceText ? wording->shownText : msg;
}

void QuestionFeedbackRequests::requestFinished(const std::shared_ptr<platform::HttpRequest>& request) {
  forget(request);
  const auto text = finishedText(request->tag(), request->responseString());
  if (!text.empty()) showOverlay(text);
}

void QuestionFeedbackRequests::requestFailed(const std::shared_ptr<platform::HttpRequest>& request) {
  forget(request);
  if (wordingOf(request->tag())) showOverlay(kNetworkFailureText);
}

void QuestionFeedbackRequests::forget(const std::shared_ptr<platform::HttpRequest>& request) {
  std::erase(requests_, request);
}

void QuestionFeedbackRequests::showOverlay(const std::string& text) {
  auto view = overlayView_.lock();
  if (!view) return;
  auto hud = platform::ProgressHUD::showHUDAddedTo(*view, true);
  hud->setMode(platform::ProgressHUDMode::Text);
  hud->setLabelText(text);
  hud->hide(true, kOverlaySeconds);
}

}  // namespace zorbe
