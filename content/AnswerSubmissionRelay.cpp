/*
 * Turns a submission notification into two raised counters, a queued upload and, from a later turn
 * of the main run loop, an entry in the rank cache.
 */
#include "content/AnswerSubmissionRelay.h"

#include "app/Single.h"
#include "content/AnswerSubmission.h"
#include "content/QuestionUserAttributes.h"
#include "content/UploadWorkItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"

namespace zorbe {

void AnswerSubmissionRelay::submitQuestionAnswer(const platform::Notification& notification) {
  auto submission = AnswerSubmission::from(notification);
  if (!submission) {
    platform::log::warn("{} 没有可用的答案内容，未上传", AnswerSubmission::kNotificationName);
    return;
  }
  auto& single = Single::sharedSingle();
  single.incrementOverCount();
  ++single.onePaperDoQuestionCount;
  // The members are moved out here, so submission must not be read after this call.
  QuestionUserAttributes().AddUploadUserAttributesOperationWithDictionary(
      {std::move(submission->paper), std::move(submission->question), std::move(submission->questionAnswer)},
      false);
  platform::RunLoop::main().post([] {
    // The function is looked up when the block runs, not when it is posted.
    if (countIntoRankCache) countIntoRankCache();
  });
}

}  // namespace zorbe
