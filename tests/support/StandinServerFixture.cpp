#include "tests/support/StandinServerFixture.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/net/HttpRequest.h"

namespace zorbe::test {

StandinServerFixture::StandinServerFixture(standin::StandinServer::Options options,
                                           const std::vector<std::string>& hosts)
    : server_(std::make_unique<standin::StandinServer>(std::move(options))),
      previousScale_(platform::HttpRequest::timeOutScale()) {
  server_->start();
  platform::HttpRequest::clearHostMap();
  for (const auto& host : hosts) platform::HttpRequest::mapHost(host, "127.0.0.1:" + std::to_string(port()));
  platform::HttpRequest::setTimeOutScale(kTimeOutScale);
}

StandinServerFixture::~StandinServerFixture() {
  platform::HttpRequest::closeIdleConnections();
  server_->stop();
  platform::HttpRequest::clearHostMap();
  platform::HttpRequest::setTimeOutScale(previousScale_);
}

std::optional<std::string> StandinServerFixture::giveHomework(const std::string& body) {
  httplib::Client control("127.0.0.1", port());
  auto given = control.Post("/_standin/homework", body, "application/json");
  if (!given || given->status != 200) return std::nullopt;
  const auto reply = nlohmann::ordered_json::parse(given->body, nullptr, false);
  if (!reply.is_object() || !reply.contains("PaperID") || !reply["PaperID"].is_number_integer())
    return std::nullopt;
  return std::to_string(reply["PaperID"].get<long long>());
}

std::chrono::milliseconds StandinServerFixture::pastTimeOut(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(seconds * kTimeOutScale * 1000 * 1.5) + 50);
}

}  // namespace zorbe::test

#if defined(__SANITIZE_THREAD__)
// cpp-httplib comes as a shared library built without ThreadSanitizer: the sanitizer sees the
// library's memcpy and memcmp calls but not the atomics that order them, and reports races between
// the server's own worker threads. Only the calls made from inside the library are left out; the
// stand-in's handlers, which it calls, stay checked.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
#endif
