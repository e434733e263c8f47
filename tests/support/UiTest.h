#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>

#include "platform/ui/ScreenDriver.h"
#include "tests/support/ManualTime.h"

namespace zorbe::test {

// The base of view-layer tests: a manual clock for the main run loop, a fresh application state
// (no windows, a 320 x 568 screen, system version 7.0), the view layer's animation log turned on and
// a screen driver that writes to `output`.
class UiTest : public ::testing::Test {
 protected:
  UiTest();
  ~UiTest() override;

  // Moves the clock by `seconds`, firing timers and animations on the way.
  void advance(double seconds);
  // Runs the tasks that are ready now.
  void runPending();

  ManualTime time;
  std::ostringstream output;
  platform::ScreenDriver driver{output};
};

}  // namespace zorbe::test
