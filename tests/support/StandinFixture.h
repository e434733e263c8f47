#pragma once

#include "tests/support/StandinServerFixture.h"

namespace zorbe::test {

// The in-process stand-in service with the application's settings pointed at it: every host of the
// settings reaches it through the HTTP client's host map. The settings are put back afterwards.
class StandinFixture : public StandinServerFixture {
 public:
  StandinFixture();
  ~StandinFixture();
};

}  // namespace zorbe::test
