/*
 * Checks that a manual clock changes only through advance and set, that it can stand in for the
 * process-wide current clock, and that concurrent advances are not lost.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"

namespace zorbe::platform {
namespace {

using namespace std::chrono_literals;

TEST(ClockTest, ManualClockMovesOnlyWhenTold) {
  ManualClock clock(TimePoint{1000s});
  EXPECT_EQ(clock.now(), TimePoint{1000s});
  clock.advance(250ms);
  EXPECT_EQ(clock.now(), TimePoint{1000s} + 250ms);
  clock.set(TimePoint{5s});
  EXPECT_EQ(clock.now(), TimePoint{5s});
}

TEST(ClockTest, CurrentClockCanBeReplacedAndRestored) {
  auto manual = std::make_shared<ManualClock>(TimePoint{42s});
  setCurrentClock(manual);
  EXPECT_EQ(currentClock()->now(), TimePoint{42s});
  // Null ends the replacement; the clock then in use must read later than 42 s, so this test
  // leaves no manual clock behind for others.
  setCurrentClock(nullptr);
  EXPECT_GT(currentClock()->now(), TimePoint{42s});
}

TEST(ClockConcurrency, ManualClockAdvancedFromManyThreadsKeepsEveryStep) {
  ManualClock clock(TimePoint{0s});
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        clock.advance(1ms);
        (void)clock.now();
      }
    });
  }
  // All threads must end before the total is read: 8 threads x 1000 steps x 1 ms = 8 s.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(clock.now(), TimePoint{8s});
}

}  // namespace
}  // namespace zorbe::platform
