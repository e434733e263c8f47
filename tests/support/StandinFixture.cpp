#include "tests/support/StandinFixture.h"

#include "app/AppSettings.h"
#include "platform/net/HttpRequest.h"

namespace zorbe::test {

StandinFixture::StandinFixture()
    : server_(std::make_unique<standin::StandinServer>(standin::StandinServer::Options{})),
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
