#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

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

  void setReplyHandler(ReplyHandler handler) { replyHandler_ = std::move(handler); }

 protected:
  const ReplyHandler& replyHandler() const { return replyHandler_; }

 private:
  ReplyHandler replyHandler_;
};

}  // namespace zorbe::platform
