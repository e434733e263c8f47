#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

class OutLineInfo;
class Paper;
class Question;
class QuestionExpand;
struct UploadWorkItem;

// The pupil's answer to one question of one paper, with the note and the teacher's remark on it.
class QuestionUserAttributes {
 public:
  // One part of a written answer: its index and its text.
  struct PartAnswer {
    std::string index;
    std::string value;
    bool operator==(const PartAnswer&) const = default;
  };

  std::string questionID;
  std::string userID;
  std::string paperID;
  std::string userResult;
  std::string isDingCai;
  std::string isCommit;
  std::string isRight;
  std::string parentID;
  std::string indexOfWrongQuestion;
  std::shared_ptr<QuestionExpand> questionExpand;

  // The stored columns and their fields; a field left empty is stored as NULL.
  static const RecordTable<QuestionUserAttributes>& columns();

  // Gives the record its note as the page shows it: the placeholders for a missing note or remark,
  // and the record's paper and question.
  static void attachNote(QuestionUserAttributes& record, std::shared_ptr<QuestionExpand> note);

  // A fresh, unanswered record of the current user; nothing is stored.
  static std::shared_ptr<QuestionUserAttributes> initWithCreatePaper(const std::string& paperID,
                                                                     const std::string& questionID,
                                                                     const std::string& parentID);
  static std::shared_ptr<QuestionUserAttributes> initWithDictionary(const nlohmann::ordered_json& dictionary);

  static bool IsQuestionUserAttributesExistWithUserID(const std::string& userID,
                                                      const std::string& questionID,
                                                      const std::string& paperID);
  // Inserts the record unless (user, question, paper) has a row (one step); true when inserted.
  static bool AddQuestionUserAttributes(const QuestionUserAttributes& record);
  static bool UpdateQuestionUserAttributesToSQLFormUserAttributes(const QuestionUserAttributes& record);
  // Writes the record's isDingCai column alone (the rest of the stored row stays as it is).
  static bool UpdateIsDingCaiToSQLFormUserAttributes(const QuestionUserAttributes& record);
  // The stored record with its note, or a fresh one that is stored before it is returned.
  static std::shared_ptr<QuestionUserAttributes> GetQuestionUserAttributesFromSQLFromPaperID(
      const std::string& paperID, const std::string& questionID, const std::string& userID,
      const std::string& parentID);
  // The user's marked, uncommitted answers of the paper, each as an otherwise empty Question.
  static std::vector<std::shared_ptr<Question>> GetUnCommitQuestionUserAttributesFromPaperID(
      const std::string& paperID, const std::string& userID);

  static std::string QuestionUserResultFormatToString(const std::vector<PartAnswer>& parts);
  static std::vector<PartAnswer> QuestionUserResultFormatToArray(const std::string& text);

  // Wrong answers of the user in a subject: all, parts of compound questions, per outline.
  static std::string GetErrorQuestionUserAttributesSubjectCountFormUserID(const std::string& userID,
                                                                          const std::string& subjectID);
  static std::string GetFuHeErrorQuestionUserAttributesCountFormUserID(const std::string& userID,
                                                                       const std::string& subjectID);
  static std::vector<std::shared_ptr<OutLineInfo>> GetErrorQuestionUserAttributesOutLineCountFormUserID(
      const std::string& userID, const std::string& subjectID);

  static bool DeleteQuestionUserAttributesFromSQLWithQuestion(const std::string& questionID,
                                                              const std::string& userID,
                                                              const std::string& paperID);
  static bool DeleteAllQuestionUserAttributesWithUserID(const std::string& userID,
                                                        const std::string& paperID);

  // --- answer upload and finished-answer fetch ---
  // Queues the sending of one answer on the answer-upload queue (one at a time), ahead of the
  // normal ones when `isHighLevel`; returns at once.
  void AddUploadUserAttributesOperationWithDictionary(UploadWorkItem item, bool isHighLevel);
  // Sends one answer and applies the reply; blocks for the length of the request. "ok", "此题已提交过"
  // and "此试卷已提交" commit the answer record (and the paper when the body says "finish" "1"),
  // through the store and on the main run loop in the item's records. A transport failure, a reply
  // that is no JSON or has no entries, one that contains "error" or a status outside 2xx is tried
  // again after AnswerUploadBackoff's pause; any other reply (a JSON list too) leaves the answer for
  // the next synchronisation.
  void uploadQuestion(const UploadWorkItem& item);
  // The body of "/exam/answer" from the question's stored answer record, "finish" "1" when the
  // paper's questionCount is position + 1. An answer "不会" is sent empty with "isConfirm" "0".
  static nlohmann::ordered_json uploadQuestionAnswer(const Question& question, const Paper& paper,
                                                     const std::string& accessToken, int index);
  // Sends every answer held in the papers' questionArray on the calling thread, each with its
  // question's position in its paper; the answer that finishes a paper goes after the paper's
  // others. Failures wait for their retry on the clock, so this never waits for one. The answers of a
  // paper without question ids wait for a later call, once the download has fetched the ids again.
  static void UploadAnswerFormAPIAtPaperArray(const std::vector<std::shared_ptr<Paper>>& papers,
                                              const std::string& accessToken);
  // Fetches the paper's finished answers, stores them (a paper's writes in one transaction) with
  // the notes they carry, and recounts the paper's right and unfinished counts. Blocks.
  static void GetAnswerFormAPIAtPaper(const std::shared_ptr<Paper>& paper, const std::string& accessToken);
};

}  // namespace zorbe
