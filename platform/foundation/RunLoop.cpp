#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorbe::platform {

namespace {

// A repeating timer never fires more often than this, so that a zero interval cannot keep the
// loop busy forever.
constexpr Duration kMinimumRepeatInterval = std::chrono::milliseconds(1);

// How long runUntil waits at most before it looks at its predicate again: the predicate may turn
// true through work on other threads that posts nothing to the loop.
constexpr std::chrono::milliseconds kPollSlice{2};

using TimerKey = std::pair<TimePoint, std::uint64_t>;  // due time, then scheduling order

struct Timer {
  TimerId id = 0;
  Duration interval{};
  bool repeats = false;
  std::function<void()> task;
  // Guarded by the loop's mutex:
  TimerKey key{};  // where it stands in the schedule while scheduled
  bool cancelled = false;
};

}  // namespace

struct RunLoop::State {
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::shared_ptr<Clock> clock;  // null: follow currentClock()
  std::deque<std::function<void()>> tasks;
  std::map<TimerKey, std::shared_ptr<Timer>> timers;               // scheduled, by due order
  std::unordered_map<TimerId, std::shared_ptr<Timer>> liveTimers;  // scheduled or firing
  std::uint64_t nextSequence = 0;
  TimerId nextTimerId = 1;
  std::thread::id thread;
  bool stopRequested = false;
  std::uint64_t changes = 0;  // counts posts and schedulings, so that a waiting loop sees them

  std::shared_ptr<Clock> clockLocked() const { return clock ? clock : currentClock(); }

  void adoptCurrentThread() {
    std::lock_guard lock(mutex);
    if (thread == std::thread::id{}) thread = std::this_thread::get_id();
  }

  void insertTimer(TimePoint due, const std::shared_ptr<Timer>& timer) {
    timer->key = TimerKey{due, nextSequence++};
    timers.emplace(timer->key, timer);
    ++changes;
  }

  // Waits until something is posted or scheduled, `limit` has passed (none: no limit) or, when
  // `honourStop`, stop() is called.
  void waitForChange(std::unique_lock<std::mutex>& lock,
                     std::optional<std::chrono::steady_clock::duration> limit, bool honourStop) {
    const auto seen = changes;
    auto changed = [&] { return changes != seen || (honourStop && stopRequested); };
    if (limit) {
      wake.wait_for(lock, *limit, changed);
    } else {
      wake.wait(lock, changed);
    }
  }

  // Takes the oldest task, or the earliest timer due at `now`; false when there is neither.
  bool takeNext(TimePoint now, std::function<void()>& task, std::shared_ptr<Timer>& timer, TimePoint& due) {
    if (!tasks.empty()) {
      task = std::move(tasks.front());
      tasks.pop_front();
      return true;
    }
    if (!timers.empty() && timers.begin()->first.first <= now) {
      due = timers.begin()->first.first;
      timer = std::move(timers.begin()->second);
      timers.erase(timers.begin());
      if (!timer->repeats) liveTimers.erase(timer->id);
      return true;
    }
    return false;
  }

  // Runs tasks and due timers until none is left; `stopping` is looked at after each one.
  int drain(bool honourStop) {
    int ran = 0;
    for (;;) {
      std::function<void()> task;
      std::shared_ptr<Timer> timer;
      TimePoint due;
      TimePoint now;
      {
        std::lock_guard lock(mutex);
        if (honourStop && stopRequested) return ran;
        now = clockLocked()->now();
        if (!takeNext(now, task, timer, due)) return ran;
      }
      ++ran;
      if (task) {
        task();
        continue;
      }
      timer->task();
      if (!timer->repeats) continue;
      std::lock_guard lock(mutex);
      if (timer->cancelled) continue;
      // Ticks missed while the loop was busy (or the clock jumped) are coalesced into one.
      TimePoint next = due + timer->interval;
      TimePoint current = clockLocked()->now();
      if (next <= current) next = current + timer->interval;
      insertTimer(next, timer);
    }
  }

  // The time until the earliest timer, or nullopt when none is scheduled. Caller holds the mutex.
  std::optional<std::chrono::steady_clock::duration> untilNextTimerLocked() const {
    if (timers.empty()) return std::nullopt;
    auto until = std::max(Duration::zero(), timers.begin()->first.first - clockLocked()->now());
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(until);
  }
};

RunLoop& RunLoop::main() {
  // Never destroyed: worker threads may still post to it while the process exits.
  static RunLoop* loop = new RunLoop();
  return *loop;
}

void RunLoop::resetMainForTesting() {
  State& state = *main().state_;
  std::deque<std::function<void()>> tasks;
  std::map<TimerKey, std::shared_ptr<Timer>> timers;
  {
    std::lock_guard lock(state.mutex);
    tasks.swap(state.tasks);
    timers.swap(state.timers);
    for (auto& [id, timer] : state.liveTimers) timer->cancelled = true;
    state.liveTimers.clear();
    state.thread = {};
    state.clock = nullptr;
    state.stopRequested = false;
  }
  // The dropped tasks are destroyed here, outside the lock: their captures may post again.
}

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : state_(std::make_unique<State>()) {
  state_->clock = std::move(clock);
}

RunLoop::~RunLoop() = default;

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
  std::lock_guard lock(state_->mutex);
  state_->clock = std::move(clock);
}

std::shared_ptr<Clock> RunLoop::clock() const {
  std::lock_guard lock(state_->mutex);
  return state_->clockLocked();
}

void RunLoop::post(std::function<void()> task) {
  if (!task) return;
  std::lock_guard lock(state_->mutex);
  state_->tasks.push_back(std::move(task));
  ++state_->changes;
  state_->wake.notify_all();
}

TimerId RunLoop::postDelayed(Duration delay, std::function<void()> task) {
  return scheduleTimer(delay, false, std::move(task));
}

TimerId RunLoop::scheduleTimer(Duration interval, bool repeats, std::function<void()> task) {
  if (!task) return 0;
  auto timer = std::make_shared<Timer>();
  timer->interval =
      repeats ? std::max(interval, kMinimumRepeatInterval) : std::max(interval, Duration::zero());
  timer->repeats = repeats;
  timer->task = std::move(task);
  std::lock_guard lock(state_->mutex);
  timer->id = state_->nextTimerId++;
  state_->liveTimers.emplace(timer->id, timer);
  state_->insertTimer(state_->clockLocked()->now() + timer->interval, timer);
  state_->wake.notify_all();
  return timer->id;
}

void RunLoop::cancelTimer(TimerId id) {
  std::shared_ptr<Timer> timer;
  {
    std::lock_guard lock(state_->mutex);
    auto live = state_->liveTimers.find(id);
    if (live == state_->liveTimers.end()) return;
    timer = std::move(live->second);
    state_->liveTimers.erase(live);
    timer->cancelled = true;
    auto scheduled = state_->timers.find(timer->key);
    if (scheduled != state_->timers.end() && scheduled->second == timer) state_->timers.erase(scheduled);
  }
  // A timer cancelled from its own task keeps its task alive until that task returns.
}

int RunLoop::runPending() {
  state_->adoptCurrentThread();
  return state_->drain(false);
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  state_->adoptCurrentThread();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    state_->drain(false);
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::unique_lock lock(state_->mutex);
    if (!state_->tasks.empty()) continue;
    auto wait = std::min<std::chrono::steady_clock::duration>(deadline - now, kPollSlice);
    if (auto untilTimer = state_->untilNextTimerLocked()) wait = std::min(wait, *untilTimer);
    state_->waitForChange(lock, wait, false);
  }
}

void RunLoop::advanceBy(Duration d) {
  state_->adoptCurrentThread();
  auto manual = std::dynamic_pointer_cast<ManualClock>(clock());
  if (!manual) {
    runPending();
    return;
  }
  const TimePoint target = manual->now() + d;
  for (;;) {
    state_->drain(false);
    std::optional<TimePoint> nextDue;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->timers.empty()) nextDue = state_->timers.begin()->first.first;
    }
    if (!nextDue || *nextDue > target) break;
    if (*nextDue > manual->now()) manual->set(*nextDue);
  }
  if (manual->now() < target) manual->set(target);
  state_->drain(false);
}

void RunLoop::run() {
  state_->adoptCurrentThread();
  for (;;) {
    state_->drain(true);
    std::unique_lock lock(state_->mutex);
    if (state_->stopRequested) break;
    if (!state_->tasks.empty()) continue;
    state_->waitForChange(lock, state_->untilNextTimerLocked(), true);
  }
  std::lock_guard lock(state_->mutex);
  state_->stopRequested = false;
}

void RunLoop::stop() {
  std::lock_guard lock(state_->mutex);
  state_->stopRequested = true;
  state_->wake.notify_all();
}

bool RunLoop::isLoopThread() const {
  std::lock_guard lock(state_->mutex);
  return state_->thread == std::this_thread::get_id();
}

std::size_t RunLoop::pendingTimerCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->liveTimers.size();
}

bool isMainThread() { return RunLoop::main().isLoopThread(); }

}  // namespace zorbe::platform
