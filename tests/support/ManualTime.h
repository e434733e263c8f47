#pragma once

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace zorbe::test {

// For the span of a test: a manual clock as the process clock, and a main run loop that starts
// empty on it and belongs to the test's thread once the test runs it. Both are reset afterwards.
class ManualTime {
 public:
  explicit ManualTime(platform::TimePoint start = platform::TimePoint{std::chrono::seconds{1'700'000'000}});
  ~ManualTime();
  ManualTime(const ManualTime&) = delete;
  ManualTime& operator=(const ManualTime&) = delete;

  platform::ManualClock& clock() const { return *clock_; }
  platform::TimePoint now() const { return clock_->now(); }
  // Moves the clock, firing the main loop's timers on the way.
  void advance(platform::Duration d) const { platform::RunLoop::main().advanceBy(d); }

 private:
  std::shared_ptr<platform::ManualClock> clock_;
};

}  // namespace zorbe::test
