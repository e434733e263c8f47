#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace zorbe::platform {

enum class OperationPriority { VeryLow = -8, Low = -4, Normal = 0, High = 4, VeryHigh = 8 };

// One unit of work of an operation queue. The block receives the operation so that long work can
// look at isCancelled().
class Operation {
 public:
  explicit Operation(std::function<void(Operation&)> block,
                     OperationPriority priority = OperationPriority::Normal)
      : block_(std::move(block)), priority_(priority) {}
  OperationPriority priority() const { return priority_.load(); }
  // May be changed while the operation waits; it counts when a worker next picks an operation.
  void setQueuePriority(OperationPriority p) { priority_.store(p); }
  bool isCancelled() const { return cancelled_.load(); }
  void cancel() { cancelled_.store(true); }
  void run() { block_(*this); }

 private:
  std::function<void(Operation&)> block_;
  std::atomic<OperationPriority> priority_;
  std::atomic<bool> cancelled_{false};
};

// Runs operations on worker threads, at most maxConcurrentOperationCount at once (a count of 0 or
// less: as many as the global pool allows). Among waiting operations the higher priority starts
// first, then the one added first. Operations may be added from any thread, also from inside a
// running operation. An operation cancelled before it starts finishes without running its block.
class OperationQueue {
 public:
  explicit OperationQueue(int maxConcurrentOperationCount = 1, std::string name = {});
  ~OperationQueue();  // cancels waiting operations and waits for running ones
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(std::shared_ptr<Operation> operation);
  void addOperation(std::function<void()> block, OperationPriority priority = OperationPriority::Normal);

  // Waiting operations are dropped; running ones are marked cancelled and finish.
  void cancelAllOperations();
  // Waiting plus running operations.
  std::size_t operationCount() const;
  int maxConcurrentOperationCount() const;
  void setMaxConcurrentOperationCount(int count);
  const std::string& name() const;

  // Called on the worker thread of the last operation each time the count falls to 0 (and not for
  // a cancelAllOperations that leaves nothing running).
  void setDrainedCallback(std::function<void()> callback);

  // Blocks until the count is 0 (not from inside an operation of this queue).
  void waitUntilAllOperationsAreFinished();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zorbe::platform
