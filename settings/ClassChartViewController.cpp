/*
 * Shows the month's web page and runs the check-in as a chain: scanBtnClick opens the shared
 * scanner, scanned closes it, checkCode tests the text locally, lookUp asks the service and
 * showLookup puts up a panel. The panel's button comes back through alerMsgViewSureBtnDidClick,
 * which sends the confirmation. Requests block, so they run on a global queue and their results
 * return to the main queue before touching the screen. The code travels as an argument and then
 * inside the panel, so a later scan cannot change a check-in already under way.
 */
#include "settings/ClassChartViewController.h"

#include "app/AppSettings.h"
#include "app/CustomTabBar.h"
#include "app/DirectionZBarReaderViewController.h"
#include "app/NavHeaderView.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "app/Util.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Url.h"
#include "platform/text/Base64.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

using namespace platform;
using nlohmann::ordered_json;

namespace {

void alert(const std::string& title, const std::string& message, const std::string& button) {
  std::make_shared<AlertView>(title, message, button)->show();
}

}  // namespace

// Each step can refuse: text that is not Base64, bytes that are not JSON, a value that is not an
// object, or another "T". For example "eyJUIjoiMDkifQ==" decodes to {"T":"09"} and passes. Parsing
// is told not to throw, so bad input yields a discarded value that fails the object test.
bool ClassChartViewController::isLessonCode(const std::string& text) {
  auto bytes = Base64::decode(text);
  if (!bytes) return false;
  // The JSON reader refuses bytes that are not UTF-8.
  auto json = ordered_json::parse(*bytes, nullptr, false);
  return json.is_object() && json.contains("T") && text::valueText(json["T"]) == "09";
}

// Compares the raw reply, quotes included, so a bare ok or one with extra spaces counts as not
// confirmed.
bool ClassChartViewController::isConfirmed(const ServiceOutcome& outcome) {
  return !outcome.isTransportFailure() && outcome.reply == "\"ok\"";
}

std::string ClassChartViewController::monthPageAddress() {
  return AppSettings::shared().webSiteHost() + "/month/" + Url::encode(ServiceRequest::currentAccessToken());
}

std::shared_ptr<ZBarReaderViewController> ClassChartViewController::sharedScanner() {
  static std::shared_ptr<ZBarReaderViewController> scanner;
  // Created at the first use and then kept for good. The test has no lock, so calls belong on one
  // thread.
  if (!scanner) scanner = std::make_shared<DirectionZBarReaderViewController>();
  return scanner;
}

void ClassChartViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  auto self = std::static_pointer_cast<ClassChartViewController>(shared_from_this());
  std::weak_ptr<ClassChartViewController> weak = self;
  if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
  view()->setBackgroundColor(Color::white());

  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "我的课程表";
  header->titleLabel->setBackgroundColor(Color::clear());
  header->titleLabel->adjustsFontSizeToFitWidth = true;
  header->leftButton->setBackgroundImage(Picture::named("back_n"));
  header->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->popViewController();
      },
      ControlEventTouchUpInside);
  header->rightButon->setHidden(true);
  view()->addSubview(header);

  webView = std::make_shared<WebView>(Rect{0, 60, screen.width(), screen.height() - 60});
  webView->setIdentifier("timetable");
  webView->setBackgroundColor(Color::white());
  // Set before loadRequest, so that the start of the first load already reaches
  // webViewDidStartLoad.
  webView->delegate = self;
  view()->addSubview(webView);
  // The address carries the token: it is never logged.
  webView->loadRequest(monthPageAddress());

  auto scan = std::make_shared<Button>(Rect{screen.width() - 71, screen.height() - 71, 61, 61});
  scan->setIdentifier("scan");
  scan->setBackgroundImage(Picture::named("skqr_xfb"));
  scan->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->scanBtnClick();
      },
      ControlEventTouchUpInside);
  view()->addSubview(scan);
}

void ClassChartViewController::popViewController() {
  // webView is null until viewDidLoad has run. The loading indicator is taken down before the
  // screen leaves.
  if (webView) ProgressHUD::hideHUDForView(*webView, false);
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void ClassChartViewController::webViewDidStartLoad(WebView& view) {
  // Removes an indicator still showing first, so repeated starts do not stack several on the page.
  ProgressHUD::hideHUDForView(view, false);
  ProgressHUD::showHUDAddedTo(view, true)->setLabelText("正在加载...");
}

void ClassChartViewController::webViewDidFinishLoad(WebView& view) {
  ProgressHUD::hideHUDForView(view, true);
}

void ClassChartViewController::didFailLoadWithError(WebView& view, const WebViewError& error) {
  ProgressHUD::hideHUDForView(view, false);
  // A cancelled load is not an error for the user: the loading indicator goes and no message
  // follows.
  if (error.code == HttpRequest::RequestCancelledErrorType) return;
  auto hud = ProgressHUD::showHUDAddedTo(view, true);
  // Reuses the indicator's place for the message, worded by whether the network is reachable, and
  // hides it after 1.5 seconds.
  hud->setMode(ProgressHUDMode::Error);
  hud->setLabelText(Util::reachable() ? "系统错误，请稍后再试..." : "请检查网络...");
  hud->hide(true, 1.5);
}

void ClassChartViewController::scanBtnClick() {
  if (!Device::currentDevice().cameraAvailable) {
    alert("Error", "Reader not supported by the current device", "OK");
    return;
  }
  auto scanner = sharedScanner();
  // The scanner is shared by the whole process, so the delegate is set anew each time before it is
  // shown.
  scanner->readerDelegate = std::static_pointer_cast<ClassChartViewController>(shared_from_this());
  presentViewController(scanner, true);
}

void ClassChartViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ZBarReaderViewController& reader, const ZBarReaderResults& results) {
  // With no symbol the scanner stays open; with several, only the first is used.
  if (results.symbols.empty()) return;
  scanned(results.symbols.front().data, &reader);
}

void ClassChartViewController::imagePickerControllerDidCancel(ZBarReaderViewController& reader) {
  reader.dismissViewControllerAnimated(true);
}

void ClassChartViewController::scanned(const std::string& text, ViewController* scanner) {
  result = text;
  ProgressHUD::showStatus("正在验证二维码...");
  std::weak_ptr<ClassChartViewController> weak =
      std::static_pointer_cast<ClassChartViewController>(shared_from_this());
  // Runs possibly after the dismissal animation, when this screen may be gone; the weak pointer
  // then ends the check-in quietly.
  auto check = [weak, text] {
    if (auto me = weak.lock()) me->checkCode(text);
  };
  // The code is read once the scanner has gone.
  if (scanner) {
    scanner->dismissViewControllerAnimated(true, check);
  } else {
    check();
  }
}

// Takes down the status that scanned put up, then tests the code before the network, so a wrong
// code is reported even offline and sends no request.
void ClassChartViewController::checkCode(const std::string& code) {
  ProgressHUD::dismiss();
  if (!isLessonCode(code)) {
    alert("上课确认失败！", kNotALessonCode, "好的");
    return;
  }
  if (!Util::reachable()) {
    ProgressHUD::showError("请连接网络后重试！", 1.0);
    return;
  }
  lookUp(code);
}

void ClassChartViewController::lookUp(const std::string& code) {
  std::weak_ptr<ClassChartViewController> weak =
      std::static_pointer_cast<ClassChartViewController>(shared_from_this());
  ServiceRequest request(endpoints::file_getresourceinfo);
  request.field("code", code);
  // The request and the code are captured by value, since the worker outlives this call. The
  // controller is held weakly and locked only on the main queue, so a reply that arrives after the
  // screen has gone is dropped.
  dispatchGlobal(QueuePriority::High, [weak, request, code] {
    auto outcome = request.runSynchronous();
    dispatchMain([weak, outcome = std::move(outcome), code] {
      if (auto me = weak.lock()) me->showLookup(outcome, code);
    });
  });
}

// Sorts the reply into three cases: an object with "error" gives an alert, any other object goes
// to the panel, and a transport failure or a reply of another kind becomes an empty object. The
// panel then finds no "IsCheck" and shows its failure form with an empty message.
void ClassChartViewController::showLookup(const ServiceOutcome& outcome, const std::string& code) {
  const ordered_json& reply = outcome.json;
  if (!outcome.isTransportFailure() && reply.is_object() && reply.contains("error")) {
    const auto message = reply.find("errormsg");
    alert("提示", message != reply.end() && !message->is_null() ? text::valueText(*message) : std::string(),
          "好的");
    return;
  }
  auto panel = std::make_shared<AlertMsgView>(
      !outcome.isTransportFailure() && reply.is_object() ? reply : ordered_json::object(), code);
  panel->delegate = std::static_pointer_cast<ClassChartViewController>(shared_from_this());
  view()->addSubview(panel);
}

// Sends the code kept by the panel, not result, which the next scan overwrites. The panel is read
// only during this call, because it closes itself right after.
void ClassChartViewController::alerMsgViewSureBtnDidClick(AlertMsgView& panel) {
  ProgressHUD::showStatus("正在完成上课确认...");
  ServiceRequest request(endpoints::file_addresource);
  request.field("code", panel.code()).field("content", "");
  // Captures just the request and nothing of the controller, so the outcome is shown even if the
  // user has left the timetable meanwhile.
  dispatchGlobal(QueuePriority::High, [request] {
    auto outcome = request.runSynchronous();
    log::info("上课确认返回 {}", outcome.reply);
    const bool confirmed = isConfirmed(outcome);
    dispatchMain([confirmed] {
      // The progress status is removed before the success or error message takes its place.
      ProgressHUD::dismiss();
      if (confirmed) {
        ProgressHUD::showSuccess(kConfirmed);
      } else {
        ProgressHUD::showError(kNotConfirmed);
      }
    });
  });
}

}  // namespace zorbe
