#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ServiceRequest.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/View.h"

namespace zorbe {

// The answering screen's ratings ("/exam/questiongoodbad") and error reports
// ("/exam/errquestionback") in flight, and the overlay that tells the pupil how each went. The
// screen owns it; the requests hold it weakly, and it cancels those still running when it goes, so
// a reply that comes after the screen has closed reaches nobody.
class QuestionFeedbackRequests : public platform::HttpRequestDelegate,
                                 public std::enable_shared_from_this<QuestionFeedbackRequests> {
 public:
  static constexpr int kRatingTag = 5001, kErrorReportTag = 5002;
  // The time the overlay stays.
  static constexpr double kOverlaySeconds = 1.0;

  // The overlay shows over `overlayView` (the screen's view).
  explicit QuestionFeedbackRequests(std::weak_ptr<platform::View> overlayView);
  ~QuestionFeedbackRequests() override;

  // POSTs the body (the token is added) with the tag: a rating or an error report.
  void send(int tag, nlohmann::ordered_json body);
  // The overlay's text for a finished request of the tag; empty for another tag.
  static std::string finishedText(int tag, const std::string& reply);
  // The overlay's text for a request that failed on its way.
  static constexpr const char* kNetworkFailureText = "网络异常,请检查网络";
  static constexpr const char* kRefusedText = "提交失败,请稍后再试";

  std::size_t inFlight() const { return requests_.size(); }

  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

 private:
  void showOverlay(const std::string& text);
  void forget(const std::shared_ptr<platform::HttpRequest>& request);

  std::weak_ptr<platform::View> overlayView_;
  std::vector<std::shared_ptr<platform::HttpRequest>> requests_;
};

}  // namespace zorbe
