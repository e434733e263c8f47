/*
 * Keeps the notes and comments on questions in a SQLite table and sends the notes, with their
 * photos, to the service. A record carries no user id, so the queries that work on one pupil's row
 * add it themselves. Editing a note clears its commit flag; an upload then runs as a background
 * job that takes a lock for that note, reads the row afresh, sends a pending photo first and the
 * text second, and sets the flag only if the stored text is still the one sent. The table is
 * created on first use, and the creation flag and the map of send locks are shared by the whole
 * process.
 */
#include "content/QuestionExpandTool.h"

#include <atomic>
#include <map>
#include <mutex>

#include "app/AppSettings.h"
#include "app/CustomURLCache.h"
#include "app/DataBase.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "app/Util.h"
#include "content/CurrentUser.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

// The statement must select exactly the columns of columns().select(), since columns().read takes
// the values from that layout.
std::vector<std::shared_ptr<QuestionExpand>> expandsFrom(SqlStatement& statement) {
  std::vector<std::shared_ptr<QuestionExpand>> list;
  while (statement.next()) {
    auto e = std::make_shared<QuestionExpand>();
    QuestionExpandTool::columns().read(statement, *e);
    list.push_back(std::move(e));
  }
  return list;
}

// Sets one column of the current user's row of the record's paper and question.
bool updateColumn(const char* assignment, const QuestionExpand& e, const std::string& value,
                  const char* success, const char* failure) {
  // The assignment is pasted into the SQL, so it must be a constant of this code. It holds exactly
  // one placeholder, which comes first and takes the value; further columns may be set to
  // constants beside it. An update adds no row, so the record must have been added before.
  SqlStatement statement(DataBase::openDB(),
                         std::string("update t_question_expand set ") + assignment +
                             " where currentPaperID=? and currentQuestionID=? and userID=?");
  const bool ok = statement.bindAll({value, e.currentPaperID, e.currentQuestionID, currentUserID()}).run();
  if (ok) {
    platform::log::debug("{}", success);
  } else {
    platform::log::warn("{}", failure);
  }
  return ok;
}

// Keeps an empty text in the table as the same marker that columns() names for an absent one.
std::string stored(const std::string& text) { return text.empty() ? QuestionExpand::kAbsent : text; }

// Atomic, so that initialize can test it without taking its lock.
std::atomic<bool>& tableCreated() {
  static std::atomic<bool> created{false};
  return created;
}

// One lock per note while sends of it run, so that two uploads of the same note never send at the
// same time; the entry goes when its last send ends.
struct SendLocks {
  // Protects the map and its counts only, not the sending. The number beside each mutex counts the
  // sends that hold it or wait for it.
  std::mutex guard;
  std::map<std::string, std::pair<std::shared_ptr<std::mutex>, int>> locks;
};

SendLocks& sendLocks() {
  static SendLocks instance;
  return instance;
}

// Holds the lock of one note for its lifetime. The entry is looked up and counted under the guard,
// but the wait for the note's own mutex comes after the guard is released; otherwise one slow send
// would block the sends of all other notes too.
class NoteSendLock {
 public:
  explicit NoteSendLock(std::string key) : key_(std::move(key)) {
    auto& all = sendLocks();
    {
      std::lock_guard lock(all.guard);
      auto& entry = all.locks[key_];
      if (!entry.first) entry.first = std::make_shared<std::mutex>();
      // Counted before waiting, so the entry outlives the current holder while another send waits.
      // With one send running and one waiting the count is 2; when the first ends it drops to 1
      // and a third send still finds the same mutex.
      ++entry.second;
      mutex_ = entry.first;
    }
    mutex_->lock();
  }
  ~NoteSendLock() {
    mutex_->unlock();
    auto& all = sendLocks();
    std::lock_guard lock(all.guard);
    auto found = all.locks.find(key_);
    // The mutex was unlocked above, and mutex_ still shares it, so erasing the entry does not
    // destroy it while this object exists.
    if (found != all.locks.end() && --found->second.second == 0) all.locks.erase(found);
  }
  NoteSendLock(const NoteSendLock&) = delete;
  NoteSendLock& operator=(const NoteSendLock&) = delete;

 private:
  std::string key_;
  std::shared_ptr<std::mutex> mutex_;
};

// Marks a photo still to be sent in otherInfo: "pendingPhoto:a.jpg" stands for the photo a.jpg.
constexpr const char* kPendingPhotoPrefix = "pendingPhoto:";

// Uploads a note's pending photo from its picture-cache entry; true when the service accepted it.
bool sendPendingPhoto(const std::string& name) {
  const auto picture =
      platform::readFile(CustomURLCache::folderFor(QuestionExpandTool::photoAddress(name)) / "data");
  // Without a cached picture the photo counts as not accepted, which also holds back the note's
  // text.
  if (!picture) return false;
  auto upload = Util::PhotoUploadRequest(Util::PhotoUploadToken(), name, *picture);
  upload->startSynchronous();
  return !upload->error() && Util::PhotoUploadAccepted(upload->responseString());
}

// Sends the note text stored now for (user, paper, question) with that user's token, after its
// pending photo, and marks that text as accepted. Once another pupil (or nobody) is signed in the
// note (and its photo) stays unsent.
void sendStoredNote(const std::string& userID, const std::string& accessToken, const std::string& paperID,
                    const std::string& questionID, const std::function<void(bool)>& photoOutcome) {
  // Taken before the row is read, so a second send of the same note sees what the first one
  // changed, such as a cleared photo marker. The line breaks keep keys apart: paper 1 with
  // question 23 differs from paper 12 with question 3.
  NoteSendLock lock(userID + "\n" + paperID + "\n" + questionID);
  std::string note, other;
  {
    // The text comes from the row, not from the caller's record, so an edit saved after queueing
    // is the one sent. The block ends the statement before the network calls begin.
    SqlStatement row(DataBase::openDB(),
                     "select beizhuContent, otherInfo from t_question_expand where currentPaperID=? and "
                     "currentQuestionID=? and userID=? limit 1");
    if (!row.bindAll({paperID, questionID, userID}).next()) return;
    // A NULL column is treated like the stored marker, so the test below covers both.
    note = row.optionalText(0).value_or(QuestionExpand::kAbsent);
    other = row.optionalText(1).value_or(QuestionExpand::kAbsent);
  }
  if (note.empty() || note == QuestionExpand::kAbsent) return;
  // Checked here because the job may start long after it was queued, and the token belongs to the
  // user it was queued for.
  if (currentUserID() != userID) {
    platform::log::info("备注的用户{}已不是当前用户，不上传", userID);
    return;
  }
  if (platform::text::hasPrefix(other, kPendingPhotoPrefix)) {
    // The note names the photo's address: it goes only after the photo has been accepted.
    const bool accepted = sendPendingPhoto(other.substr(std::string(kPendingPhotoPrefix).size()));
    // Called on the background thread, only when a photo was pending, and before the text is sent:
    // true speaks for the photo, not for the note.
    if (photoOutcome) photoOutcome(accepted);
    if (!accepted) return;
    // Matches the old marker as well, so a photo marked during the upload stays pending: if a.jpg
    // was sent and the row now names b.jpg, nothing is cleared. Clearing before the text goes out
    // means that a failed text does not send the photo again.
    SqlStatement cleared(DataBase::openDB(),
                         "update t_question_expand set otherInfo=? where currentPaperID=? and "
                         "currentQuestionID=? and userID=? and otherInfo=?");
    cleared.bindAll({QuestionExpand::kAbsent, paperID, questionID, userID, other}).run();
  }

  ServiceRequest request(endpoints::exam_updatelonganswer);
  request.accessToken(accessToken)
      .field("paperid", nlohmann::ordered_json(paperID))
      .field("questionid", nlohmann::ordered_json(questionID))
      .field("longanswer", nlohmann::ordered_json(note));
  // A copy of the body, so that the token can be taken out for the log while the request keeps it.
  nlohmann::ordered_json shown = request.body();
  shown.erase("accessToken");
  platform::log::info("postDic = {}", shown.dump());
  auto http = request.build();
  http->setShouldAttemptPersistentConnection(false);
  http->startSynchronous();
  auto outcome = ServiceRequest::outcomeOf(request.endpoint(), http);
  if (outcome.isTransportFailure() || !outcome.json.is_object() || !outcome.json.contains("result")) return;
  // A result of 0 is a refusal: commitBeizhu is left alone, so a note still marked 0 is listed
  // again by allNeedUplodQuestionExpands.
  if (platform::text::integerValue(platform::text::valueText(outcome.json["result"])) == 0) return;
  // Only the text that was sent counts as accepted: an edit made meanwhile stays to be sent.
  SqlStatement accepted(DataBase::openDB(),
                        "update t_question_expand set commitBeizhu=1 where currentPaperID=? and "
                        "currentQuestionID=? and userID=? and beizhuContent=?");
  accepted.bindAll({paperID, questionID, userID, note}).run();
}

// The signed-in pupil and the token, the token read first: a token of a later pupil then comes
// with that pupil's id, which the send refuses.
struct NoteOwner {
  std::string accessToken;
  std::string userID;
};
NoteOwner signedInOwner() {
  NoteOwner owner;
  owner.accessToken = ServiceRequest::currentAccessToken();
  owner.userID = currentUserID();
  return owner;
}

// Queues a send unless the record has no note, in which case photoOutcome is not called either.
// Only the ids, the owner and the callback travel with the job; sendStoredNote reads the text
// itself.
void queueNoteSend(const QuestionExpand& expand, NoteOwner owner,
                   std::function<void(bool)> photoOutcome = {}) {
  if (expand.beizhuContent.empty() || expand.beizhuContent == QuestionExpand::kAbsent) return;
  platform::dispatchGlobal(platform::QueuePriority::Default,
                           [owner = std::move(owner), paperID = expand.currentPaperID,
                            questionID = expand.currentQuestionID, photoOutcome = std::move(photoOutcome)] {
                             sendStoredNote(owner.userID, owner.accessToken, paperID, questionID,
                                            photoOutcome);
                           });
}

}  // namespace

// Clears only the flag, not the table. The next initialize runs its "if not exists" statement
// again, which leaves an existing table alone.
void QuestionExpandTool::resetForTesting() { tableCreated() = false; }

// The one mapping between columns and members, used for selecting, reading and inserting alike. A
// new field must be added here and in the create statement of initialize. userID is left out
// because the record has no member for it.
const RecordTable<QuestionExpand>& QuestionExpandTool::columns() {
  using E = QuestionExpand;
  static const RecordTable<E> table("t_question_expand", {{"id", &E::ID},
                                                          {"currentPaperID", &E::currentPaperID},
                                                          {"currentQuestionID", &E::currentQuestionID},
                                                          {"beizhuContent", &E::beizhuContent, E::kAbsent},
                                                          {"pizhuContent", &E::pizhuContent, E::kAbsent},
                                                          {"commitBeizhu", &E::commitBeizhu},
                                                          {"updateBeizhu", &E::updateBeizhu},
                                                          {"commitPizhu", &E::commitPizhu},
                                                          {"updatePizhu", &E::updatePizhu},
                                                          {"otherInfo", &E::otherInfo, E::kAbsent}});
  return table;
}

void QuestionExpandTool::initialize() {
  // Until the table exists: a creation that failed is tried again at the next use.
  auto& created = tableCreated();
  static std::mutex creating;
  if (created.load()) return;
  std::lock_guard lock(creating);
  // Tested again under the lock, because another thread may have created the table while this one
  // waited.
  if (created.load()) return;
  {
    sqlite3* db = DataBase::openDB();
    const bool ok = executeSql(
        db,
        "create table if not exists t_question_expand (id integer primary key autoincrement, "
        "currentPaperID text, currentQuestionID text, beizhuContent text, pizhuContent text, "
        "commitBeizhu integer not null default 0, updateBeizhu integer not null default 0, "
        "commitPizhu integer not null default 0, updatePizhu integer not null default 0, otherInfo text, "
        "userID text)");
    if (ok) {
      platform::log::info("创建t_question_expand表成功");
      created = true;
    } else {
      platform::log::info("创建t_question_expand表失败：{}", db ? sqlite3_errmsg(db) : "no database");
    }
  }
}

// True only when a row was inserted; false covers both a failed statement and a note that already
// exists, whose row stays unchanged.
bool QuestionExpandTool::addQuestionExpand(const QuestionExpand& e) {
  initialize();
  const std::string userID = currentUserID();
  // Leaves out id, so that SQLite assigns it.
  static const auto written = columns().without({"id"});
  // The test and the insert are one statement: two writers of one note leave one row.
  SqlStatement statement(DataBase::openDB(),
                         "insert into t_question_expand (" + written.names() + ", userID) select " +
                             written.placeholders() +
                             ",? where not exists (select 1 from t_question_expand "
                             "where currentPaperID=? and currentQuestionID=? and userID=?)");
  // The placeholders run in the order of the statement: the record's columns, bound by
  // written.bind, then the userID to store, then the paper, question and user of the existence
  // test.
  statement.bindAll({userID, e.currentPaperID, e.currentQuestionID, userID}, written.bind(statement, e));
  // An insert whose select yields no row still succeeds, so the number of changes tells whether
  // the note was new.
  return statement.run() && statement.changes() > 0;
}

std::shared_ptr<QuestionExpand> QuestionExpandTool::getQuestionExpandWithPaperID(
    const std::string& paperID, const std::string& questionID) {
  initialize();
  SqlStatement statement(DataBase::openDB(),
                         columns().select() +
                             " where currentPaperID=? and currentQuestionID=? and userID=?"
                             " order by id limit 1");
  if (statement.ok()) {
    platform::log::debug("查询语句合法");
  } else {
    platform::log::warn("查询语句非法");
  }
  // The result is never null: without a matching row it is a default record, recognisable by ID 0,
  // since SQLite's automatic ids start at 1. Its paper and question ids are then empty as well.
  auto e = std::make_shared<QuestionExpand>();
  if (statement.bindAll({paperID, questionID, currentUserID()}).next()) columns().read(statement, *e);
  return e;
}

bool QuestionExpandTool::isQuestionExpandExists(const QuestionExpand& e) {
  initialize();
  SqlStatement statement(
      DataBase::openDB(),
      "select 1 from t_question_expand where currentPaperID=? and currentQuestionID=? and userID=? limit 1");
  return statement.bindAll({e.currentPaperID, e.currentQuestionID, currentUserID()}).next();
}

// Stores the text and withdraws the accepted state in one statement, so a new text never sits
// beside the old flag. If "A" was accepted and the note becomes "B", the row is due for upload
// again.
bool QuestionExpandTool::updateQuestionExpandBeizhuContent(const QuestionExpand& e,
                                                           const std::string& content) {
  initialize();
  return updateColumn("beizhuContent=?, commitBeizhu=0", e, stored(content), "更新备注内容成功",
                      "更新备注内容失败");
}

bool QuestionExpandTool::updateQuestionExpandPizhuContent(const QuestionExpand& e,
                                                          const std::string& content) {
  initialize();
  return updateColumn("pizhuContent=?", e, stored(content), "更新批注内容成功", "更新批注内容失败");
}

// The flag is bound as text, but the column's integer affinity turns it into a number, so the test
// commitBeizhu=0 still matches.
bool QuestionExpandTool::updateQuestionExpandIsBeizhuCommit(const QuestionExpand& e, bool commit) {
  initialize();
  return updateColumn("commitBeizhu=?", e, commit ? "1" : "0", "更新备注提交状态成功",
                      "更新备注提交状态失败");
}

bool QuestionExpandTool::updateQuestionExpandIsBeizhuUpdate(const QuestionExpand& e, bool update) {
  initialize();
  return updateColumn("updateBeizhu=?", e, update ? "1" : "0", "更新备注更新状态成功",
                      "更新备注更新状态失败");
}

// Picks by the flag alone, so records without a note are listed too; queueNoteSend passes over
// those.
std::vector<std::shared_ptr<QuestionExpand>> QuestionExpandTool::allNeedUplodQuestionExpands() {
  initialize();
  SqlStatement statement(DataBase::openDB(),
                         columns().select() + " where commitBeizhu=0 and userID=? order by id");
  if (statement.ok()) {
    platform::log::debug("查询语句是合法的");
  } else {
    platform::log::warn("查询语句非法");
  }
  statement.bind(1, currentUserID());
  return expandsFrom(statement);
}

// Returns the rows of every user, and the records do not tell whose they are.
std::vector<std::shared_ptr<QuestionExpand>> QuestionExpandTool::getAllQuestionExpands() {
  initialize();
  SqlStatement statement(DataBase::openDB(), columns().select() + " order by id");
  return expandsFrom(statement);
}

// Counts notes, not sends: two sends of one note, one running and one waiting, count as 1.
std::size_t QuestionExpandTool::notesBeingSent() {
  auto& all = sendLocks();
  std::lock_guard lock(all.guard);
  return all.locks.size();
}

// The marker must be stored before the note is uploaded, because the send reads it from the row.
// An empty name removes it.
bool QuestionExpandTool::updateQuestionExpandPendingPhoto(const QuestionExpand& expand,
                                                          const std::string& photoName) {
  return updateColumn(
      "otherInfo=?", expand,
      photoName.empty() ? std::string(QuestionExpand::kAbsent) : kPendingPhotoPrefix + photoName,
      "note photo marked", "note photo not marked");
}

// Reads the marker from the given record, not from the table, so it is as old as that record.
// Empty when no photo is pending.
std::string QuestionExpandTool::pendingPhotoOf(const QuestionExpand& expand) {
  if (!platform::text::hasPrefix(expand.otherInfo, kPendingPhotoPrefix)) return {};
  return expand.otherInfo.substr(std::string(kPendingPhotoPrefix).size());
}

// sendPendingPhoto finds the cached picture by this address, so the picture must have been cached
// under the same one.
std::string QuestionExpandTool::photoAddress(const std::string& photoName) {
  return AppSettings::shared().pictureHost() + "/upload/photo/" + photoName;
}

// The operation only starts the background job, so the queue is not held during the network calls.
// The owner is taken at the call, not when the operation runs. Without a queue nothing is sent and
// photoOutcome is not called.
void QuestionExpandTool::uploadBeizhu(const QuestionExpand& expand, std::function<void(bool)> photoOutcome) {
  auto queue = Single::sharedSingle().uploadBeizhuQueue();
  if (!queue) return;
  // The note is the pupil's who is signed in now, and goes with that pupil's token.
  queue->addOperation(
      [expand, owner = signedInOwner(), photoOutcome] { queueNoteSend(expand, owner, photoOutcome); });
}

// Starts the same send directly, without passing through the upload queue.
void QuestionExpandTool::uploadToSever(const QuestionExpand& expand, std::function<void(bool)> photoOutcome) {
  queueNoteSend(expand, signedInOwner(), std::move(photoOutcome));
}

}  // namespace zorbe
