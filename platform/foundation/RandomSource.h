#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace zorbe::platform {

// A seedable source of random numbers: what depends on chance takes one of these, so that a test
// can give it a seed (or a source of its own) and replay it. Thread-safe.
class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : engine_(seed) {}
  virtual ~RandomSource() = default;

  // The program's source, seeded once from the clock at first use.
  static std::shared_ptr<RandomSource> shared();

  // A number in [0, bound), evenly spread; 0 when bound is 0.
  virtual std::uint32_t below(std::uint32_t bound);
  // Starts the sequence again from `seed` (a test replays the program's source this way).
  void seed(std::uint64_t seed);

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

}  // namespace zorbe::platform
