#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "standin/StandinServer.h"

namespace zorbe::test {

// The stand-in service in-process on an ephemeral loopback port for the span of a test. Every host
// of the settings reaches it through the HTTP client's host map, and the client's time-outs are
// scaled down (10 s take kTimeOutScale * 10 s). Settings, host map and scale are put back afterwards.
// A test that needs another server (more or fewer kept requests, a data folder) passes its options.
class StandinFixture {
 public:
  static constexpr double kTimeOutScale = 0.05;

  StandinFixture() : StandinFixture(standin::StandinServer::Options{}) {}
  explicit StandinFixture(standin::StandinServer::Options options);
  ~StandinFixture();
  StandinFixture(const StandinFixture&) = delete;
  StandinFixture& operator=(const StandinFixture&) = delete;

  standin::StandinServer& server() { return *server_; }
  int port() const { return server_->port(); }

  std::vector<standin::StandinRequest> requests() const { return server_->requests(); }
  std::vector<standin::StandinRequest> requestsTo(const std::string& path) const {
    return server_->requestsTo(path);
  }
  void script(const std::string& path, standin::StandinScript script, bool always = false) {
    server_->script(path, std::move(script), always);
  }
  // A delay past a client's time-out of `seconds` (before scaling).
  static std::chrono::milliseconds pastTimeOut(double seconds = 10);

 private:
  std::unique_ptr<standin::StandinServer> server_;
  double previousScale_ = 1.0;
};

}  // namespace zorbe::test
