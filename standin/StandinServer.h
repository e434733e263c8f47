#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinRequest.h"
#include "standin/StandinStore.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zorbe::standin {

// A scripted answer for a path, in place of its handler.
struct StandinScript {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  std::chrono::milliseconds delay{0};  // waited before answering (past a client's time-out)
  bool dropConnection = false;         // the connection closes after the status line and headers
  std::size_t chunkSize = 0;           // nonzero: the body goes out chunked, in pieces of this size
  bool cutBody = false;                // the whole body's length is announced, half of it goes out,
                                       // then the connection closes

  static StandinScript text(std::string body, int status = 200);
  static StandinScript json(const nlohmann::ordered_json& body, int status = 200);
  static StandinScript delayed(std::chrono::milliseconds delay);
  static StandinScript dropped();
  static StandinScript chunked(std::string body, std::size_t chunkSize);
  static StandinScript cut(std::string body, int status = 200);
};

// The faults of the fault mode, in the order it gives them.
enum class StandinFault {
  dropped,      // the connection closes after the status line and headers; the request is not handled
  delayed,      // the request is handled and its reply comes after StandinFaults::delay
  serverError,  // status 500 with an error object; the request is not handled
  cutBody,      // the request is handled and the connection closes in the middle of its reply's body
};
const char* nameOf(StandinFault fault);  // "dropped", "delayed", "serverError", "cutBody"

// The fault mode: every `every`th counted request (the third, sixth, ... for 3) gets a fault, the
// kinds taking turns in the order of StandinFault. Counted are the API requests (not the stand-in's
// own "/_standin/" paths) to one of `paths`, or to any path when `paths` is empty.
struct StandinFaults {
  std::size_t every = 3;
  std::vector<std::string> paths;
  std::chrono::milliseconds delay{2000};  // past the client's time-out
};

struct StandinGivenFault {
  std::string path;
  StandinFault fault;
};

// The stand-in API, resource and web service: a cpp-httplib server on loopback. The most recent
// requests are recorded (Options::keepRequests of them); each path can be scripted; the standard
// handlers (StandinHandlers) answer the rest, and a path without a handler answers a clear error,
// as does a JSON body that nests too deeply (400, "too_deep"). The fault mode (setFaults, or
// POST /_standin/faults with {"every": 3, "paths": [...], "delayMs": 2000}; {"every": 0} ends it;
// GET /_standin/faults lists the faults given) breaks every few requests for the fault scenarios.
class StandinServer {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 0;                // 0: an ephemeral port
    std::filesystem::path bank;  // the demo question bank
    std::filesystem::path data;  // the store's folder; empty: in memory
    // How many of the most recent requests are kept for requests() and GET /_standin/requests;
    // older ones are dropped, oldest first.
    std::size_t keepRequests = kDefaultKeptRequests;
    // The service's clock (paper and message times, list versions); empty: the process clock.
    std::shared_ptr<platform::Clock> clock = nullptr;
  };
  static constexpr std::size_t kDefaultKeptRequests = 10000;

  explicit StandinServer(Options options);
  ~StandinServer();
  StandinServer(const StandinServer&) = delete;
  StandinServer& operator=(const StandinServer&) = delete;

  // Binds and starts serving on a thread of its own; false when the port cannot be bound.
  bool start();
  // Serves on the calling thread until stop() (the program).
  bool run();
  void stop();
  int port() const { return port_; }
  std::string baseAddress() const;

  // The kept requests, oldest first (the stand-in's own "/_standin/" paths are not recorded).
  std::vector<StandinRequest> requests() const;
  std::vector<StandinRequest> requestsTo(const std::string& path) const;
  void clearRequests();
  // The most requests to the path that were being answered at the same time (since the start).
  std::size_t maxInFlight(const std::string& path) const;

  // Answers the next call of `path` (or every call, when `always`) with the script.
  void script(const std::string& path, StandinScript script, bool always = false);
  void clearScripts();

  // Turns the fault mode on (or off, with nullopt); either way the count and the turn start again
  // and the list of given faults is emptied.
  void setFaults(std::optional<StandinFaults> faults);
  std::vector<StandinGivenFault> faultsGiven() const;

  // The service's time now (Options::clock).
  platform::TimePoint now() const;

  StandinStore& store() { return *store_; }

 private:
  void handle(const httplib::Request& request, httplib::Response& response, const std::string& body);
  std::optional<StandinScript> takeScript(const std::string& path);
  StandinReply faultControl(const StandinRequest& request);
  std::optional<StandinFault> takeFault(const std::string& path, std::chrono::milliseconds& delay);
  void answer(const StandinScript& script, httplib::Response& response);
  bool bind();

  Options options_;
  mutable std::mutex inFlightMutex_;
  std::map<std::string, std::pair<std::size_t, std::size_t>> inFlight_;  // path: (now, most)
  const StandinHandlers handlers_ = StandinHandlers::standard();
  std::unique_ptr<StandinStore> store_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  int listeningSocket_ = -1;

  mutable std::mutex mutex_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::deque<StandinRequest> requests_;  // at most options_.keepRequests, oldest first
  struct Scripted {
    StandinScript script;
    bool always;
  };
  std::map<std::string, std::vector<Scripted>> scripts_;
  std::optional<StandinFaults> faults_;
  std::size_t faultCount_ = 0;  // counted requests since the mode was set
  std::size_t faultTurn_ = 0;   // faults given since then
  std::vector<StandinGivenFault> faultsGiven_;
};

}  // namespace zorbe::standin
