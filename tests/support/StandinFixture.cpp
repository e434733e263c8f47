#include "tests/support/StandinFixture.h"

#include <string>
#include <vector>

#include "app/AppSettings.h"

namespace zorbe::test {

StandinFixture::StandinFixture() : StandinServerFixture(std::vector<std::string>{}) {
  AppSettings::shared().loadBundle();
  AppSettings::shared().useService(server().baseAddress());
}

StandinFixture::~StandinFixture() { AppSettings::shared().loadBundle(); }

}  // namespace zorbe::test
