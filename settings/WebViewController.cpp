/*
 * Shows a web page, either from an address or from HTML text, under a header with a back button.
 * viewDidLoad makes this object the web view's delegate and starts the load; the delegate methods
 * then put a progress overlay on the web view and take it off again. url and htmlString are read
 * once, in viewDidLoad, so they have to be set before the view loads.
 */
#include "settings/WebViewController.h"

#include "app/NavHeaderView.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

using namespace platform;

// The header exists from construction on, so it can be given its title before the view loads.
WebViewController::WebViewController() : navView(std::make_shared<NavHeaderView>()) {}

void WebViewController::viewDidLoad() {
  const Rect screen = Screen::mainScreen().bounds();
  auto self = std::static_pointer_cast<WebViewController>(shared_from_this());
  std::weak_ptr<WebViewController> weak = self;
  navView->leftButton->setBackgroundImage(Picture::named("back_n.png"));
  navView->leftButton->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->back();
      },
      ControlEventTouchUpInside);
  navView->rightButon->setHidden(true);
  view()->addSubview(navView);

  webView = std::make_shared<WebView>(Rect{0, 60, screen.width(), screen.height() - 60});
  webView->setIdentifier("webView");
  webView->setBackgroundColor(Color::clear());
  // Set before any load starts, so that the first start callback already reaches this object.
  webView->delegate = self;
  view()->addSubview(webView);
  // With both, the HTML load replaces the address's (whose cancellation shows nothing).
  if (!url.empty()) webView->loadRequest(Url::escapedOnce(url));
  if (!htmlString.empty()) webView->loadHTMLString(htmlString, "");
}

void WebViewController::back() {
  // Leaving during a load takes the overlay away at once, without animation.
  if (webView) ProgressHUD::hideHUDForView(*webView, false);
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void WebViewController::webViewDidStartLoad(WebView& view) {
  // A page can start several loads; removing the earlier overlay first keeps them from stacking.
  ProgressHUD::hideHUDForView(view, false);
  auto hud = ProgressHUD::showHUDAddedTo(view, true);
  hud->setLabelText(kLoading);
}

void WebViewController::webViewDidFinishLoad(WebView& view) { ProgressHUD::hideHUDForView(view, true); }

void WebViewController::didFailLoadWithError(WebView& view, const WebViewError& error) {
  ProgressHUD::hideHUDForView(view, false);
  // A load replaced by another is no failure of the page.
  if (error.code == HttpRequest::RequestCancelledErrorType) return;
  auto hud = ProgressHUD::showHUDAddedTo(view, true);
  hud->setMode(ProgressHUDMode::Error);
  hud->setLabelText(kFailed);
  // No later callback is due after a failure, so the error overlay has to hide itself.
  hud->hide(true, 1.5);
}

}  // namespace zorbe
