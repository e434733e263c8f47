#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/DevToolsPipe.h"
#include "platform/ui/PageHost.h"

namespace zorbe::platform {

// The page host backed by headless Chromium: the page's own document, scripts and bridge run in a
// real browser. One browser serves the run (started on first use, profile under the sandbox's
// caches); each host has a target of its own, closed with it. Every request of the page is
// answered by the host, from the URL cache, a file, or the HTTP client; any other request fails.
// A browser that cannot start, goes away or does not answer in time fails the page's load (the
// load-end handler), and the next load starts a new browser. Always held by a shared_ptr.
class ChromiumPageHost : public PageHost, public std::enable_shared_from_this<ChromiumPageHost> {
 public:
  struct Options {
    // From loadPage to the page's ready: longer is a failure (a page or browser that hangs).
    std::chrono::milliseconds loadTimeout{30000};
    // For one answer of the browser (a target, a page's text, a tap).
    std::chrono::milliseconds commandTimeout{10000};
  };
  static std::shared_ptr<ChromiumPageHost> make(Options options);
  static std::shared_ptr<ChromiumPageHost> make() { return make(Options{}); }
  ~ChromiumPageHost() override;

  // PageHost.
  void loadPage(const std::string& html, const std::string& url) override;
  void unloadPage() override;
  bool isPageLoaded() const override { return loaded_; }
  bool isReady() const override { return ready_; }
  void postMessage(const std::string& name, const nlohmann::ordered_json& value) override;
  nlohmann::ordered_json pageState() const override { return state_; }
  bool reportsLoadEnd() const override { return true; }
  void setPageSize(double width, double height) override;
  std::optional<RenderedPage> renderedPage() override;
  bool tapElement(const std::string& text) override;
  bool typeIntoElement(const std::string& id, const std::string& text) override;
  Picture snapshotPicture() const override;
  // The page's screenshot as PNG bytes (nullopt: no page, or no answer).
  std::optional<std::string> snapshotPNG() const;

  // The run's browser process (-1 when none runs), and how long its last start took (from the
  // start to its first answer).
  static pid_t browserProcess();
  static std::chrono::microseconds lastBrowserStart();
  // The run's browser's pipe (null when none runs), for a measurement alongside the hosts.
  static std::shared_ptr<DevToolsPipe> browserPipe();
  // Ends the run's browser (the program ends); a later load starts another.
  static void endBrowser();

 private:
  explicit ChromiumPageHost(Options options) : options_(options) {}
  using Json = DevToolsPipe::Json;
  void withSession(std::function<void(bool ok)> then);
  void openSession();
  void sessionOpened(const std::string& targetId, const std::string& sessionId);
  void navigate(unsigned long generation);
  void handleEvent(const Json& message);
  void answerRequest(const Json& params);
  void becomeReady(unsigned long generation);
  void fail(unsigned long generation, int code, const std::string& message);
  void browserGone();
  void deliver(const std::string& name, const nlohmann::ordered_json& value);
  std::optional<Json> evaluate(const std::string& expression);
  void applyPageSize();

  Options options_;
  std::shared_ptr<DevToolsPipe> pipe_;
  std::string sessionId_, targetId_;
  bool opening_ = false;
  std::vector<std::function<void(bool)>> waiting_;
  std::atomic<unsigned long> generation_{0};
  bool loaded_ = false, ready_ = false;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> held_;
  nlohmann::ordered_json state_;
  std::string scriptId_;
  std::pair<double, double> size_{0, 0};
  // The document of the current load and its session, read by the request handler on the pipe's
  // thread.
  std::mutex documentMutex_;
  struct Document {
    unsigned long generation = 0;
    std::string url, html;
    bool served = false;
    // The session the requests come from.
    std::weak_ptr<DevToolsPipe> pipe;
    std::string sessionId, targetId;
  } document_;
};

}  // namespace zorbe::platform
