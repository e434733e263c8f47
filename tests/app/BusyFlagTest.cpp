#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/BusyFlag.h"
#include "tests/support/Gate.h"

namespace zorbe {
namespace {

// A flag whose plain reads wait until two threads have read. A test-and-set made of a read and a
// later write then lets both racers through every time; one atomic exchange lets exactly one.
class MeetingFlag {
 public:
  explicit MeetingFlag(bool value) : value_(value) {}
  bool load() const {
    const bool value = value_.load();
    if (++readers_ == 2) bothRead_.open();
    bothRead_.wait(std::chrono::seconds(1));  // the limit only matters when a single racer reads
    return value;
  }
  void store(bool value) { value_.store(value); }
  bool exchange(bool value) { return value_.exchange(value); }

 private:
  std::atomic<bool> value_;
  mutable std::atomic<int> readers_{0};
  mutable test::Gate bothRead_;
};

TEST(BusyFlagConcurrency, TwoRacersThatMeetInsideTheTestAndSetGetOneWinner) {
  BasicBusyFlag<MeetingFlag> flag;
  std::atomic<int> winners{0};
  test::Gate start;
  std::vector<std::thread> racers;
  for (int i = 0; i < 2; ++i) {
    racers.emplace_back([&] {
      start.wait();
      if (flag.tryBegin()) ++winners;
    });
  }
  start.open();
  for (auto& racer : racers) racer.join();
  EXPECT_EQ(winners.load(), 1);
  flag.set(false);
  EXPECT_TRUE(flag.tryBegin());
  EXPECT_FALSE(flag.tryBegin());
}

}  // namespace
}  // namespace zorbe
