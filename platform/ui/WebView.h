#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/URLRequest.h"
#include "platform/ui/HtmlDescription.h"
#include "platform/ui/View.h"

namespace zorbe::platform {

class HeadlessPageHost;
class HttpRequest;
class PageHost;
class WebView;

// The kinds of navigation a web view asks its delegate about, with the phone platform's values.
enum class WebViewNavigationType {
  LinkClicked = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = 5,
};

// Why a load failed. `code` is the HTTP client's transport code (1 no connection, 2 timed out,
// 4 cancelled, ...) for a request that went out, or one of the codes below.
struct WebViewError {
  static constexpr int kFileDoesNotExist = 100;  // a file address whose file cannot be read
  static constexpr int kUnsupportedURL = 101;    // an address that is neither file, http nor https
  int code = 0;
  std::string message;
  std::string failingURL;
};

// Told of a web view's loads, on the main thread. Each load that starts reports its start and then
// either its finish or its failure, once each, whatever the reply's status. A load replaced by
// another load fails with the cancellation code (HttpRequest::RequestCancelledErrorType) before the
// new one starts, unless its own start had not been told yet (then nothing of it is told); a load
// ended by stopLoading reports no finish and no failure.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Asked before every navigation: each loadRequest and loadHTMLString (navigation type Other) and
  // each link tap (LinkClicked). False refuses it: nothing is loaded and nothing more is reported.
  virtual bool shouldStartLoadWithRequest(WebView& webView, const URLRequest& request,
                                          WebViewNavigationType navigationType) {
    (void)webView;
    (void)request;
    (void)navigationType;
    return true;
  }
  virtual void webViewDidStartLoad(WebView& webView) { (void)webView; }
  virtual void webViewDidFinishLoad(WebView& webView) { (void)webView; }
  virtual void didFailLoadWithError(WebView& webView, const WebViewError& error) {
    (void)webView;
    (void)error;
  }
};

// Receives the messages the page sends over the page bridge, on the main thread.
class WebViewMessageHandler {
 public:
  virtual ~WebViewMessageHandler() = default;
  virtual void webViewDidReceiveMessage(WebView& webView, const std::string& name,
                                        const nlohmann::ordered_json& value) = 0;
};

// A resource the loaded document references (an img or script src, a link href), as loaded.
struct WebViewResource {
  enum class Source {
    Cache,    // the process's URL cache answered it
    File,     // a file address whose file exists
    Missing,  // neither: the headless view fetches no resource over the network
  };
  std::string url;  // absolute, resolved against the document's address
  Source source = Source::Missing;
};

// A web view: a document loaded from an HTML text with a base address or from an address, its page
// run by a page host (headless unless one is given). Loads run off the main thread and finish on
// it: an http or https address goes through the HTTP client, a file address is read from disk,
// and the process's URL cache is asked first for the document and for every resource it references.
// Messages to the page go through the page host (held until the page is ready); the page's
// messages reach the message handler on the main thread.
class WebView : public View {
 public:
  explicit WebView(Rect frame = {}, std::shared_ptr<PageHost> host = nullptr);
  ~WebView() override;
  std::string typeName() const override { return "WebView"; }

  std::weak_ptr<WebViewDelegate> delegate;
  void setMessageHandler(std::weak_ptr<WebViewMessageHandler> handler) {
    messageHandler_ = std::move(handler);
  }

  // Loads the HTML text as a document at `baseURL` (its relative references resolve against it;
  // an empty base is "about:blank").
  void loadHTMLString(std::string html, std::string baseURL);
  void loadRequest(const URLRequest& request);
  void loadRequest(const std::string& url) { loadRequest(URLRequest{url, url}); }
  // Ends the load in progress, if any, without reporting it; the page shown stays.
  void stopLoading();
  bool isLoading() const { return loading_; }
  // A person taps a link of the shown page: the delegate is asked (LinkClicked) and, if it allows,
  // the view loads the link's address. False when no page is shown or the delegate refused.
  bool tapLink(const std::string& href);
  // A person taps the link whose text is `text` (the first of that text in the shown page): only
  // an http or https link is followed (through tapLink). False when there is none.
  bool tapLinkText(const std::string& text);

  // The shown document: its address, its title (the text of its title element) and its resources.
  const URLRequest& request() const { return request_; }
  const std::string& title() const { return title_; }
  // What the shown document shows: its visible text and its links (HtmlDescription).
  const std::string& text() const { return description_.text; }
  const std::vector<HtmlDescription::Link>& links() const { return description_.links; }
  const std::vector<WebViewResource>& resources() const { return resources_; }

  // The page bridge.
  void postMessage(const std::string& name, const nlohmann::ordered_json& value = nullptr);
  PageHost& pageHost() const { return *host_; }
  // Makes the page host of a web view made without one (unset or null: the headless host); the
  // program sets it once at its start.
  static std::function<std::shared_ptr<PageHost>()>& defaultPageHostMaker();
  // The page host when it is the headless one (else null).
  HeadlessPageHost* headlessPageHost() const;
  // What the page reported it shows (null when nothing).
  nlohmann::ordered_json pageState() const;

  std::string displayText() const override { return title_; }

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  // A document as its background load leaves it.
  struct Loaded {
    URLRequest request;
    std::string html;
    std::string title;
    HtmlDescription description;
    std::vector<WebViewResource> resources;
    std::optional<WebViewError> error;
  };
  struct InFlight;
  // Asks the delegate, then loads `request` (or, with `html`, that text at its address).
  bool navigate(URLRequest request, WebViewNavigationType type, std::optional<std::string> html);
  // `readFromFile` tells whether the document came from its file (not from the URL cache).
  static Loaded loadDocument(URLRequest request, std::optional<std::string> html,
                             const std::shared_ptr<InFlight>& inFlight, bool* readFromFile = nullptr);
  void finish(Loaded loaded);
  static std::shared_ptr<PageHost> makeDefaultPageHost();
  // The host's page load ended (code 0) or its page failed.
  void pageLoadEnded(int code, const std::string& message);

  std::shared_ptr<PageHost> host_;
  std::weak_ptr<WebViewMessageHandler> messageHandler_;
  URLRequest request_;
  std::string title_;
  HtmlDescription description_;
  std::vector<WebViewResource> resources_;
  bool loading_ = false;
  bool startTold_ = false;      // the running load's start has been told
  std::string loadingURL_;      // the address of the running load
  unsigned long load_ = 0;      // counts loads; a result of an earlier one is dropped
  unsigned long pageLoad_ = 0;  // the load whose page the host is loading
  // The document request of the running load, shared with its background task (for stopLoading).
  struct InFlight {
    std::mutex mutex;
    std::shared_ptr<HttpRequest> request;
    bool cancelled = false;
  };
  std::shared_ptr<InFlight> inFlight_;
};

}  // namespace zorbe::platform
