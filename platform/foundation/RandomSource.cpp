/*
 * Draws bounded numbers from one engine whose mutex makes draws and reseeding take turns.
 */
#include "platform/foundation/RandomSource.h"

#include <chrono>

namespace zorbe::platform {

std::shared_ptr<RandomSource> RandomSource::shared() {
  static const auto source = std::make_shared<RandomSource>(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return source;
}

std::uint32_t RandomSource::below(std::uint32_t bound) {
  // Without this check bound - 1 would wrap to 4294967295; a bound of 6 draws 0 to 5.
  if (bound == 0) return 0;
  std::lock_guard lock(mutex_);
  return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(engine_);
}

void RandomSource::seed(std::uint64_t seed) {
  std::lock_guard lock(mutex_);
  engine_.seed(seed);
}

}  // namespace zorbe::platform
