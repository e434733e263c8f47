/*
 * These tests pin down how an OperationQueue orders, limits, cancels and drains its work. The
 * single-slot tests mostly share one path: a blocker takes the slot, the test waits on a gate
 * until it is really running, queues more work behind it, then opens the release gate and waits
 * for the queue to empty before checking. Operations report back through a Journal, atomics or
 * ints under a mutex. The queue is often declared before the gates and counters its operations
 * capture by reference, so the closing wait must stay: it keeps those locals alive for as long as
 * operations use them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/OperationQueue.h"
#include "tests/support/Gate.h"

namespace zorbe::platform {
namespace {

using namespace std::chrono_literals;
using test::Gate;

// A list that several operations append to.
class Journal {
 public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so a caller can compare it while operations are still
    // appending.
    return entries_;
  }

 private:
  // Mutable so that the const entries() can lock it too.
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// Adds an operation that holds the queue's only slot until the gate opens.
void addBlocker(OperationQueue& queue, Gate& gate, Gate* started = nullptr) {
  // The gates are captured by reference and by pointer, so both must outlive the operation.
  queue.addOperation([&gate, started] {
    // Signals before blocking: a caller waits for this gate before it opens the other one, so the
    // reverse order would leave each side waiting for the other.
    if (started) started->open();
    gate.wait();
  });
}

// Operations are listed in adding order in added and in running order in expected.
struct PriorityCase {
  const char* title;
  std::vector<std::pair<std::string, OperationPriority>> added;
  std::vector<std::string> expected;
};

class OperationQueuePriorityTest : public ::testing::TestWithParam<PriorityCase> {};

// Everything is queued while the slot is taken, so the order of the journal comes from the queue's
// choice alone and not from how quickly each operation was added.
TEST_P(OperationQueuePriorityTest, OneAtATimeRunsHigherPriorityFirstThenInAddingOrder) {
  OperationQueue queue(1, "priority");
  Gate release, started;
  addBlocker(queue, release, &started);
  // Without this wait a higher-priority operation could be picked before the blocker had taken the
  // slot, and the order would depend on timing.
  ASSERT_TRUE(started.wait());
  Journal journal;
  for (const auto& [name, priority] : GetParam().added) {
    // The init capture gives each operation its own copy of the name, since the structured binding
    // ends with its loop turn.
    queue.addOperation([&journal, name = name] { journal.add(name); }, priority);
  }
  // The running blocker counts too: three added operations give 4.
  EXPECT_EQ(queue.operationCount(), GetParam().added.size() + 1);
  release.open();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(journal.entries(), GetParam().expected);
  EXPECT_EQ(queue.operationCount(), 0u);
}

using P = OperationPriority;
// In AllLevels, n1 and n2 share a priority and so keep their adding order, although "high" was
// added between them and overtakes both.
INSTANTIATE_TEST_SUITE_P(
    Cases, OperationQueuePriorityTest,
    ::testing::Values(PriorityCase{"SamePriorityIsFifo",
                                   {{"a", P::Normal}, {"b", P::Normal}, {"c", P::Normal}},
                                   {"a", "b", "c"}},
                      PriorityCase{"HighJumpsAhead",
                                   {{"a", P::Normal}, {"b", P::Normal}, {"retry", P::High}},
                                   {"retry", "a", "b"}},
                      PriorityCase{"AllLevels",
                                   {{"low", P::Low},
                                    {"vlow", P::VeryLow},
                                    {"vhigh", P::VeryHigh},
                                    {"n1", P::Normal},
                                    {"high", P::High},
                                    {"n2", P::Normal}},
                                   {"vhigh", "high", "n1", "n2", "low", "vlow"}}),
    [](const auto& info) { return std::string(info.param.title); });

// The queue has to compare priorities when a slot becomes free, not when an operation is added.
TEST(OperationQueueTest, PriorityChangedWhileWaitingCounts) {
  OperationQueue queue(1);
  Gate release, started;
  addBlocker(queue, release, &started);
  ASSERT_TRUE(started.wait());
  Journal journal;
  queue.addOperation([&] { journal.add("first"); });
  // Built as a shared Operation so that the test keeps a handle to change after the queue has
  // taken it.
  auto promoted = std::make_shared<Operation>([&](Operation&) { journal.add("promoted"); });
  queue.addOperation(promoted);
  promoted->setQueuePriority(OperationPriority::VeryHigh);
  release.open();
  queue.waitUntilAllOperationsAreFinished();
  // Adding order alone would give "first" before "promoted".
  EXPECT_EQ(journal.entries(), (std::vector<std::string>{"promoted", "first"}));
}

class OperationQueueConcurrencyLimitTest : public ::testing::TestWithParam<int> {};

// Each operation counts itself in and stays until the slots are full, so the recorded peak shows
// both that the limit holds and that it is used fully.
TEST_P(OperationQueueConcurrencyLimitTest, NeverRunsMoreThanTheMaximumAndReachesIt) {
  const int maximum = GetParam();
  // Four times the limit keeps work waiting behind the full slots: a maximum of 5 gets 20
  // operations.
  const int total = maximum * 4;
  OperationQueue queue(maximum);
  std::mutex mutex;
  std::condition_variable changed;
  // Plain ints are enough because operations touch them only under the mutex, and the test reads
  // them after the queue has finished.
  int running = 0, peak = 0, started = 0;
  for (int i = 0; i < total; ++i) {
    queue.addOperation([&] {
      std::unique_lock lock(mutex);
      ++started;
      peak = std::max(peak, ++running);
      // Wakes the earlier arrivals, since this operation may be the one that fills the queue. The
      // started == total half of the condition below frees the last ones, when too few remain to
      // fill it again.
      changed.notify_all();
      // Hold the slot until the queue is full (or everything has started), so overlap is certain.
      changed.wait_for(lock, 10s, [&] { return running >= maximum || started == total; });
      // wait_for returns with the lock held again, so this change is guarded as well.
      --running;
    });
  }
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(started, total);
  // Equality checks both sides: a higher peak breaks the limit, a lower one means that slots
  // stayed unused.
  EXPECT_EQ(peak, maximum);
}

INSTANTIATE_TEST_SUITE_P(Maximums, OperationQueueConcurrencyLimitTest, ::testing::Values(1, 2, 5, 10));

// A maximum of 0 stands for no limit, not for a queue that runs nothing.
TEST(OperationQueueTest, MaximumOfZeroRunsEveryOperationAtOnce) {
  // Each operation waits for all the others: with any fixed small limit this would time out.
  constexpr int kOperations = 12;
  OperationQueue queue(0);
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = 0;
  std::atomic<int> metAll = 0;
  for (int i = 0; i < kOperations; ++i) {
    queue.addOperation([&] {
      std::unique_lock lock(mutex);
      ++arrived;
      changed.notify_all();
      // wait_for returns the value of the condition, so an operation that times out is not
      // counted. The twelfth arrival finds it already true and does not wait.
      if (changed.wait_for(lock, 10s, [&] { return arrived == kOperations; })) ++metAll;
    });
  }
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(metAll, kOperations);
}

TEST(OperationQueueTest, RaisingTheMaximumStartsWaitingOperations) {
  OperationQueue queue(1);
  Gate release, firstStarted, secondStarted;
  addBlocker(queue, release, &firstStarted);
  // Both blockers wait for the same release gate, so the second cannot get a slot by the first one
  // finishing.
  addBlocker(queue, release, &secondStarted);
  ASSERT_TRUE(firstStarted.wait());
  EXPECT_FALSE(secondStarted.isOpen());
  queue.setMaxConcurrentOperationCount(2);
  EXPECT_EQ(queue.maxConcurrentOperationCount(), 2);
  // Checked before release opens, so only the raised maximum can have started the second blocker.
  EXPECT_TRUE(secondStarted.wait());
  release.open();
  queue.waitUntilAllOperationsAreFinished();
}

// One operation runs and five wait when the cancel comes, which shows the different treatment of
// the two groups.
TEST(OperationQueueTest, CancelDropsWaitingAndMarksRunningWhichFinishes) {
  OperationQueue queue(1, "uploads");
  std::atomic<int> drained = 0;
  queue.setDrainedCallback([&] { ++drained; });
  Gate release, started;
  std::atomic<bool> sawCancel = false;
  queue.addOperation(std::make_shared<Operation>([&](Operation& self) {
    started.open();
    release.wait();
    // Read after release opens, which the test does only after cancelling, so the flag must be set
    // by then.
    sawCancel = self.isCancelled();
  }));
  ASSERT_TRUE(started.wait());
  std::atomic<int> waitingRan = 0;
  auto held = std::make_shared<Operation>([&](Operation&) { ++waitingRan; });
  queue.addOperation(held);
  for (int i = 0; i < 4; ++i) queue.addOperation([&] { ++waitingRan; });
  // The running operation, the held one and the four from the loop make 6.
  EXPECT_EQ(queue.operationCount(), 6u);

  queue.cancelAllOperations();
  // The five waiting ones leave the count at once, while the running one stays counted until it
  // returns.
  EXPECT_EQ(queue.operationCount(), 1u);
  EXPECT_TRUE(held->isCancelled());
  release.open();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(sawCancel);
  EXPECT_EQ(waitingRan, 0);
  EXPECT_EQ(drained, 1);  // the running one finished and the count fell to 0
  EXPECT_EQ(queue.name(), "uploads");
}

TEST(OperationQueueTest, OperationCancelledBeforeItStartsDoesNotRun) {
  OperationQueue queue(1);
  Gate release, started;
  addBlocker(queue, release, &started);
  ASSERT_TRUE(started.wait());
  bool ran = false;
  auto operation = std::make_shared<Operation>([&](Operation&) { ran = true; });
  queue.addOperation(operation);
  // Cancels through the operation itself, without telling the queue, while the blocker still holds
  // the slot.
  operation->cancel();
  release.open();
  // This must return although the operation never runs, so a skipped operation has to leave the
  // count as well.
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_FALSE(ran);
}

TEST(OperationQueueTest, DrainedCallbackRunsEachTimeTheCountFallsToZero) {
  OperationQueue queue(3);
  std::atomic<int> drained = 0;
  // Starts at a value other than 0, so that the 0 checked below can come only from the callback.
  std::atomic<std::size_t> countInCallback = 99;
  queue.setDrainedCallback([&] {
    // Calls back into the queue, so the callback must be able to do that without a deadlock.
    countInCallback = queue.operationCount();
    ++drained;
  });
  std::atomic<int> ran = 0;
  for (int i = 0; i < 10; ++i) queue.addOperation([&] { ++ran; });
  queue.waitUntilAllOperationsAreFinished();  // returns after the callback has run
  EXPECT_EQ(ran, 10);
  // The exact number depends on timing, because three slots can empty the queue between two adds.
  EXPECT_GE(drained, 1);
  EXPECT_EQ(countInCallback, 0u);

  const int before = drained;
  queue.addOperation([&] { ++ran; });
  queue.waitUntilAllOperationsAreFinished();
  // A single operation added to an empty queue makes the count fall to zero exactly once.
  EXPECT_EQ(drained, before + 1);

  queue.cancelAllOperations();  // nothing to cancel: no callback
  EXPECT_EQ(drained, before + 1);
}

TEST(OperationQueueTest, OperationsAddedFromARunningOperationRunBeforeTheQueueDrains) {
  OperationQueue queue(1);
  Journal journal;
  std::atomic<int> drained = 0;
  queue.setDrainedCallback([&] {
    journal.add("drained");
    ++drained;
  });
  Gate release, started;
  addBlocker(queue, release, &started);
  ASSERT_TRUE(started.wait());
  queue.addOperation([&] {
    journal.add("upload");
    // Added while "upload" still counts, so the count cannot reach zero in between. High priority
    // then puts it ahead of "next", which was queued earlier.
    queue.addOperation([&] { journal.add("retry"); }, OperationPriority::High);
    queue.waitUntilAllOperationsAreFinished();  // from inside: returns at once instead of hanging
  });
  queue.addOperation([&] { journal.add("next"); });
  release.open();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(journal.entries(), (std::vector<std::string>{"upload", "retry", "next", "drained"}));
  EXPECT_EQ(drained, 1);
}

TEST(OperationQueueTest, DestructorDropsWaitingAndWaitsForRunning) {
  auto queue = std::make_unique<OperationQueue>(1);
  std::atomic<bool> drainedCalled = false;
  queue->setDrainedCallback([&] { drainedCalled = true; });
  Gate started;
  std::atomic<bool> finished = false;
  queue->addOperation(std::make_shared<Operation>([&](Operation& self) {
    started.open();
    // Runs on until the destructor has cancelled it, so the destructor must wait for it.
    while (!self.isCancelled()) std::this_thread::yield();
    finished = true;
  }));
  std::atomic<bool> waitingRan = false;
  queue->addOperation([&] { waitingRan = true; });
  ASSERT_TRUE(started.wait());

  // Returns only once the running operation has seen its cancellation and finished, so the flags
  // can be checked straight away.
  queue.reset();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(waitingRan);
  EXPECT_FALSE(drainedCalled);  // the owner of the callback may be going away with the queue
}

TEST(OperationQueueTest, AnOperationMayDestroyItsOwnQueue) {
  auto queue = std::make_unique<OperationQueue>(2);
  Gate done;
  queue->addOperation([&] {
    // The destructor runs inside an operation that it would otherwise wait for, so it has to leave
    // that one out.
    queue.reset();
    // Uses a captured reference after the queue is gone, so the running function must stay alive
    // without its queue.
    done.open();
  });
  EXPECT_TRUE(done.wait());
  EXPECT_EQ(queue, nullptr);
}

TEST(OperationQueueConcurrency, AddsFromManyThreadsAllRunWithinTheMaximum) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 300;
  constexpr int kMaximum = 4;
  OperationQueue queue(kMaximum);
  std::atomic<int> ran = 0, running = 0, peak = 0;
  std::atomic<int> drained = 0;
  queue.setDrainedCallback([&] { ++drained; });
  std::vector<std::thread> adders;
  for (int t = 0; t < kThreads; ++t) {
    adders.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // Cycles through the values -4, 0 and 4 as i % 3 goes through 0, 1 and 2, to mix
        // priorities under load.
        auto priority = static_cast<OperationPriority>((i % 3 - 1) * 4);
        queue.addOperation(
            [&] {
              int now = ++running;
              int seen = peak.load();
              // Raises the peak without a lock. A failed exchange reloads seen: with now at 3 and
              // seen at 2, another thread storing 4 makes the exchange fail and ends the loop,
              // keeping the larger value.
              while (now > seen && !peak.compare_exchange_weak(seen, now)) {
              }
              ++ran;
              --running;
            },
            priority);
        if (i % 50 == 0) (void)queue.operationCount();
      }
      (void)t;
    });
  }
  // Joined before the wait, because the queue may be empty for a moment while threads are still
  // adding.
  for (auto& adder : adders) adder.join();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(ran, kThreads * kPerThread);
  EXPECT_LE(peak, kMaximum);
  EXPECT_GE(drained, 1);
  EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueueConcurrency, CancellingWhileOthersAddLeavesAConsistentQueue) {
  OperationQueue queue(3);
  std::atomic<int> ran = 0;
  std::atomic<bool> adding = true;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        queue.addOperation(std::make_shared<Operation>([&](Operation& self) {
          // An operation can be cancelled after it has started, so it looks at its own flag before
          // counting.
          if (!self.isCancelled()) ++ran;
        }));
      }
    });
  }
  std::thread canceller([&] {
    while (adding) queue.cancelAllOperations();
  });
  for (auto& thread : threads) thread.join();
  // Cleared only after the adders are done, so cancelling overlaps with the whole time of adding.
  adding = false;
  canceller.join();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(queue.operationCount(), 0u);
  // Four threads add 500 each. How many escape the canceller depends on timing, so only the upper
  // bound is certain.
  EXPECT_LE(ran, 2000);
  // The queue still works after all that.
  std::atomic<bool> after = false;
  queue.addOperation([&] { after = true; });
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace zorbe::platform
