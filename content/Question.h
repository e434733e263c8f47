#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe::platform {
class HttpRequest;
}

namespace zorbe {

class Paper;
class QuestionItem;
class QuestionResources;
class QuestionUserAttributes;

// One question of the bank: body, answer key, explanation, kind, options, learning resources and,
// for a compound question ("复合题"), its sub-questions. Loaded records also carry the pupil's answer
// record for the paper they were loaded for.
class Question {
 public:
  using QuestionList = std::vector<std::shared_ptr<Question>>;

  // Callbacks of the single body fetch.
  std::function<void(const QuestionList*)> getCreatePaperQuestionsFormAPIFinishBlock;
  std::function<void(const std::string&)> getCreatePaperQuestionsFormAPIFailedBlock;
  std::function<void(const std::shared_ptr<platform::HttpRequest>&, const std::string&)>
      getCreatePaperQuestionsFormAPIReceiveDataBlock;

  std::string questionID;
  std::string answer;
  std::string questionBody;
  std::string comment;
  std::string questionType;
  std::string parentID;
  std::string parentTopic;  // "普通题" or "复合题"
  std::string templateID;
  std::vector<std::shared_ptr<QuestionItem>> questionItemArray;
  QuestionList smallQuestionArray;
  std::string fileCode;
  std::string imageUrlList;  // JSON array text of picture addresses
  std::string ding;
  std::string cai;
  std::string subjectID;
  std::string outLineID;
  std::string pointIDs;
  std::string resourcesIDs;
  std::string isDownLoad;  // "1" downloaded, "0" stub
  std::string version;
  std::shared_ptr<QuestionUserAttributes> userAttributes;
  std::vector<std::shared_ptr<QuestionResources>> questionResourcesArray;

  static constexpr const char* kOrdinary = "普通题";
  static constexpr const char* kCompound = "复合题";

  // --- mapping from the service's question object ---
  // A top-level question; stores each learning resource it meets at once.
  static std::shared_ptr<Question> initWithDictionary(const nlohmann::ordered_json& dictionary);
  // A sub-question of a compound question.
  static std::shared_ptr<Question> initWithSmallQuestionDictionary(const nlohmann::ordered_json& dictionary);

  // --- the table ---
  // The stored columns and their fields; a field left empty is stored as NULL.
  static const RecordTable<Question>& columns();
  // Stores the question and its sub-questions, inserting or rewriting each; always true.
  static bool AddQuestionToSQLFormQuestion(const Question& question);
  // Inserts a full row (unless the ID has one), then the options when the question has none.
  static void saveQuestion(const Question& question);
  // Rewrites every column of the question's row, then adds the options when it has none.
  static bool UpdateQuestionToSQLFormQuestion(const Question& question);
  // A stub row: only the ID, "isDownLoad" "0" (nothing when the ID has a row).
  static void AddQuestionIDToSQLFormQuestionID(const std::string& questionID);
  // The row's "isDownLoad", or "-1" when there is no row.
  static std::string IsQuestionAtSQLFormQuestionID(const std::string& questionID);

  // --- loading, with options, resources, answer records and sub-questions ---
  // A paper's questions (in the order of `questionIDs`) and the single question are read by paper,
  // a few statements in one read transaction; the answer records they lack are created in one write
  // transaction. The sub-question list reads per question.
  static QuestionList GetQuestionArrayFromSQLFromPaperID(const std::string& paperID,
                                                         const std::string& questionIDs);
  static std::shared_ptr<Question> GetQuestionArrayFromSQLFromPaperIDQuestionID(
      const std::string& paperID, const std::string& questionID);
  static QuestionList GetSmallQuestionArrayFromSQLFromParentID(const std::string& parentID,
                                                               const std::string& paperID);
  static QuestionList GetErrorQuestionFromUserID(const std::string& userID, const std::string& outLineID,
                                                 const std::string& subjectID, const std::string& parentID);
  // {"paperIDKey", "parentIDKey"} per compound question and paper with a wrongly answered part.
  static std::vector<std::map<std::string, std::string>> GetBigErrorQuestionIDandPaperIDFromUserID(
      const std::string& userID, const std::string& subjectID);

  // The picture addresses listed in the question and its sub-questions, in order.
  std::vector<std::string> pictureAddresses() const;
};

}  // namespace zorbe
