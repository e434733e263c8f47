#pragma once

namespace zorbe::platform {
struct Notification;
}

namespace zorbe {

// What becomes of each answer the answering screen submits ("SubmitQuestionAnswer", see
// AnswerSubmission): the login object hands every such notification here for the whole run.
class AnswerSubmissionRelay {
 public:
  // On the main thread: counts the answer (Single's overCount and onePaperDoQuestionCount), queues
  // its upload on the answer-upload queue at normal priority, and adds it to the rank cache after
  // the current event (addAnswerToRankCache). A notification without a usable submission is logged
  // and changes nothing.
  static void submitQuestionAnswer(const platform::Notification& notification);
  // On the main thread: with a rank cache held, raises "MyQuestionCount" and "MyDayQuestionCount"
  // by one (from their integer values; missing or unreadable counts as 0), sets
  // "LastDoQuestionCount" to overCount as it is now, all three as numbers, and stores the whole
  // dictionary as the current user's file (RankCacheFile). With none held nothing changes and no
  // file is written; the folder is still created.
  static void addAnswerToRankCache();
};

}  // namespace zorbe
