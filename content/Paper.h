#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/RecordTable.h"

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
class Paper : public std::enable_shared_from_this<Paper> {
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
};

}  // namespace zorbe
