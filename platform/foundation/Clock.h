#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace zorbe::platform {

using TimePoint = std::chrono::system_clock::time_point;
using Duration = std::chrono::system_clock::duration;

// A count of seconds as a clock duration; a negative count is no time at all.
inline Duration durationFromSeconds(double seconds) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

// The source of "now" for the run loop's timers and for dates. The program uses the real clock;
// tests use a manual clock that moves only when told to.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
};

class RealClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(TimePoint start = TimePoint{std::chrono::seconds{1'700'000'000}}) : now_(start) {}
  TimePoint now() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  void set(TimePoint t) {
    std::lock_guard lock(mutex_);
    now_ = t;
  }
  void advance(Duration d) {
    std::lock_guard lock(mutex_);
    now_ += d;
  }

 private:
  mutable std::mutex mutex_;
  TimePoint now_;
};

// The process-wide clock; the real clock unless a test installs another.
std::shared_ptr<Clock> currentClock();
void setCurrentClock(std::shared_ptr<Clock> clock);

}  // namespace zorbe::platform
