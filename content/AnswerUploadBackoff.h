#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/foundation/Clock.h"

namespace zorbe {

// The pause before a failed answer upload is tried again. The first failure waits kFirstPause, each
// further failure in a row twice as long, up to kLongestPause; a usable reply from the service starts
// the count again. A waiting retry sits on the main run loop's clock, not on the upload queue, so the
// answers given meanwhile go on being sent. Thread-safe.
class AnswerUploadBackoff {
 public:
  static constexpr platform::Duration kFirstPause = std::chrono::seconds(1);
  static constexpr platform::Duration kLongestPause = std::chrono::minutes(5);

  static AnswerUploadBackoff& shared();

  // Runs `resend` on the main run loop once the current pause has passed, and doubles the pause for
  // the next failure. Returns the pause it waits.
  platform::Duration retryLater(std::function<void()> resend);
  // The service answered: the next failure waits kFirstPause again.
  void succeeded();
  // The pause the next failure will wait.
  platform::Duration nextPause() const;
  // Retries waiting for their pause to pass.
  std::size_t waitingCount() const;
  // Drops the waiting retries and starts the count again (logout, tests).
  void cancelAll();

 private:
  AnswerUploadBackoff() = default;

  mutable std::mutex mutex_;
  platform::Duration pause_ = kFirstPause;
  std::size_t waiting_ = 0;
  std::uint64_t generation_ = 0;  // raised by cancelAll: retries of an older generation do nothing
};

}  // namespace zorbe
