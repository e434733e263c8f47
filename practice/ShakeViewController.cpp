/*
 * Shows one web page under a header and keeps its loading state visible. viewDidLoad builds the
 * web view and starts the first load; a sign-in notification leads through reload to another, with
 * the address rebuilt from the token held at that moment. The web view reports back through the
 * delegate callbacks, which put up, clear or replace the overlay. The controller must already be
 * owned by a shared_ptr when viewDidLoad runs, because the observer and the delegate both come
 * from shared_from_this.
 */
#include "practice/ShakeViewController.h"

#include "app/AppSettings.h"
#include "app/CustomTabBar.h"
#include "app/NavHeaderView.h"
#include "app/PageViewLog.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/Util.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"

namespace zorbe {

using namespace platform;

namespace {

constexpr const char* kLoginReload = "LoginReload";

Color pageColor() { return Color{0.859, 0.945, 0.925, 1.0}; }

}  // namespace

ShakeViewController::ShakeViewController() { title = kTitle; }

ShakeViewController::~ShakeViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

std::string ShakeViewController::pageAddress() {
  auto config = Single::sharedSingle().systemConfig();
  // Without a system config the token is empty and the address simply ends in "?token=".
  const std::string token = config ? config->accessToken() : std::string();
  return AppSettings::shared().webAppsHost() + kPagePath + "?token=" + Url::encode(token);
}

void ShakeViewController::viewDidLoad() {
  // The notification centre keeps this closure, so a strong pointer here would hold the screen
  // alive and its destructor, which removes the observer, would not run.
  std::weak_ptr<ShakeViewController> weak = std::static_pointer_cast<ShakeViewController>(shared_from_this());
  NotificationCenter::defaultCenter().addObserver(this, kLoginReload, nullptr, [weak](const auto&) {
    if (auto me = weak.lock()) me->reload();
  });
  view()->setBackgroundColor(pageColor());
  // The web view goes in before the header, so the header lies on top where the two overlap.
  addWebView();
  setupNav();
}

void ShakeViewController::addWebView() {
  const Rect screen = Screen::mainScreen().bounds();
  classChartView = std::make_shared<WebView>(Rect{0, 40, screen.width(), screen.height() - 35});
  classChartView->setBackgroundColor(pageColor());
  classChartView->delegate = std::static_pointer_cast<ShakeViewController>(shared_from_this());
  view()->addSubview(classChartView);
  classChartView->loadRequest(pageAddress());
}

void ShakeViewController::setupNav() {
  auto header = std::make_shared<NavHeaderView>();
  view()->addSubview(header);
  navView = header;
  header->titleLabel->setBackgroundColor(Color::clear());
  header->titleLabel->text = kTitle;
  header->titleLabel->adjustsFontSizeToFitWidth = true;
}

void ShakeViewController::reload() {
  if (classChartView) classChartView->loadRequest(pageAddress());
}

void ShakeViewController::viewDidAppear(bool) {
  PageViewLog::begin(kPageName);
  if (auto bar = Single::sharedSingle().mainTabBar) bar->showBar();
}

void ShakeViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

std::shared_ptr<ProgressHUD> ShakeViewController::overlay() const {
  // The check comes first so that looking for an overlay does not ask for a view that has not been
  // loaded.
  return isViewLoaded() ? ProgressHUD::HUDForView(*const_cast<ShakeViewController*>(this)->view()) : nullptr;
}

void ShakeViewController::hideOverlay() {
  while (auto shown = overlay()) {
    shown->removeFromSuperview();
  }
}

void ShakeViewController::showOverlay(ProgressHUDMode mode, const std::string& text, double seconds) {
  // Clearing first keeps overlays from piling up when one load starts before another has ended.
  hideOverlay();
  auto hud = ProgressHUD::showHUDAddedTo(*view(), true);
  hud->setMode(mode);
  hud->setLabelText(text);
  // With 0 seconds the overlay stays until a later callback removes it.
  if (seconds > 0) hud->hide(true, seconds);
}

void ShakeViewController::webViewDidStartLoad(WebView&) {
  showOverlay(ProgressHUDMode::Indeterminate, kLoadingText, 0);
}

void ShakeViewController::webViewDidFinishLoad(WebView&) { hideOverlay(); }

void ShakeViewController::didFailLoadWithError(WebView&, const WebViewError&) {
  hideOverlay();
  showOverlay(ProgressHUDMode::Error, Util::reachable() ? kServerErrorText : kNoNetworkText, kErrorSeconds);
}

void ShakeViewController::motionBegan(EventSubtype subtype) {
  if (subtype == EventSubtype::MotionShake) log::info("{}", kShakeLogLine);
}

}  // namespace zorbe
