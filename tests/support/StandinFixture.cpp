#include "tests/support/StandinFixture.h"

#include "app/AppSettings.h"
#include "platform/net/HttpRequest.h"

namespace zorbe::test {

StandinFixture::StandinFixture(standin::StandinServer::Options options)
    : server_(std::make_unique<standin::StandinServer>(std::move(options))),
      previousScale_(platform::HttpRequest::timeOutScale()) {
  server_->start();
  AppSettings::shared().loadBundle();
  platform::HttpRequest::clearHostMap();
  AppSettings::shared().useService(server_->baseAddress());
  platform::HttpRequest::setTimeOutScale(kTimeOutScale);
}

StandinFixture::~StandinFixture() {
  platform::HttpRequest::closeIdleConnections();
  server_->stop();
  platform::HttpRequest::clearHostMap();
  platform::HttpRequest::setTimeOutScale(previousScale_);
  AppSettings::shared().loadBundle();
}

std::chrono::milliseconds StandinFixture::pastTimeOut(double seconds) {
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
