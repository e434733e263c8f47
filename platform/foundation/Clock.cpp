#include "platform/foundation/Clock.h"

namespace zorbe::platform {

namespace {
// Never destroyed: background workers may still read the clock while the process exits.
std::mutex& clockMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::shared_ptr<Clock>& clockSlot() {
  static auto* clock = new std::shared_ptr<Clock>(std::make_shared<RealClock>());
  return *clock;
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
