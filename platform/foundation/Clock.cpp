#include "platform/foundation/Clock.h"

namespace zorbe::platform {

namespace {
std::mutex& clockMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<Clock>& clockSlot() {
  static std::shared_ptr<Clock> clock = std::make_shared<RealClock>();
  return clock;
}
}  // namespace

std::shared_ptr<Clock> currentClock() {
  std::lock_guard lock(clockMutex());
  return clockSlot();
}

void setCurrentClock(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(clockMutex());
  clockSlot() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

}  // namespace zorbe::platform
