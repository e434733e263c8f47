#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace zorbe {

class NavHeaderView;

// One web page or one piece of HTML text under a header bar with a back button (the notices' links
// and bodies). The opener sets `url` or `htmlString` before the view loads; with both, the HTML
// text is what shows. The loading overlay covers the web view only, so back works during a load.
class WebViewController : public platform::ViewController, public platform::WebViewDelegate {
 public:
  static constexpr const char* kLoading = "载入中...";
  static constexpr const char* kFailed = "载入失败";

  WebViewController();
  std::string typeName() const override { return "WebViewController"; }

  std::shared_ptr<NavHeaderView> navView;
  std::string url;
  std::string htmlString;
  std::shared_ptr<platform::WebView> webView;

  void viewDidLoad() override;
  void back();

  void webViewDidStartLoad(platform::WebView& view) override;
  void webViewDidFinishLoad(platform::WebView& view) override;
  void didFailLoadWithError(platform::WebView& view, const platform::WebViewError& error) override;
};

}  // namespace zorbe
