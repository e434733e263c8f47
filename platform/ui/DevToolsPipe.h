#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

namespace zorbe::platform {

// One headless Chromium process spoken to over the DevTools protocol on a pipe: JSON messages, each
// ended by a NUL byte, written to the browser's descriptor 3 and read from its descriptor 4. The
// browser runs with a throwaway profile folder (removed when the pipe ends) and ends with its
// parent: it is told so before it starts (the parent's death kills it) and it quits when the pipe
// closes. Replies and events are read on a thread of the pipe's own; every wait has a time-out.
class DevToolsPipe : public std::enable_shared_from_this<DevToolsPipe> {
 public:
  using Json = nlohmann::json;
  // A reply: its "result" member, or nullopt when the browser answered with an error, did not
  // answer within the time-out or went away.
  using ReplyHandler = std::function<void(const std::optional<Json>& result)>;
  // An event of a session (the whole message: method, params, sessionId), on the pipe's thread.
  using EventHandler = std::function<void(const Json& message)>;

  // The browser the program uses: ZORBE_CHROMIUM, else /usr/bin/chromium.
  static std::string browserPath();
  static bool browserInstalled();

  // Starts a browser with its profile in a new folder under `profileParent`; null (with `error`
  // set) when it cannot be started. The browser may still fail to answer: the first command tells.
  static std::shared_ptr<DevToolsPipe> start(const std::filesystem::path& profileParent, std::string* error,
                                             const std::string& program = browserPath());
  ~DevToolsPipe();
  DevToolsPipe(const DevToolsPipe&) = delete;
  DevToolsPipe& operator=(const DevToolsPipe&) = delete;

  // Sends a command (of a session, or of the browser when `sessionId` is empty). `reply`, if any,
  // is called once on the pipe's thread, or with nullopt from a timer after `timeout` or when the
  // pipe ends.
  void send(const std::string& method, Json params, const std::string& sessionId = {},
            ReplyHandler reply = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Sends a command and waits for its result at most `timeout` (never on the pipe's thread).
  std::optional<Json> call(const std::string& method, Json params, const std::string& sessionId = {},
                           std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // The events of a session; an empty handler removes it.
  void setEventHandler(const std::string& sessionId, EventHandler handler);
  // Called once, on the pipe's thread or the thread that ends it, when the pipe ends.
  void setClosedHandler(std::function<void()> handler);

  bool isAlive() const;
  pid_t pid() const { return pid_; }
  // Ends the browser at once (a browser that does not answer); pending replies get nullopt.
  void terminate();

 private:
  DevToolsPipe() = default;
  void readLoop();
  void timerLoop();
  void dispatch(const std::string& text);
  void closed();

  pid_t pid_ = -1;
  int toBrowser_ = -1, fromBrowser_ = -1;
  std::filesystem::path profile_;
  std::thread reader_, timer_;
  mutable std::mutex mutex_;
  std::mutex writeMutex_;
  std::condition_variable timerWake_;
  bool alive_ = true, stopping_ = false, reaped_ = false;
  long nextId_ = 0;
  struct Pending {
    ReplyHandler reply;
    std::chrono::steady_clock::time_point deadline;
  };
  std::map<long, Pending> pending_;
  std::map<std::string, EventHandler> eventHandlers_;
  std::function<void()> closedHandler_;
};

}  // namespace zorbe::platform
