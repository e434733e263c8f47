#include "platform/foundation/DispatchQueue.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace zorbe::platform {

namespace {

// The pool grows while every worker is busy, up to this many threads, so that blocking
// requests in some tasks cannot hold back the others.
constexpr std::size_t kMaximumThreads = kGlobalQueueThreadLimit;
// Idle workers above this number leave after kIdleTimeout without work.
constexpr std::size_t kKeptThreads = 4;
constexpr auto kIdleTimeout = std::chrono::seconds(30);

class GlobalPool {
 public:
  static GlobalPool& shared() {
    // Never destroyed: workers may still be running when the process exits.
    static GlobalPool* pool = new GlobalPool();
    return *pool;
  }

  void dispatch(QueuePriority priority, std::function<void()> task) {
    if (!task) return;
    std::unique_lock lock(mutex_);
    const std::uint64_t sequence = nextSequence_++;
    queues_[static_cast<std::size_t>(priority)].push_back(Entry{sequence, std::move(task)});
    unfinished_.insert(sequence);
    if (waitingCount() > idle_ + starting_ && threads_ < kMaximumThreads) {
      ++threads_;
      ++starting_;
      std::thread([this] { work(); }).detach();
    } else {
      lock.unlock();
      workAvailable_.notify_one();
    }
  }

  void waitForAll() {
    std::unique_lock lock(mutex_);
    const std::uint64_t last = nextSequence_;
    finished_.wait(lock, [&] { return unfinished_.empty() || *unfinished_.begin() >= last; });
  }

  bool waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return finished_.wait_for(lock, limit, [&] { return unfinished_.empty(); });
  }

 private:
  struct Entry {
    std::uint64_t sequence;
    std::function<void()> task;
  };

  std::size_t waitingCount() const {
    std::size_t count = 0;
    for (const auto& queue : queues_) count += queue.size();
    return count;
  }

  void work() {
    std::unique_lock lock(mutex_);
    --starting_;
    for (;;) {
      ++idle_;
      const bool woke = workAvailable_.wait_for(lock, kIdleTimeout, [&] { return waitingCount() > 0; });
      --idle_;
      if (!woke) {
        if (threads_ > kKeptThreads) {
          --threads_;
          return;
        }
        continue;
      }
      Entry entry;
      for (auto& queue : queues_) {
        if (queue.empty()) continue;
        entry = std::move(queue.front());
        queue.pop_front();
        break;
      }
      lock.unlock();
      entry.task();
      entry.task = nullptr;  // the task's captures are released before the task counts as finished
      lock.lock();
      unfinished_.erase(entry.sequence);
      finished_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::condition_variable finished_;
  std::array<std::deque<Entry>, 3> queues_;  // indexed by QueuePriority, highest first
  std::set<std::uint64_t> unfinished_;       // queued or running
  std::uint64_t nextSequence_ = 0;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;      // waiting for work
  std::size_t starting_ = 0;  // started, not yet looking for work
};

}  // namespace

void dispatchGlobal(QueuePriority priority, std::function<void()> task) {
  GlobalPool::shared().dispatch(priority, std::move(task));
}

void dispatchMain(std::function<void()> task) { RunLoop::main().post(std::move(task)); }

void dispatchMainAfter(Duration delay, std::function<void()> task) {
  RunLoop::main().postDelayed(delay, std::move(task));
}

void waitForGlobalQueues() { GlobalPool::shared().waitForAll(); }

bool waitUntilGlobalQueuesAreIdle(std::chrono::milliseconds limit) {
  return GlobalPool::shared().waitUntilIdle(limit);
}

bool settleQueues(std::chrono::milliseconds limit) {
  using std::chrono::steady_clock;
  const auto end = steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - steady_clock::now());
    const bool idle = GlobalPool::shared().waitUntilIdle(std::max(left, std::chrono::milliseconds(0)));
    // With the pool idle, only the main loop's tasks can queue more work.
    if (RunLoop::main().runPending() == 0 && idle) return true;
    if (steady_clock::now() >= end) return false;
  }
}

}  // namespace zorbe::platform
