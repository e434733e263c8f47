#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

struct ServiceOutcome;

// The feedback screen ("意见与反馈"): the pupil's text goes to the service as a message of kind 2
// to the system sender (user 1). Each "提交" sends once and shows one alert; the text stays.
class FeedbackViewController : public platform::ViewController, public platform::HttpRequestDelegate {
 public:
  static constexpr const char* kSent = "提交成功，谢谢您！";
  static constexpr const char* kNotSent = "提交失败，请稍后再试~";
  static constexpr const char* kEmpty = "请输入意见后提交~";

  std::string typeName() const override { return "FeedbackViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void commit();
  void back();

  // The request body of a text, exactly as typed.
  static nlohmann::ordered_json body(const std::string& content);
  // Sent only when the reply is a JSON object whose "error" is absent or the empty text; no JSON,
  // another JSON value or a transport failure is a failure.
  static bool isSent(const ServiceOutcome& outcome);

  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

  std::weak_ptr<platform::TextView> suggestView;

 private:
  void replied(const ServiceOutcome& outcome);
};

}  // namespace zorbe
