/*
 * Tests RunLoop, which runs posted tasks and due timers on the thread that drives it. Most tests
 * use a ManualClock, so time moves only when a test advances it and due times can be compared
 * exactly. advanceBy moves the clock and fires what falls due on the way, while runPending runs
 * only what is ready now. The real-clock tests cover sleeping and stopping, and the last ones post
 * and schedule from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "tests/support/ManualTime.h"

namespace zorbe::platform {
namespace {

using namespace std::chrono_literals;

// Not zero, so due times have to be computed from the clock's reading; the tests compare only the
// time elapsed since this point.
const TimePoint kStart{std::chrono::seconds{1'000}};

class RunLoopTest : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>(kStart);
  // Declared after clock_, because members are initialised in this order and the loop takes the
  // clock.
  RunLoop loop_{clock_};
  std::vector<std::string> fired_;

  std::function<void()> record(std::string name) {
    return [this, name] { fired_.push_back(name); };
  }
  Duration elapsed() const { return clock_->now() - kStart; }
};

struct DueOrderCase {
  const char* title;
  std::vector<std::pair<std::string, Duration>> timers;  // name and delay, in scheduling order
  std::vector<std::string> expected;
};

// Joins the RunLoopTest fixture with parameters, so the cases can use its loop and its record().
class RunLoopDueOrderTest : public RunLoopTest, public ::testing::WithParamInterface<DueOrderCase> {};

TEST_P(RunLoopDueOrderTest, FiresTimersInDueOrderThenSchedulingOrder) {
  for (const auto& [name, delay] : GetParam().timers) loop_.postDelayed(delay, record(name));
  loop_.advanceBy(10s);
  EXPECT_EQ(fired_, GetParam().expected);
  EXPECT_EQ(elapsed(), 10s);
  // Timers beyond the window must stay pending: PastWindow schedules two, fires one and leaves
  // one.
  EXPECT_EQ(loop_.pendingTimerCount(), GetParam().timers.size() - GetParam().expected.size());
}

// In Ties, b and d are due at 1s and a and c at 2s, each pair firing in scheduling order.
// PastWindow shows that the end counts: a timer at exactly 10s fires, one 1ms later does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunLoopDueOrderTest,
    ::testing::Values(DueOrderCase{"Reversed", {{"c", 3s}, {"b", 2s}, {"a", 1s}}, {"a", "b", "c"}},
                      DueOrderCase{
                          "Ties", {{"a", 2s}, {"b", 1s}, {"c", 2s}, {"d", 1s}}, {"b", "d", "a", "c"}},
                      DueOrderCase{"ZeroDelay", {{"later", 1ms}, {"now", 0s}}, {"now", "later"}},
                      DueOrderCase{"PastWindow", {{"in", 10s}, {"out", 10s + 1ms}}, {"in"}}),
    [](const auto& info) { return std::string(info.param.title); });

// The clock has to stop at each due time on its way. Jumping straight to the end would show 5s to
// all three timers.
TEST_F(RunLoopTest, EachTimerSeesTheClockAtItsDueTime) {
  std::vector<Duration> seen;
  for (auto delay : {3s, 1s, 2s}) loop_.postDelayed(delay, [&] { seen.push_back(elapsed()); });
  loop_.advanceBy(5s);
  EXPECT_EQ(seen, (std::vector<Duration>{1s, 2s, 3s}));
}

TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalUntilCancelled) {
  std::vector<Duration> ticks;
  TimerId id = loop_.scheduleTimer(1s, true, [&] { ticks.push_back(elapsed()); });
  // Reaches the ticks at 1s, 2s and 3s and ends before the one at 4s, so the timer is still
  // pending.
  loop_.advanceBy(3500ms);
  EXPECT_EQ(ticks, (std::vector<Duration>{1s, 2s, 3s}));
  EXPECT_EQ(loop_.pendingTimerCount(), 1u);

  loop_.cancelTimer(id);
  loop_.advanceBy(5s);
  EXPECT_EQ(ticks.size(), 3u);
  EXPECT_EQ(loop_.pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, RepeatingTimerCoalescesTicksMissedByAClockJump) {
  int ticks = 0;
  loop_.scheduleTimer(1s, true, [&] { ++ticks; });
  // Moves the clock without running the loop, so ten intervals pass with no tick.
  clock_->advance(10s);
  loop_.runPending();
  // The missed ticks are merged into one. The next comes within another second, so the timer does
  // not try to catch up.
  EXPECT_EQ(ticks, 1);
  loop_.advanceBy(1s);
  EXPECT_EQ(ticks, 2);
}

TEST_F(RunLoopTest, RepeatingTimerCanCancelItselfFromItsTask) {
  int ticks = 0;
  // Declared before the lambda that captures it. The assignment is done before the first tick,
  // since timers fire only in advanceBy.
  TimerId id = 0;
  id = loop_.scheduleTimer(1s, true, [&] {
    if (++ticks == 2) loop_.cancelTimer(id);
  });
  loop_.advanceBy(10s);
  // The cancel comes while the timer's own task is running, so the loop must not schedule it again
  // afterwards.
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(loop_.pendingTimerCount(), 0u);
}

TEST_F(RunLoopTest, CancelledOneShotTimerNeverFires) {
  TimerId first = loop_.postDelayed(1s, record("first"));
  loop_.postDelayed(2s, [&] {
    fired_.push_back("second");
    loop_.cancelTimer(first);  // already fired: nothing happens
  });
  TimerId third = loop_.postDelayed(3s, record("third"));
  loop_.cancelTimer(third);
  loop_.cancelTimer(12345);  // unknown ids are ignored
  loop_.advanceBy(5s);
  EXPECT_EQ(fired_, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RunLoopTest, TimersScheduledByTimersFireWithinTheSameAdvance) {
  loop_.postDelayed(1s, [&] {
    fired_.push_back("outer@" + std::to_string(elapsed() / 1ms));
    // Due at 1000ms + 1500ms = 2500ms, inside the 3s window, because the clock stands at 1s when
    // this is scheduled.
    loop_.postDelayed(1500ms, [&] { fired_.push_back("inner@" + std::to_string(elapsed() / 1ms)); });
    // Due at 1s + 5s = 6s, which the second advance of 3s reaches exactly.
    loop_.postDelayed(5s, record("beyond"));
    // Runs at 1000ms, before the clock moves on to the inner timer.
    loop_.post([&] { fired_.push_back("task@" + std::to_string(elapsed() / 1ms)); });
  });
  loop_.advanceBy(3s);
  EXPECT_EQ(fired_, (std::vector<std::string>{"outer@1000", "task@1000", "inner@2500"}));
  EXPECT_EQ(loop_.pendingTimerCount(), 1u);
  loop_.advanceBy(3s);
  EXPECT_EQ(fired_.back(), "beyond");
}

TEST_F(RunLoopTest, RunPendingRunsTasksInPostingOrderWithTheTasksTheyPost) {
  loop_.post([&] {
    fired_.push_back("a");
    loop_.post(record("c"));
  });
  loop_.post(record("b"));
  loop_.postDelayed(0s, record("due now"));
  loop_.postDelayed(1ms, record("not yet"));
  // Counts tasks and due timers alike: a, b, c and "due now". "c" is posted while "a" runs, so it
  // goes behind "b" but is still part of this call.
  EXPECT_EQ(loop_.runPending(), 4);
  EXPECT_EQ(fired_, (std::vector<std::string>{"a", "b", "c", "due now"}));
  EXPECT_EQ(elapsed(), 0s);
  EXPECT_EQ(loop_.runPending(), 0);
}

TEST_F(RunLoopTest, RunUntilWaitsForAPostFromAnotherThread) {
  bool done = false;
  std::thread poster([&] { loop_.post([&] { done = true; }); });
  EXPECT_TRUE(loop_.runUntil([&] { return done; }));
  poster.join();
  EXPECT_EQ(elapsed(), 0s);
}

TEST_F(RunLoopTest, RunUntilGivesUpAfterItsLimitWithoutMovingTheClock) {
  loop_.postDelayed(1s, record("timer"));
  // The limit of 20ms is real time. The manual clock stands still meanwhile, so the timer is never
  // due.
  EXPECT_FALSE(loop_.runUntil([] { return false; }, 20ms));
  EXPECT_TRUE(fired_.empty());
  EXPECT_EQ(elapsed(), 0s);
}

TEST(RunLoopRealClockTest, RunSleepsUntilTheNextTimerAndReturnsOnStop) {
  RunLoop loop(std::make_shared<RealClock>());
  std::vector<std::string> order;
  loop.postDelayed(20ms, [&] {
    order.push_back("late");
    loop.stop();
  });
  loop.postDelayed(5ms, [&] { order.push_back("early"); });
  loop.post([&] { order.push_back("task"); });
  // The posted task comes first, then the timers by due time although "late" was scheduled
  // earlier. The last timer stops the loop, without which run() would not return.
  loop.run();
  EXPECT_EQ(order, (std::vector<std::string>{"task", "early", "late"}));
}

TEST(RunLoopRealClockTest, StopFromAnotherThreadEndsRunAndAnEarlyStopIsKept) {
  RunLoop loop(std::make_shared<RealClock>());
  std::atomic<bool> started = false;
  std::thread runner([&] {
    // Runs only once the loop is running, so started tells the test that the stop below meets an
    // active run().
    loop.post([&] { started = true; });
    loop.run();
  });
  while (!started) std::this_thread::yield();
  loop.stop();
  runner.join();

  // No run() is active here, so the stop is remembered and ends the next one.
  loop.stop();
  loop.run();  // returns at once
  int ran = 0;
  loop.post([&] { ++ran; });
  // The kept stop was used up by that run(), and the loop still accepts and runs work.
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(ran, 1);
}

TEST(RunLoopThreadTest, TheFirstThreadToRunTheMainLoopIsTheMainThread) {
  test::ManualTime time;
  EXPECT_FALSE(isMainThread());
  RunLoop::main().runPending();
  EXPECT_TRUE(isMainThread());

  // Starts as true, so that false can come only from the other thread.
  bool otherIsMain = true;
  std::thread other([&] { otherIsMain = isMainThread(); });
  other.join();
  EXPECT_FALSE(otherIsMain);

  RunLoop::resetMainForTesting();
  EXPECT_FALSE(isMainThread());
}

TEST(RunLoopThreadTest, ResetMainDropsItsWorkAndFollowsTheCurrentClock) {
  test::ManualTime time;
  EXPECT_EQ(RunLoop::main().clock().get(), &time.clock());
  int ran = 0;
  RunLoop::main().post([&] { ++ran; });
  RunLoop::main().postDelayed(1s, [&] { ++ran; });
  RunLoop::resetMainForTesting();
  // Goes past the timer's due time of 1s, so a timer that had survived the reset would be due.
  time.advance(2s);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(RunLoop::main().pendingTimerCount(), 0u);
}

TEST(RunLoopConcurrency, PostsFromManyThreadsRunOnTheLoopThreadInEachThreadsOrder) {
  constexpr int kThreads = 8;
  constexpr int kPosts = 2000;
  RunLoop loop(std::make_shared<ManualClock>());
  // Starts at -1, so that each thread's first post, with i at 0, passes the i - 1 check.
  std::vector<int> lastSeen(kThreads, -1);
  int ran = 0;
  bool inOrder = true;
  // The results are plain variables because the posted tasks should all run on this one thread.
  bool onLoopThread = true;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        loop.post([&, t, i] {
          inOrder = inOrder && lastSeen[t] == i - 1;
          onLoopThread = onLoopThread && loop.isLoopThread();
          lastSeen[t] = i;
          ++ran;
        });
        // Mixes timer calls into the posts. Each timer is cancelled at once, so none may be left
        // at the end.
        if (i % 100 == 0) loop.cancelTimer(loop.postDelayed(1s, [] {}));
      }
    });
  }
  // Runs while the threads are still posting, until all 8 * 2000 = 16000 tasks have run or 60s
  // have passed.
  EXPECT_TRUE(loop.runUntil([&] { return ran == kThreads * kPosts; }, 60s));
  for (auto& poster : posters) poster.join();
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(onLoopThread);
  EXPECT_EQ(loop.pendingTimerCount(), 0u);
}

TEST(RunLoopConcurrency, TimersScheduledFromOtherThreadsFireOnAdvance) {
  constexpr int kThreads = 4;
  RunLoop loop(std::make_shared<ManualClock>());
  std::atomic<int> fired = 0;
  std::vector<std::thread> schedulers;
  for (int t = 0; t < kThreads; ++t) {
    schedulers.emplace_back([&] {
      for (int i = 0; i < 250; ++i) loop.postDelayed(std::chrono::milliseconds(i), [&] { ++fired; });
    });
  }
  // All timers must be scheduled before the clock moves, as their delays count from its current
  // time. The longest is 249ms, well inside the 1s advance.
  for (auto& scheduler : schedulers) scheduler.join();
  loop.advanceBy(1s);
  EXPECT_EQ(fired, kThreads * 250);
}

}  // namespace
}  // namespace zorbe::platform
