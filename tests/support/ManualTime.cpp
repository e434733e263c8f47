/*
 * Installs the manual clock before resetting the main loop, and on destruction resets the loop
 * before giving the clock up.
 */
#include "tests/support/ManualTime.h"

namespace zorbe::test {

ManualTime::ManualTime(platform::TimePoint start) : clock_(std::make_shared<platform::ManualClock>(start)) {
  platform::setCurrentClock(clock_);
  platform::RunLoop::resetMainForTesting();
}

ManualTime::~ManualTime() {
  platform::RunLoop::resetMainForTesting();
  platform::setCurrentClock(nullptr);
}

}  // namespace zorbe::test
