#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"

namespace zorbe {

// The pause before a failed answer upload is tried again, and the order of a paper's last answer.
// The first failure waits kFirstPause, each further failure in a row twice as long, up to
// kLongestPause; a usable reply from the service starts the count again. A waiting retry sits on the
// main run loop's clock, not on the upload queue, so the answers given meanwhile go on being sent.
// The answer that finishes a paper is held while answers of that paper wait for their retry (the
// service closes the paper on it and refuses the paper's later answers); it goes once the last of
// them has been answered. Thread-safe.
class AnswerUploadBackoff {
 public:
  static constexpr platform::Duration kFirstPause = std::chrono::seconds(1);
  static constexpr platform::Duration kLongestPause = std::chrono::minutes(5);

  static AnswerUploadBackoff& shared();

  // The answer (paper, question) failed: runs `resend` on the main run loop once the current pause
  // has passed and doubles the pause for the next failure. Returns the pause it waits.
  platform::Duration retryLater(const std::string& paperID, const std::string& questionID,
                                std::function<void()> resend);
  // The service answered the answer (paper, question): the next failure waits kFirstPause again, and
  // when it was the paper's last one waiting, the paper's held finishing answers are sent.
  void answered(const std::string& paperID, const std::string& questionID);
  // Holds the finishing answer (paper, question) while other answers of the paper wait for their
  // retry: true when held (`send` runs once they have been answered), false when none waits.
  bool holdWhileRetrying(const std::string& paperID, const std::string& questionID,
                         std::function<void()> send);

  // The pause the next failure will wait.
  platform::Duration nextPause() const;
  // Retries waiting for their pause to pass.
  std::size_t waitingCount() const;
  // Finishing answers held.
  std::size_t heldCount() const;
  // Drops the waiting retries and held answers and starts the count again (logout, tests).
  void cancelAll();

 private:
  AnswerUploadBackoff() = default;

  mutable std::mutex mutex_;
  platform::Duration pause_ = kFirstPause;
  std::size_t waiting_ = 0;
  std::uint64_t generation_ = 0;                              // raised by cancelAll
  std::set<std::pair<std::string, std::string>> unanswered_;  // (paper, question) failed, not yet answered
  std::map<std::string, std::vector<std::function<void()>>> held_;  // by paper
};

}  // namespace zorbe
