#include "platform/foundation/OperationQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/DispatchQueue.h"

namespace zorbe::platform {

namespace {

// The queue whose worker runs on this thread, if any.
thread_local const void* currentQueue = nullptr;

class CurrentQueueMark {
 public:
  explicit CurrentQueueMark(const void* queue) : previous_(currentQueue) { currentQueue = queue; }
  ~CurrentQueueMark() { currentQueue = previous_; }
  CurrentQueueMark(const CurrentQueueMark&) = delete;
  CurrentQueueMark& operator=(const CurrentQueueMark&) = delete;

 private:
  const void* previous_;
};

}  // namespace

struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
  std::mutex mutex;
  std::condition_variable changed;
  int maxConcurrent = 1;
  std::string name;
  std::deque<std::shared_ptr<Operation>> waiting;  // in adding order
  std::vector<std::shared_ptr<Operation>> running;
  int workers = 0;    // workers handed to the global pool and not yet finished
  int finishing = 0;  // operations being released and drained callbacks being called
  std::function<void()> drained;

  // A maximum of 0 or less: as many as the global pool runs at once.
  int concurrencyLocked() const { return maxConcurrent > 0 ? maxConcurrent : kGlobalQueueThreadLimit; }

  bool idleLocked() const { return waiting.empty() && running.empty() && finishing == 0; }

  // How many more workers the waiting operations need now.
  int workersNeededLocked() const {
    const int free = workers - static_cast<int>(running.size());
    const int wanted = std::min(static_cast<int>(waiting.size()) - free, concurrencyLocked() - workers);
    return std::max(wanted, 0);
  }

  void startWorkers(int count) {
    for (int i = 0; i < count; ++i) {
      dispatchGlobal(QueuePriority::Default, [self = shared_from_this()] { self->work(); });
    }
  }

  // The waiting operation of the highest priority, the earliest added among equals.
  std::shared_ptr<Operation> takeNextLocked() {
    auto best = std::max_element(waiting.begin(), waiting.end(), [](const auto& a, const auto& b) {
      return static_cast<int>(a->priority()) < static_cast<int>(b->priority());
    });
    auto operation = std::move(*best);
    waiting.erase(best);
    return operation;
  }

  void work() {
    CurrentQueueMark mark(this);
    std::unique_lock lock(mutex);
    for (;;) {
      if (waiting.empty() || workers > concurrencyLocked()) {
        --workers;
        return;
      }
      auto operation = takeNextLocked();
      running.push_back(operation);
      lock.unlock();
      if (!operation->isCancelled()) operation->run();
      lock.lock();
      running.erase(std::find(running.begin(), running.end(), operation));
      // The count is 0 from here on, but the queue counts as busy until the operation is released
      // and the drained callback has returned.
      auto callback = waiting.empty() && running.empty() ? drained : nullptr;
      ++finishing;
      lock.unlock();
      operation.reset();
      if (callback) callback();
      callback = nullptr;
      lock.lock();
      --finishing;
      changed.notify_all();
    }
  }

  void waitUntilIdle() {
    if (currentQueue == this) return;  // waiting for itself would never end
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return idleLocked(); });
  }
};

OperationQueue::OperationQueue(int maxConcurrentOperationCount, std::string name)
    : state_(std::make_shared<State>()) {
  state_->maxConcurrent = maxConcurrentOperationCount;
  state_->name = std::move(name);
}

OperationQueue::~OperationQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->drained = nullptr;  // whoever set it may be going away with the queue
  }
  cancelAllOperations();
  state_->waitUntilIdle();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  if (!operation) return;
  int start = 0;
  {
    std::lock_guard lock(state_->mutex);
    state_->waiting.push_back(std::move(operation));
    start = state_->workersNeededLocked();
    state_->workers += start;
  }
  state_->startWorkers(start);
}

void OperationQueue::addOperation(std::function<void()> block, OperationPriority priority) {
  if (!block) return;
  addOperation(std::make_shared<Operation>([block = std::move(block)](Operation&) { block(); }, priority));
}

void OperationQueue::cancelAllOperations() {
  std::deque<std::shared_ptr<Operation>> dropped;
  {
    std::lock_guard lock(state_->mutex);
    dropped.swap(state_->waiting);
    for (auto& operation : state_->running) operation->cancel();
    state_->changed.notify_all();
  }
  for (auto& operation : dropped) operation->cancel();
  // The dropped operations are released here, outside the lock.
}

std::size_t OperationQueue::operationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->waiting.size() + state_->running.size();
}

int OperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->maxConcurrent;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
  int start = 0;
  {
    std::lock_guard lock(state_->mutex);
    state_->maxConcurrent = count;
    start = state_->workersNeededLocked();
    state_->workers += start;
  }
  state_->startWorkers(start);
}

const std::string& OperationQueue::name() const { return state_->name; }

void OperationQueue::setDrainedCallback(std::function<void()> callback) {
  std::lock_guard lock(state_->mutex);
  state_->drained = std::move(callback);
}

void OperationQueue::waitUntilAllOperationsAreFinished() { state_->waitUntilIdle(); }

}  // namespace zorbe::platform
