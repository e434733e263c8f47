#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/Gate.h"
#include "tests/support/ManualTime.h"

namespace zorbe::platform {
namespace {

using namespace std::chrono_literals;
using test::Gate;

// Counts arrivals; waitFor blocks until a number is reached (or a limit passes).
class Arrivals {
 public:
  void arrive() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  bool waitFor(int count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST(DispatchQueueTest, PoolGrowsWhileEveryWorkerIsBlocked) {
  // Each task waits for all the others: a pool that could not grow past a few threads would hang.
  constexpr int kTasks = 24;
  Arrivals arrivals;
  std::atomic<int> finished = 0;
  for (int i = 0; i < kTasks; ++i) {
    dispatchGlobal(QueuePriority::Default, [&] {
      arrivals.arrive();
      if (arrivals.waitFor(kTasks)) ++finished;
    });
  }
  waitForGlobalQueues();
  EXPECT_EQ(finished, kTasks);
}

TEST(DispatchQueueTest, WaitingTasksOfHigherPriorityStartFirst) {
  // Occupy every thread of the pool, queue tasks of each priority, then free a single worker.
  Arrivals started;
  std::vector<Gate> releases(kGlobalQueueThreadLimit);
  for (auto& gate : releases) {
    dispatchGlobal(QueuePriority::Default, [&] {
      started.arrive();
      gate.wait();
    });
  }
  ASSERT_TRUE(started.waitFor(kGlobalQueueThreadLimit));

  std::mutex mutex;
  std::vector<std::string> order;
  auto record = [&](std::string name) {
    return [&, name] {
      std::lock_guard lock(mutex);
      order.push_back(name);
    };
  };
  dispatchGlobal(QueuePriority::Low, record("low 1"));
  dispatchGlobal(QueuePriority::Default, record("default"));
  dispatchGlobal(QueuePriority::Low, record("low 2"));
  dispatchGlobal(QueuePriority::High, record("high"));
  releases.front().open();
  // Let the one free worker go through the queued tasks before any other worker is free.
  Arrivals ranAll;
  dispatchGlobal(QueuePriority::Low, [&] { ranAll.arrive(); });
  ASSERT_TRUE(ranAll.waitFor(1));
  for (auto& gate : releases) gate.open();
  waitForGlobalQueues();
  EXPECT_EQ(order, (std::vector<std::string>{"high", "default", "low 1", "low 2"}));
}

TEST(DispatchQueueTest, WaitForGlobalQueuesWaitsForEveryQueuedTask) {
  std::atomic<int> ran = 0;
  for (auto priority : {QueuePriority::High, QueuePriority::Default, QueuePriority::Low}) {
    for (int i = 0; i < 50; ++i) dispatchGlobal(priority, [&] { ++ran; });
  }
  waitForGlobalQueues();
  EXPECT_EQ(ran, 150);
}

TEST(DispatchQueueTest, MainQueueTasksRunOnTheMainLoopInOrderAndAfterTheirDelay) {
  test::ManualTime time;
  std::vector<std::string> order;
  dispatchMainAfter(2s, [&] { order.push_back("after 2s"); });
  dispatchMain([&] { order.push_back("first"); });
  dispatchGlobal(QueuePriority::High, [&] {
    dispatchMain([&] { order.push_back(isMainThread() ? "from worker, on main" : "off main"); });
  });
  waitForGlobalQueues();
  RunLoop::main().runPending();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "from worker, on main"}));
  time.advance(2s);
  EXPECT_EQ(order.back(), "after 2s");
}

TEST(DispatchQueueTest, SettlingWaitsForWorkThatHandOversQueueLater) {
  // A reply handled on main that starts more background work, which itself queues a task: a wait
  // for the tasks queued so far, then one pass of the main loop, would end before the last one.
  test::ManualTime time;
  Gate release;
  std::atomic<bool> last = false;
  dispatchGlobal(QueuePriority::Default, [&] {
    dispatchMain([&] {
      dispatchGlobal(QueuePriority::Low, [&] {
        release.wait();
        dispatchGlobal(QueuePriority::Low, [&] { last = true; });
      });
    });
  });
  EXPECT_FALSE(settleQueues(200ms));  // held at the gate
  release.open();
  EXPECT_TRUE(settleQueues(10s));
  EXPECT_TRUE(last);
  EXPECT_TRUE(waitUntilGlobalQueuesAreIdle(0ms));
}

TEST(DispatchQueueConcurrency, TasksFromManyThreadsAllRunAndHandBackToMain) {
  test::ManualTime time;
  RunLoop::main().runPending();  // the test thread is the main thread
  constexpr int kThreads = 8;
  constexpr int kPerThread = 200;
  std::atomic<int> background = 0;
  int onMain = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        dispatchGlobal(static_cast<QueuePriority>((t + i) % 3), [&] {
          ++background;
          dispatchMain([&] { ++onMain; });
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return onMain == kThreads * kPerThread; }, 60s));
  waitForGlobalQueues();
  EXPECT_EQ(background, kThreads * kPerThread);
}

}  // namespace
}  // namespace zorbe::platform
