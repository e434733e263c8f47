#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

class OutLineInfo;
class Question;
class QuestionExpand;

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
};

}  // namespace zorbe
