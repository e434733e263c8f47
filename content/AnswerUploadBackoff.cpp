#include "content/AnswerUploadBackoff.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"

namespace zorbe {

AnswerUploadBackoff& AnswerUploadBackoff::shared() {
  static AnswerUploadBackoff instance;
  return instance;
}

platform::Duration AnswerUploadBackoff::retryLater(std::function<void()> resend) {
  platform::Duration pause;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    pause = pause_;
    pause_ = std::min<platform::Duration>(pause_ * 2, kLongestPause);
    ++waiting_;
    generation = generation_;
  }
  platform::RunLoop::main().postDelayed(pause, [this, generation, resend = std::move(resend)] {
    {
      std::lock_guard lock(mutex_);
      if (generation != generation_) return;
      --waiting_;
    }
    resend();
  });
  return pause;
}

void AnswerUploadBackoff::succeeded() {
  std::lock_guard lock(mutex_);
  pause_ = kFirstPause;
}

platform::Duration AnswerUploadBackoff::nextPause() const {
  std::lock_guard lock(mutex_);
  return pause_;
}

std::size_t AnswerUploadBackoff::waitingCount() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

void AnswerUploadBackoff::cancelAll() {
  std::lock_guard lock(mutex_);
  ++generation_;
  waiting_ = 0;
  pause_ = kFirstPause;
}

}  // namespace zorbe
