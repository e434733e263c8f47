#pragma once

#include "tests/support/StandinServerFixture.h"

namespace zorbe::test {

// The in-process stand-in service with the application's settings pointed at it: every host of the
// settings reaches it through the HTTP client's host map. The settings are put back afterwards.
// A test that needs another server (more or fewer kept requests, a data folder) passes its options.
class StandinFixture : public StandinServerFixture {
 public:
  StandinFixture() : StandinFixture(standin::StandinServer::Options{}) {}
  explicit StandinFixture(standin::StandinServer::Options options);
  ~StandinFixture();
};

}  // namespace zorbe::test
