#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Picture.h"

namespace zorbe::platform {

// What runs a web view's page: it takes the page's document once the web view has loaded it and
// carries the page bridge, named messages with a JSON value both ways. On the page the bridge is one
// global object with send(name, value) and on(name, handler); a message posted to the page before
// the page reports that it is ready is held and delivered, in the order of posting, once it is.
// Everything here runs on the main thread unless said otherwise.
class PageHost {
 public:
  // The page's messages to the native side; the host calls it on the main thread only.
  using ReplyHandler = std::function<void(const std::string& name, const nlohmann::ordered_json& value)>;
  // How a page's load ended (for a host that reports it, see reportsLoadEnd), or that a shown page
  // failed later (its engine went away): code 0 is a load that finished; on the main thread.
  using LoadEndHandler = std::function<void(int code, const std::string& message)>;
  // The page follows a link by itself (a tap on it in the page): the web view decides; on the main
  // thread.
  using NavigationHandler = std::function<void(const std::string& url)>;

  // What the page shows as a person reads it: its rendered text in order and the texts of the
  // elements that take taps.
  struct RenderedPage {
    std::string text;
    std::vector<std::string> tappable;
  };

  virtual ~PageHost() = default;

  // The web view's document has loaded (`url` is its address, or the base address it was given).
  virtual void loadPage(const std::string& html, const std::string& url) = 0;
  // The document is gone (a new load started or the load was stopped); the page is not ready.
  virtual void unloadPage() = 0;
  virtual bool isPageLoaded() const = 0;
  virtual bool isReady() const = 0;
  // A message to the page; a null value is a message without a value.
  virtual void postMessage(const std::string& name, const nlohmann::ordered_json& value) = 0;
  // What the page reported it shows (null when it reported nothing).
  virtual nlohmann::ordered_json pageState() const = 0;
  // A picture of the page as it is shown, at the web view's size in points, for screenshots; a
  // host that cannot make one gives a null picture (the headless one), and the screenshot shows the
  // page's text instead.
  virtual Picture snapshotPicture() const { return {}; }

  // Whether the host's page loads on its own after loadPage and reports how it ended (through the
  // load-end handler); a web view with such a host tells its delegate of the finish then. False:
  // the page is there as soon as loadPage returns.
  virtual bool reportsLoadEnd() const { return false; }
  // The page's size in points (a host that lays the page out uses it).
  virtual void setPageSize(double width, double height) { (void)width, (void)height; }
  // A host that renders the page: what it shows (nullopt: not known).
  virtual std::optional<RenderedPage> renderedPage() { return std::nullopt; }
  // A host that renders the page: a person taps the page element showing `text`, or types `text`
  // into the page element whose id is `id`. False when there is no such element (or no page).
  virtual bool tapElement(const std::string& text) { return (void)text, false; }
  virtual bool typeIntoElement(const std::string& id, const std::string& text) {
    return (void)id, (void)text, false;
  }

  void setReplyHandler(ReplyHandler handler) { replyHandler_ = std::move(handler); }
  void setLoadEndHandler(LoadEndHandler handler) { loadEndHandler_ = std::move(handler); }
  void setNavigationHandler(NavigationHandler handler) { navigationHandler_ = std::move(handler); }

 protected:
  const ReplyHandler& replyHandler() const { return replyHandler_; }
  const LoadEndHandler& loadEndHandler() const { return loadEndHandler_; }
  const NavigationHandler& navigationHandler() const { return navigationHandler_; }

 private:
  ReplyHandler replyHandler_;
  LoadEndHandler loadEndHandler_;
  NavigationHandler navigationHandler_;
};

}  // namespace zorbe::platform
