#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/StandinServer.h"

namespace zorbe::test {

// The stand-in service in-process on an ephemeral loopback port for the span of a test, and the HTTP
// client's time-outs scaled down (10 s take kTimeOutScale * 10 s). The client's host map sends each
// of `hosts` to it and nothing else; host map and scale are put back afterwards. (StandinFixture
// points the application's settings at it instead.)
class StandinServerFixture {
 public:
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer runs requests many times slower, more so on a busy machine: 10 s take 2 s.
  static constexpr double kTimeOutScale = 0.2;
#else
  static constexpr double kTimeOutScale = 0.05;
#endif

  static constexpr const char* kTestHost = "api.zorbe.test";

  explicit StandinServerFixture(const std::vector<std::string>& hosts = {kTestHost})
      : StandinServerFixture(standin::StandinServer::Options{}, hosts) {}
  StandinServerFixture(standin::StandinServer::Options options, const std::vector<std::string>& hosts);
  ~StandinServerFixture();
  StandinServerFixture(const StandinServerFixture&) = delete;
  StandinServerFixture& operator=(const StandinServerFixture&) = delete;

  standin::StandinServer& server() { return *server_; }
  int port() const { return server_->port(); }

  std::vector<standin::StandinRequest> requests() const { return server_->requests(); }
  std::vector<standin::StandinRequest> requestsTo(const std::string& path) const {
    return server_->requestsTo(path);
  }
  void script(const std::string& path, standin::StandinScript script, bool always = false) {
    server_->script(path, std::move(script), always);
  }
  // A teacher's homework for a pupil through the stand-in's control address "/_standin/homework"
  // (`body` as it takes it); the new paper's id, or nullopt when it was refused.
  std::optional<std::string> giveHomework(const std::string& body);
  // A delay past a client's time-out of `seconds` (before scaling).
  static std::chrono::milliseconds pastTimeOut(double seconds = 10);

 private:
  std::unique_ptr<standin::StandinServer> server_;
  double previousScale_ = 1.0;
};

}  // namespace zorbe::test
