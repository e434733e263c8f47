#pragma once

#include <chrono>
#include <functional>

#include "platform/foundation/Clock.h"

namespace zorbe::platform {

enum class QueuePriority { High, Default, Low };

// The most threads the global queues' pool runs at once.
inline constexpr int kGlobalQueueThreadLimit = 64;

// The global concurrent queues: tasks run on a shared thread pool; among waiting tasks the higher
// priority starts first. The pool grows (up to a bound) so that blocking requests do not starve it.
void dispatchGlobal(QueuePriority priority, std::function<void()> task);
// A task for the main run loop (RunLoop::main().post).
void dispatchMain(std::function<void()> task);
// A task for the main run loop after `delay` on its clock.
void dispatchMainAfter(Duration delay, std::function<void()> task);
// Blocks until every task queued so far on the global queues has finished (tests only).
void waitForGlobalQueues();
// Blocks until the global queues have no task queued or running, also those that running tasks
// queue meanwhile, or until `limit` of real time has passed; true when they went idle.
bool waitUntilGlobalQueuesAreIdle(std::chrono::milliseconds limit);
// Until both are idle or `limit` of real time has passed: waits for the global queues and runs the
// main loop's ready tasks (on the main thread), so that a chain of hand-overs between them ends.
// The clock is not moved. True when both went idle.
bool settleQueues(std::chrono::milliseconds limit);

}  // namespace zorbe::platform
