#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/kits/ZBarReaderViewController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "settings/AlertMsgView.h"

namespace zorbe {

struct ServiceOutcome;

// The timetable ("我的课程表") of a pupil of the teaching centre: the month's page of the product
// web site, and the check-in to a lesson: the teacher's QR code is scanned, the service looks the
// lesson up, the pupil confirms it on a panel and the service records the attendance.
class ClassChartViewController : public platform::ViewController,
                                 public platform::WebViewDelegate,
                                 public platform::ZBarReaderDelegate,
                                 public AlertMsgViewDelegate {
 public:
  static constexpr const char* kNotALessonCode = "请确认您扫描的是教师端二维码，然后重试";
  static constexpr const char* kConfirmed = "上课确认成功!";
  static constexpr const char* kNotConfirmed = "上课确认失败，请重试...";

  std::string typeName() const override { return "ClassChartViewController"; }

  // The text of the last scanned code.
  std::string result;
  std::shared_ptr<platform::WebView> webView;

  void viewDidLoad() override;
  void popViewController();
  void scanBtnClick();
  // A scanned text, as the scanner reports it (also for tests, without a scanner to close).
  void scanned(const std::string& text, platform::ViewController* scanner = nullptr);

  // Whether a scanned text is a teacher's lesson code: standard Base64 of a UTF-8 JSON object whose
  // "T" reads "09".
  static bool isLessonCode(const std::string& text);
  // Whether a confirmation reply is the JSON string ok (exactly `"ok"`).
  static bool isConfirmed(const ServiceOutcome& outcome);
  // The address of the month's page (the token percent-encoded).
  static std::string monthPageAddress();
  // The one scanner screen of the process.
  static std::shared_ptr<platform::ZBarReaderViewController> sharedScanner();

  void webViewDidStartLoad(platform::WebView& view) override;
  void webViewDidFinishLoad(platform::WebView& view) override;
  void didFailLoadWithError(platform::WebView& view, const platform::WebViewError& error) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(
      platform::ZBarReaderViewController& reader, const platform::ZBarReaderResults& results) override;
  void imagePickerControllerDidCancel(platform::ZBarReaderViewController& reader) override;
  void alerMsgViewSureBtnDidClick(AlertMsgView& panel) override;

 private:
  void checkCode(const std::string& code);
  void lookUp(const std::string& code);
  void showLookup(const ServiceOutcome& outcome, const std::string& code);
};

}  // namespace zorbe
