#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"
#include "platform/net/HttpRequest.h"

namespace zorbe {

class Paper;
class Question;

// Receiver of the picture pre-fetch's callback.
class downloadPictureDelegate {
 public:
  virtual ~downloadPictureDelegate() = default;
  virtual void downloadPictureOK(const std::shared_ptr<Paper>& paper) = 0;
};

// A paper of one subject that belongs to one user (table Paper, one row per paper and user).
class Paper : public std::enable_shared_from_this<Paper>, public platform::HttpRequestDelegate {
 public:
  // Condition dictionary of the paper query: column name (fixed in the calling code) to value.
  using Conditions = std::vector<std::pair<std::string, std::string>>;

  std::function<void(const std::shared_ptr<Paper>&)> createPaperFormAPIFinishBlock;
  std::function<void(const std::string&)> createPaperFormAPIFailedBlock;
  std::string paperID;
  std::string userID;
  std::string gradeID;
  std::string subjectID;
  std::string createTime;  // "yyyy-MM-dd HH:mm:ss"
  std::string isComplete;
  std::string isCommit;
  std::string questionCount;
  std::string rightCount;
  std::string hasAllQues;
  std::string submitTime;
  std::string hasQuestion;
  std::string ratio;
  std::string pointID;
  std::string outLineID;
  std::string teacherName;
  std::string unFinishCount;
  std::string clientType;
  std::string examType;
  std::string paperName;
  std::string allQuestionCount;
  // The top-level questions when loaded with them; the unsent answers when read for the upload.
  std::vector<std::shared_ptr<Question>> questionArray;
  std::weak_ptr<downloadPictureDelegate> delegate;
  std::string questionIDs;
  std::string version;
  std::string isDelete;

  // --- the table ---
  // The stored columns and their fields; a field left empty is stored as NULL.
  static const RecordTable<Paper>& columns();
  static bool AddPaperToSQLFormUserID(const std::string& userID, const Paper& paper);
  static bool UpdatePaperToSQLFormPaper(const Paper& paper);
  static bool UpdatePaperToSQLFormDictionary(const std::map<std::string, std::string>& columns,
                                             const std::string& paperID, const std::string& userID);
  static bool UpdatePaperQuestionIDs(const std::string& questionIDs, const std::string& userID,
                                     const std::string& paperID);
  static bool IsPaperSQLFormUserID(const std::string& userID, const std::string& paperID);
  // The condition query, newest first; with `hasQuestion` each paper with its loaded questions.
  static std::vector<std::shared_ptr<Paper>> GetPaperArrayFromSQLFrom(const Conditions& conditions,
                                                                      bool hasQuestion);
  static std::vector<std::shared_ptr<Paper>> GetUnComitPaperArrayAndUnComitQuestionFromUserID(
      const std::string& userID);
  static std::vector<std::shared_ptr<Paper>> GetNeedDownLoadPaperArrayFromSQLFromUserID(
      const std::string& userID, bool isHomeWork);
  static std::string GetPaperVersionFromUserID(const std::string& userID);
  static bool UpdatePaperVersionFormUserID(const std::string& userID, const std::string& version);
  static std::vector<std::shared_ptr<Paper>> GetDontHaveQuestionIDsPaperFormSQL(const std::string& userID);
  static int GetPaperCountFromSQLFrom(const Conditions& conditions);
  // Schema upgrade: add the columns isDelete (default '0') and PaperName (default ''); a column
  // that exists already is left alone.
  static void AlterIsDeletePaper();
  static void AltePaperName();

  // The weekly placeholders of the chosen subjects that none of the given weekly papers covers.
  static std::vector<std::shared_ptr<Paper>> GetUnSelectRecommendPaperArrayWithArray(
      const std::vector<std::shared_ptr<Paper>>& weeklyPapers);

  // Fetches the pictures of the loaded questions that the picture cache lacks; the delegate hears
  // downloadPictureOK at once when there is nothing to fetch.
  void downLoadWebViewPicture();
  // Called once the pre-fetch's requests have all ended.
  void queueFinish();

  // --- the synchronisation's download of this paper ---
  // Queues downLoadPaper on the paper-download queue; `finished` runs after it, on the same
  // thread (not when the operation is cancelled before it starts).
  void addDownLoadPaperOperation(std::function<void()> finished);
  // Question ids, missing question bodies, finished answers, then the teacher's remarks (their
  // fetch goes on in the background). Blocking; each step uses the token current at that step.
  void downLoadPaper();
  void getQuestionFromAPIWithAccessToken(const std::string& accessToken);
  void getQuestionUserAttributesFormAPIWithAccessToken(const std::string& accessToken);

  // Kinds 5 to 10: the papers set by teachers, schools, public and past papers.
  static bool isHomeWorkKind(const std::string& examType);

  // --- service calls ---
  static constexpr int kCreatePaperTag = 4001;
  // Asks the service for a paper made by rule, sent to a fresh paper held by a shared_ptr (it keeps
  // itself alive until the reply). Exactly one callback runs, on the main run loop: `success` with
  // the new paper, or `fail` with "1" (the service made no paper: anything but a JSON object with a
  // "PaperID" and without "error") or "0" (transport failure). The body carries the settings'
  // token; `accessToken` is not used.
  void CreatePaperFromAPIWithSubjectID(const std::string& subjectID, const std::string& outLineIDs,
                                       const std::string& pointIDs, const std::string& usedPercent,
                                       const std::string& count, const std::string& templateIDs,
                                       const std::string& accessToken,
                                       std::function<void(const std::shared_ptr<Paper>&)> success,
                                       std::function<void(const std::string&)> fail);
  // The generation request's outcome (tag kCreatePaperTag only).
  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;
  // The record of a generated paper from the service's reply, with its questions mapped (not stored).
  static std::shared_ptr<Paper> initWithDictionary(const nlohmann::ordered_json& dictionary,
                                                   const std::string& userID, const std::string& gradeID,
                                                   const std::string& ratio, const std::string& pointID,
                                                   const std::string& outLineID);
  // Blocking (background work): fetches the paper list since `version`, stores the papers new on
  // the device, marks the known ones for a fresh download and stores the new version. Any failure,
  // or an empty list, changes nothing. The request is kept in Single so that the logout can cancel it.
  static void GetPapersFormAPIWithVersion(const std::string& version, const std::string& accessToken);
  // The papers of a paper-list reply, for the current user, in reply order.
  static std::vector<std::shared_ptr<Paper>> GetPaperModelArrayWithVersionPaperDictionary(
      const nlohmann::ordered_json& reply);
  // Blocking: fetches and stores the paper's question ids (with a stub row for each id the question
  // table lacks) when it has none yet; an empty list from the service leaves it without.
  void getQuestionIDsFormAPIWithAccessToken(const std::string& accessToken);
  // Fetches the teacher's remarks on the paper in a block on the default global queue and stores
  // them as the comments of the notes; returns at once.
  void downLoadPizhu(const std::string& paperID);

 private:
  std::shared_ptr<Paper> requestPaper_;  // this paper, while its generation request runs
};

}  // namespace zorbe
