/*
 * Keeps one pause shared by all papers and, per paper, the answers that failed and the finishing
 * answers that wait for them. retryLater records a failure and schedules the resend,
 * holdWhileRetrying parks a finishing answer, and answered removes a record and releases the
 * parked ones after the last. The callbacks run outside the mutex, since they may call back into
 * this object and a std::mutex can't be locked twice by one thread.
 */
#include "content/AnswerUploadBackoff.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"

namespace zorbe {

AnswerUploadBackoff& AnswerUploadBackoff::shared() {
  static AnswerUploadBackoff instance;
  return instance;
}

platform::Duration AnswerUploadBackoff::retryLater(const std::string& paperID, const std::string& questionID,
                                                   std::function<void()> resend) {
  platform::Duration pause;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    pause = pause_;
    // In seconds the pauses run 1, 2, 4 and on to 256; the next doubling, 512, is cut to 300.
    pause_ = std::min<platform::Duration>(pause_ * 2, kLongestPause);
    ++waiting_;
    generation = generation_;
    unanswered_.emplace(paperID, questionID);
  }
  platform::RunLoop::main().postDelayed(pause, [this, generation, resend = std::move(resend)] {
    {
      std::lock_guard lock(mutex_);
      // cancelAll has run since this retry was scheduled and has already set waiting_ to 0, so a
      // decrement here would wrap the unsigned count.
      if (generation != generation_) return;
      --waiting_;
    }
    resend();
  });
  return pause;
}

void AnswerUploadBackoff::answered(const std::string& paperID, const std::string& questionID) {
  std::vector<std::function<void()>> released;
  {
    std::lock_guard lock(mutex_);
    pause_ = kFirstPause;
    if (unanswered_.erase({paperID, questionID}) == 0) return;
    // The empty question id sorts first, so this finds the paper's first remaining entry, if there
    // is one.
    auto next = unanswered_.lower_bound({paperID, std::string()});
    if (next != unanswered_.end() && next->first == paperID) return;
    auto held = held_.find(paperID);
    if (held == held_.end()) return;
    released = std::move(held->second);
    held_.erase(held);
  }
  for (auto& send : released) send();
}

bool AnswerUploadBackoff::holdWhileRetrying(const std::string& paperID, const std::string& questionID,
                                            std::function<void()> send) {
  std::lock_guard lock(mutex_);
  bool othersWait = false;
  for (auto it = unanswered_.lower_bound({paperID, std::string()});
       it != unanswered_.end() && it->first == paperID; ++it) {
    // The finishing answer's own earlier failure doesn't count, or it would wait for itself.
    if (it->second != questionID) othersWait = true;
  }
  if (!othersWait) return false;
  held_[paperID].push_back(std::move(send));
  return true;
}

platform::Duration AnswerUploadBackoff::nextPause() const {
  std::lock_guard lock(mutex_);
  return pause_;
}

std::size_t AnswerUploadBackoff::waitingCount() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::size_t AnswerUploadBackoff::heldCount() const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& [paper, sends] : held_) count += sends.size();
  return count;
}

void AnswerUploadBackoff::cancelAll() {
  std::lock_guard lock(mutex_);
  ++generation_;
  waiting_ = 0;
  pause_ = kFirstPause;
  unanswered_.clear();
  held_.clear();
}

}  // namespace zorbe
