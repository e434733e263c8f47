#pragma once

#include <memory>
#include <string>

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace zorbe {

class NavHeaderView;

// The lucky-wheel tab, root of the third tab ("欢乐大转盘"): the web-apps host's page
// "/mrotatepaper/index" for the signed-in pupil, who is named to it only by the access token in the
// address. The page loads when the view is first built and again after every sign-in
// ("LoginReload"), whether the tab shows or not; its loads are shown by an overlay on the screen's
// own view. A shake only writes a log line. Main thread only.
class ShakeViewController : public platform::ViewController, public platform::WebViewDelegate {
 public:
  static constexpr const char* kTitle = "欢乐大转盘";
  static constexpr const char* kPageName = "撸一撸页面";
  static constexpr const char* kPagePath = "/mrotatepaper/index";
  static constexpr const char* kLoadingText = "正在加载...";
  static constexpr const char* kServerErrorText = "系统错误，请稍后再试...";
  static constexpr const char* kNoNetworkText = "请检查网络...";
  static constexpr const char* kShakeLogLine = "shake begin ....";
  // How long the error overlay shows before it hides itself.
  static constexpr double kErrorSeconds = 1.5;

  ShakeViewController();
  ~ShakeViewController() override;
  std::string typeName() const override { return "ShakeViewController"; }

  // The page's address with the current access token (percent-encoded as the query value).
  static std::string pageAddress();

  std::shared_ptr<platform::WebView> classChartView;
  std::weak_ptr<NavHeaderView> navView;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void addWebView();
  void setupNav();
  // Loads the page again with the current token (after a sign-in).
  void reload();

  // The overlay on the screen's view: the loading status, or an error text that hides itself.
  std::shared_ptr<platform::ProgressHUD> overlay() const;

  void webViewDidStartLoad(platform::WebView& webView) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;
  void didFailLoadWithError(platform::WebView& webView, const platform::WebViewError& error) override;

  void motionBegan(platform::EventSubtype subtype) override;

 private:
  void showOverlay(platform::ProgressHUDMode mode, const std::string& text, double seconds);
  void hideOverlay();
};

}  // namespace zorbe
