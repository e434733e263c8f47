#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Clock.h"

namespace zorbe::platform {

using TimerId = std::uint64_t;

// One thread's event loop: a queue of tasks posted from any thread and timers on the clock.
// The main run loop drives the user interface; tests run it on the test thread with
// runUntil / runPending and move a manual clock with advanceBy.
class RunLoop {
 public:
  // The main run loop. It uses currentClock() unless setClock was called. The thread that first
  // runs it (run, runPending, runUntil, advanceBy) becomes the main thread.
  static RunLoop& main();
  // Tests: drops the main loop's tasks and timers, forgets its thread and makes it follow
  // currentClock() again.
  static void resetMainForTesting();

  explicit RunLoop(std::shared_ptr<Clock> clock = nullptr);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  void setClock(std::shared_ptr<Clock> clock);
  std::shared_ptr<Clock> clock() const;

  // Thread-safe: queue a task to run on the loop's thread, in posting order.
  void post(std::function<void()> task);
  // A task that runs once the clock has moved `delay` past now. Thread-safe.
  TimerId postDelayed(Duration delay, std::function<void()> task);
  // A timer that fires every `interval` (or once when !repeats) until cancelled. Thread-safe.
  TimerId scheduleTimer(Duration interval, bool repeats, std::function<void()> task);
  void cancelTimer(TimerId id);

  // Runs the tasks ready now and the timers due now (also those that they post); returns how many ran.
  int runPending();
  // Runs tasks and due timers until `done` is true or `limit` of real time has passed, waiting for
  // posts from other threads in between. The clock is not moved. Returns done().
  bool runUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Manual clock only: moves the clock forward by `d` in steps, firing every due timer in due order.
  void advanceBy(Duration d);
  // Runs until stop() is called (the program's loop), sleeping until the next task or timer.
  // A stop() that comes before run() makes the next run() return at once.
  void run();
  void stop();

  // True on the thread that runs this loop.
  bool isLoopThread() const;
  // The number of timers not yet fired or cancelled.
  std::size_t pendingTimerCount() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True on the main run loop's thread.
bool isMainThread();

}  // namespace zorbe::platform
