#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PageHost.h"

namespace zorbe::platform {

class HeadlessPageHost;

// Plays a page's script in the headless host: it receives each message once the host delivers it
// to the page and may answer through the host (sendToNative, reportState). A screen that needs its
// page to behave without a browser gives its web view's host one.
class PageScript {
 public:
  virtual ~PageScript() = default;
  // The page reported ready (before the held messages reach it).
  virtual void pageDidBecomeReady(HeadlessPageHost& page) { (void)page; }
  virtual void receiveMessage(HeadlessPageHost& page, const std::string& name,
                              const nlohmann::ordered_json& value) = 0;
  // A message the page sent (sendToNative, also the script's own), on the main thread just before
  // the native side receives it: a script keeps its state true to what a test or the shell, playing
  // the page, made it send.
  virtual void pageSent(HeadlessPageHost& page, const std::string& name,
                        const nlohmann::ordered_json& value) {
    (void)page, (void)name, (void)value;
  }
  // What the page shows now, for a host told that its script reports it (reportStateFromScript).
  virtual nlohmann::ordered_json shownState() const { return nullptr; }
};

// The page host without a browser. It keeps the loaded document, reports ready as soon as the
// document has loaded (unless told to wait for reportReady), records every message posted to the
// page, and lets a test, the shell or a page script play the page: its replies (sendToNative) and
// what it shows (reportState). Always held by a shared_ptr.
class HeadlessPageHost : public PageHost, public std::enable_shared_from_this<HeadlessPageHost> {
 public:
  struct Message {
    std::string name;
    nlohmann::ordered_json value;  // null: posted without a value
    bool delivered = false;        // false while it is held for a page that is not ready
  };

  // PageHost.
  void loadPage(const std::string& html, const std::string& url) override;
  void unloadPage() override;
  bool isPageLoaded() const override { return loaded_; }
  bool isReady() const override { return ready_; }
  void postMessage(const std::string& name, const nlohmann::ordered_json& value) override;
  nlohmann::ordered_json pageState() const override;

  // Whether the page reports ready by itself once its document has loaded (default yes); when
  // not, it stays not ready until reportReady.
  bool reportsReadyOnLoad = true;
  // The page reports ready: the held messages are delivered in posting order. Does nothing when no
  // page is loaded or it is ready already.
  void reportReady();

  // The page sends a message to the native side. Callable from any thread: it reaches the reply
  // handler in a task on the main run loop, and only if the same page is still loaded then.
  // False (and nothing sent) when no page is loaded.
  bool sendToNative(const std::string& name, const nlohmann::ordered_json& value);
  // The page reports what it shows; kept until it reports again or its document goes.
  void reportState(nlohmann::ordered_json state);
  // From now on what the page shows is its script's shownState, worked out each time it is asked
  // (until the page reports a state itself or its document goes).
  void reportStateFromScript();

  void setScript(std::shared_ptr<PageScript> script) {
    script_ = std::move(script);
    stateFromScript_ = false;
  }

  // Every message posted to the page, in posting order, across loads.
  const std::vector<Message>& messages() const { return messages_; }
  // Those the page received.
  std::vector<Message> deliveredMessages() const;
  void clearMessages() { messages_.clear(); }
  // The loaded document and its address (empty when none is loaded).
  const std::string& html() const { return html_; }
  const std::string& url() const { return url_; }

 private:
  void deliver(std::size_t index);

  std::string html_, url_;
  bool ready_ = false;
  bool flushing_ = false;  // the held messages are going out: a new one queues behind them
  std::atomic<bool> loaded_{false};
  // Counts loads and unloads, so that a reply of an earlier page never reaches the native side.
  std::atomic<unsigned long> generation_{0};
  std::vector<Message> messages_;
  nlohmann::ordered_json state_;
  bool stateFromScript_ = false;
  std::shared_ptr<PageScript> script_;
};

}  // namespace zorbe::platform
