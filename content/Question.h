#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/RecordTable.h"
#include "platform/net/HttpRequest.h"

namespace zorbe {

class Paper;
class QuestionItem;
class QuestionResources;
class QuestionUserAttributes;

// One question of the bank: body, answer key, explanation, kind, options, learning resources and,
// for a compound question ("复合题"), its sub-questions. Loaded records also carry the pupil's answer
// record for the paper they were loaded for.
class Question : public std::enable_shared_from_this<Question>, public platform::HttpRequestDelegate {
 public:
  using QuestionList = std::vector<std::shared_ptr<Question>>;

  // One batch of the body download: its ids, the token, its position (from 0) and the paper.
  struct QuestionBatch {
    std::vector<long long> questionIDsArray;
    std::string accessToken;
    int index = 0;
    std::shared_ptr<Paper> paper;
  };
  static constexpr int kSingleFetchTag = 5001;
  static constexpr std::size_t kBatchSize = 5;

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
  // A written answer (kinds 4 and 5): the pupil marks it, the device does not.
  bool isWrittenKind() const;

  // --- body download ---
  // The single fetch, sent to a plain record held by a shared_ptr until a callback has come: asks
  // once for every question of the paper the table does not know at all and stores the reply's
  // questions. `finish` gets the stored questions, or nothing (at once, on the calling thread) when
  // none is missing; `fail` gets "0" for a transport failure or a reply that is not a list;
  // `receiveData` gets each chunk of the reply. Callbacks come on the main run loop.
  void GetCreatePaperQuestionsFromAPIwithPaper(
      const std::shared_ptr<Paper>& paper, const std::string& accessToken,
      std::function<void(const QuestionList*)> finish, std::function<void(const std::string&)> fail,
      std::function<void(const std::shared_ptr<platform::HttpRequest>&, const std::string&)> receiveData);
  // The single fetch's request (tag kSingleFetchTag only).
  void requestDidReceiveData(const std::shared_ptr<platform::HttpRequest>& request,
                             std::string_view chunk) override;
  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

  // Blocking (a paper download): fills the paper's stubs `questionIDs` five at a time, one batch
  // after another whatever the previous one gave, pre-fetching their pictures; once no stub of the
  // paper is left, records its question counts and "hasQuestion" "1". A paper without question ids
  // is left as it is.
  static void GetQuestionFromAPIwithQuestionIDsArray(const std::vector<long long>& questionIDs,
                                                     const std::shared_ptr<Paper>& paper,
                                                     const std::string& accessToken);
  // Fetches one batch and stores its questions in one transaction; a failed batch leaves its stubs.
  void addQuestionBodyToSQL(const QuestionBatch& batch);
  // The ids of the paper's list whose rows are stubs, in list order (ids without a row are left out).
  static std::vector<long long> GetQuesiotnIDArrayForQuestionNotDownloadForPaper(const Paper& paper);
  // The answerable items of the comma-separated ids: the ids, plus the downloaded parts of them,
  // minus the downloaded compound questions among them.
  static int CountAllQuestionCountFormSQLwithQuestionIDs(const std::string& questionIDs);
  // Queues on Single's picture queue the download of each picture of the question and its parts
  // that the picture cache lacks (each address once per call).
  static void GetPictureToWebCache(const Question& question);
  // Fetches one picture into the picture cache; only a 2xx reply is stored. True when stored.
  static bool downLoadPicture(const std::string& address);
  // Whether every one of the comma-separated ids has a downloaded row.
  static bool AllQuestionIsDownLoadFormSQLwithQuestionIDs(const std::string& questionIDs);
  // The ids of every stub row of the table.
  static std::vector<long long> GetRequestArrayForQuestionNotDownload();

 private:
  std::shared_ptr<Paper> requestPaper_;  // the paper of the running single fetch
};

}  // namespace zorbe
