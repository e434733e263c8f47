#pragma once

#include <functional>

namespace zorbe::platform {
struct Notification;
}

namespace zorbe {

// What becomes of each answer the answering screen submits ("SubmitQuestionAnswer", see
// AnswerSubmission): the login object hands every such notification here for the whole run.
class AnswerSubmissionRelay {
 public:
  // On the main thread: counts the answer (Single's overCount and onePaperDoQuestionCount), queues
  // its upload on the answer-upload queue at normal priority, and after the current event hands it
  // to countIntoRankCache. A notification without a usable submission is logged and changes nothing.
  static void submitQuestionAnswer(const platform::Notification& notification);
  // Adds one answer to the rank cache and its file, on the main thread; the rank cache belongs to
  // the reports, so the start-up sets it (RankCache::addAnswer). Unset, answers are not counted there.
  static inline std::function<void()> countIntoRankCache;
};

}  // namespace zorbe
