#include "content/QuestionExpandTool.h"

#include <map>
#include <mutex>

#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/SqlRows.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

constexpr const char* kColumns =
    "id, currentPaperID, currentQuestionID, beizhuContent, pizhuContent, commitBeizhu, updateBeizhu, "
    "commitPizhu, updatePizhu, otherInfo";

std::string stored(const std::string& text) { return text.empty() ? QuestionExpand::kAbsent : text; }

std::shared_ptr<QuestionExpand> expandFromRow(const sql::Row& row) {
  auto e = std::make_shared<QuestionExpand>();
  auto textOf = [&](std::size_t i) { return row.at(i).value_or(QuestionExpand::kAbsent); };
  auto flagOf = [&](std::size_t i) { return platform::text::integerValue(row[i]) != 0; };
  e->ID = platform::text::integerValue(row[0]);
  e->currentPaperID = textOf(1);
  e->currentQuestionID = textOf(2);
  e->beizhuContent = textOf(3);
  e->pizhuContent = textOf(4);
  e->commitBeizhu = flagOf(5);
  e->updateBeizhu = flagOf(6);
  e->commitPizhu = flagOf(7);
  e->updatePizhu = flagOf(8);
  e->otherInfo = textOf(9);
  return e;
}

std::vector<std::shared_ptr<QuestionExpand>> expandsFrom(const sql::Result& result) {
  std::vector<std::shared_ptr<QuestionExpand>> list;
  for (const auto& row : result.rows) list.push_back(expandFromRow(row));
  return list;
}

// Sets one column of the current user's row of the record's paper and question.
bool updateColumn(const char* assignment, const QuestionExpand& e, sql::Value value, const char* success,
                  const char* failure) {
  auto result = sql::run(std::string("update t_question_expand set ") + assignment +
                             " where currentPaperID=? and currentQuestionID=? and userID=?",
                         {std::move(value), e.currentPaperID, e.currentQuestionID, currentUserID()});
  if (result.ok) {
    platform::log::debug("{}", success);
  } else {
    platform::log::warn("{}", failure);
  }
  return result.ok;
}

// One lock per note, so that two uploads of the same note never send at the same time.
std::shared_ptr<std::mutex> sendLockOf(const std::string& key) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<std::mutex>> locks;
  std::lock_guard lock(guard);
  auto& entry = locks[key];
  if (!entry) entry = std::make_shared<std::mutex>();
  return entry;
}

// Sends the note text stored now for (user, paper, question) and marks that text as accepted.
void sendStoredNote(const std::string& userID, const std::string& paperID, const std::string& questionID) {
  auto sendLock = sendLockOf(userID + "\n" + paperID + "\n" + questionID);
  std::lock_guard lock(*sendLock);
  auto row = sql::run(
      "select beizhuContent from t_question_expand where currentPaperID=? and currentQuestionID=? and "
      "userID=? "
      "limit 1",
      {paperID, questionID, userID});
  if (!row.ok || row.rows.empty()) return;
  const std::string note = row.rows[0].at(0).value_or(QuestionExpand::kAbsent);
  if (note.empty() || note == QuestionExpand::kAbsent) return;

  ServiceRequest request(endpoints::exam_updatelonganswer);
  request.field("paperid", nlohmann::ordered_json(paperID))
      .field("questionid", nlohmann::ordered_json(questionID))
      .field("longanswer", nlohmann::ordered_json(note));
  nlohmann::ordered_json shown = request.body();
  shown.erase("accessToken");
  platform::log::info("postDic = {}", shown.dump());
  auto http = request.build();
  http->setShouldAttemptPersistentConnection(false);
  http->startSynchronous();
  auto outcome = ServiceRequest::outcomeOf(request.endpoint(), http);
  if (outcome.isTransportFailure() || !outcome.json.is_object() || !outcome.json.contains("result")) return;
  if (platform::text::integerValue(platform::text::valueText(outcome.json["result"])) == 0) return;
  // Only the text that was sent counts as accepted: an edit made meanwhile stays to be sent.
  sql::run(
      "update t_question_expand set commitBeizhu=1 where currentPaperID=? and currentQuestionID=? and "
      "userID=? "
      "and beizhuContent=?",
      {paperID, questionID, userID, note});
}

}  // namespace

void QuestionExpandTool::initialize() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto result = sql::run(
        "create table if not exists t_question_expand (id integer primary key autoincrement, "
        "currentPaperID text, currentQuestionID text, beizhuContent text, pizhuContent text, "
        "commitBeizhu integer not null default 0, updateBeizhu integer not null default 0, "
        "commitPizhu integer not null default 0, updatePizhu integer not null default 0, otherInfo text, "
        "userID text)");
    if (result.ok) {
      platform::log::info("创建t_question_expand表成功");
    } else {
      platform::log::info("创建t_question_expand表失败：{}", result.code);
    }
  });
}

bool QuestionExpandTool::addQuestionExpand(const QuestionExpand& e) {
  initialize();
  const std::string userID = currentUserID();
  // The test and the insert are one statement: two writers of one note leave one row.
  auto result = sql::run(
      "insert into t_question_expand (currentPaperID, currentQuestionID, beizhuContent, pizhuContent, "
      "commitBeizhu, updateBeizhu, commitPizhu, updatePizhu, otherInfo, userID) "
      "select ?,?,?,?,?,?,?,?,?,? where not exists (select 1 from t_question_expand "
      "where currentPaperID=? and currentQuestionID=? and userID=?)",
      {e.currentPaperID, e.currentQuestionID, stored(e.beizhuContent), stored(e.pizhuContent),
       e.commitBeizhu ? "1" : "0", e.updateBeizhu ? "1" : "0", e.commitPizhu ? "1" : "0",
       e.updatePizhu ? "1" : "0", stored(e.otherInfo), userID, e.currentPaperID, e.currentQuestionID,
       userID});
  return result.ok && result.changes > 0;
}

std::shared_ptr<QuestionExpand> QuestionExpandTool::getQuestionExpandWithPaperID(
    const std::string& paperID, const std::string& questionID) {
  initialize();
  auto result =
      sql::run(std::string("select ") + kColumns +
                   " from t_question_expand where currentPaperID=? and currentQuestionID=? and userID=?"
                   " order by id limit 1",
               {paperID, questionID, currentUserID()});
  if (result.ok) {
    platform::log::debug("查询语句合法");
  } else {
    platform::log::warn("查询语句非法");
  }
  if (!result.ok || result.rows.empty()) return std::make_shared<QuestionExpand>();
  return expandFromRow(result.rows[0]);
}

bool QuestionExpandTool::isQuestionExpandExists(const QuestionExpand& e) {
  initialize();
  return sql::exists(
      "select 1 from t_question_expand where currentPaperID=? and currentQuestionID=? and userID=? limit 1",
      {e.currentPaperID, e.currentQuestionID, currentUserID()});
}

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

std::vector<std::shared_ptr<QuestionExpand>> QuestionExpandTool::allNeedUplodQuestionExpands() {
  initialize();
  auto result = sql::run(std::string("select ") + kColumns +
                             " from t_question_expand where commitBeizhu=0 and userID=? order by id",
                         {currentUserID()});
  if (result.ok) {
    platform::log::debug("查询语句是合法的");
  } else {
    platform::log::warn("查询语句非法");
  }
  return expandsFrom(result);
}

std::vector<std::shared_ptr<QuestionExpand>> QuestionExpandTool::getAllQuestionExpands() {
  initialize();
  return expandsFrom(sql::run(std::string("select ") + kColumns + " from t_question_expand order by id"));
}

void QuestionExpandTool::uploadBeizhu(const QuestionExpand& expand) {
  auto queue = Single::sharedSingle().uploadBeizhuQueue();
  if (!queue) return;
  queue->addOperation([expand] { uploadToSever(expand); });
}

void QuestionExpandTool::uploadToSever(const QuestionExpand& expand) {
  if (expand.beizhuContent.empty() || expand.beizhuContent == QuestionExpand::kAbsent) return;
  platform::dispatchGlobal(
      platform::QueuePriority::Default,
      [userID = currentUserID(), paperID = expand.currentPaperID, questionID = expand.currentQuestionID] {
        sendStoredNote(userID, paperID, questionID);
      });
}

}  // namespace zorbe
