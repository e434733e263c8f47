/*
 * The base class, given no hosts to map, starts the server first; the settings are then loaded,
 * pointed at its address, and reloaded on destruction.
 */
#include "tests/support/StandinFixture.h"

#include <string>
#include <utility>
#include <vector>

#include "app/AppSettings.h"

namespace zorbe::test {

StandinFixture::StandinFixture(standin::StandinServer::Options options)
    : StandinServerFixture(std::move(options), std::vector<std::string>{}) {
  AppSettings::shared().loadBundle();
  AppSettings::shared().useService(server().baseAddress());
}

StandinFixture::~StandinFixture() { AppSettings::shared().loadBundle(); }

}  // namespace zorbe::test
