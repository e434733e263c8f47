#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zorbe::test {

// A one-way door for tests that coordinate threads: wait() blocks until open() (or a limit, so
// a broken test fails instead of hanging).
class Gate {
 public:
  void open() {
    // Notified under the lock: a waiter that returns may destroy the gate at once.
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
  }
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return open_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool open_ = false;
};

}  // namespace zorbe::test
