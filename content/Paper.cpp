#include "content/Paper.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/CustomURLCache.h"
#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "app/Util.h"
#include "content/CurrentUser.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/SqlRows.h"
#include "content/Subject.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"

namespace zorbe {

namespace text = platform::text;

namespace {

// The 23 columns a row is written and read with, in table order.
const std::vector<std::string>& columnNames() {
  static const std::vector<std::string> names = {
      "paperID",       "userID",     "subjectID",   "createTime",    "isComplete",       "isCommit",
      "questionCount", "rightCount", "hasAllQues",  "submitTime",    "hasQuestion",      "gradeID",
      "ratio",         "pointID",    "teacherName", "unFinishCount", "allQuestionCount", "clientType",
      "outLineID",     "examType",   "version",     "questionIDs",   "paperName"};
  return names;
}

std::string columnList() { return text::join(columnNames(), ", "); }

// The values of the 23 columns in table order, with `userID` in its place.
std::vector<sql::Value> columnValues(const Paper& p, const std::string& userID) {
  return {p.paperID,       userID,       p.subjectID,   p.createTime,    p.isComplete,       p.isCommit,
          p.questionCount, p.rightCount, p.hasAllQues,  p.submitTime,    p.hasQuestion,      p.gradeID,
          p.ratio,         p.pointID,    p.teacherName, p.unFinishCount, p.allQuestionCount, p.clientType,
          p.outLineID,     p.examType,   p.version,     p.questionIDs,   p.paperName};
}

std::shared_ptr<Paper> paperFromRow(const sql::Row& row) {
  auto p = std::make_shared<Paper>();
  std::string* fields[] = {
      &p->paperID,       &p->userID,           &p->subjectID,  &p->createTime, &p->isComplete,
      &p->isCommit,      &p->questionCount,    &p->rightCount, &p->hasAllQues, &p->submitTime,
      &p->hasQuestion,   &p->gradeID,          &p->ratio,      &p->pointID,    &p->teacherName,
      &p->unFinishCount, &p->allQuestionCount, &p->clientType, &p->outLineID,  &p->examType,
      &p->version,       &p->questionIDs,      &p->paperName};
  for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = row[i];
  if (p->pointID == "<null>") p->pointID.clear();
  return p;
}

std::vector<std::shared_ptr<Paper>> papersFrom(const sql::Result& result) {
  std::vector<std::shared_ptr<Paper>> papers;
  for (const auto& row : result.rows) papers.push_back(paperFromRow(row));
  return papers;
}

bool isColumn(const std::string& name) {
  const auto& names = columnNames();
  return std::find(names.begin(), names.end(), name) != names.end() || name == "isDelete";
}

// A value the mission screens pass between single quotes is bound without them.
std::string unquoted(const std::string& value) {
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
    return value.substr(1, value.size() - 2);
  return value;
}

// The "where" text and its values of a condition dictionary; false when a key names no column.
bool whereClause(const Paper::Conditions& conditions, bool withPublicPapers, std::string& clause,
                 std::vector<sql::Value>& values) {
  std::vector<std::string> parts;
  for (const auto& [key, value] : conditions) {
    if (key == "teacherName") {
      if (value == "notFinish") {
        parts.push_back("ifnull(teacherName,'')=''");
      } else if (withPublicPapers && value == "公共试卷") {
        parts.push_back("teacherName=?");
        values.emplace_back(value);
      } else {
        parts.push_back("ifnull(teacherName,'')!=''");
      }
    } else if (key == "(clientType") {
      parts.push_back("(clientType='ios' or clientType='android')");
    } else if (text::hasSuffix(key, ">")) {
      const std::string column = key.substr(0, key.size() - 1);
      if (!isColumn(column)) return false;
      parts.push_back(column + ">=?");
      values.emplace_back(unquoted(value));
    } else {
      if (!isColumn(key)) return false;
      parts.push_back(key + "=?");
      values.emplace_back(unquoted(value));
    }
  }
  if (parts.empty()) return false;
  clause = text::join(parts, " and ");
  return true;
}

bool completed(const sql::Result& result) { return result.ok; }

}  // namespace

bool Paper::isHomeWorkKind(const std::string& examType) {
  static const std::set<std::string> kinds = {"5", "6", "7", "8", "9", "10"};
  return kinds.count(examType) > 0;
}

bool Paper::AddPaperToSQLFormUserID(const std::string& userID, const Paper& paper) {
  auto values = columnValues(paper, userID);
  values.emplace_back(paper.paperID);
  values.emplace_back(userID);
  // One row per paper and user, even when two threads store the same paper at once.
  auto result =
      sql::run("insert into Paper (" + columnList() + ") select " + sql::placeholders(columnNames().size()) +
                   " where not exists (select 1 from Paper where paperID=? and userID=?)",
               values);
  return result.ok && result.changes > 0;
}

bool Paper::UpdatePaperToSQLFormPaper(const Paper& paper) {
  std::vector<std::string> assignments;
  for (const auto& name : columnNames()) assignments.push_back(name + "=?");
  auto values = columnValues(paper, paper.userID);
  values.emplace_back(paper.paperID);
  values.emplace_back(paper.userID);
  return completed(sql::run(
      "update Paper set " + text::join(assignments, ", ") + " where paperID=? and userID=?", values));
}

bool Paper::UpdatePaperToSQLFormDictionary(const std::map<std::string, std::string>& columns,
                                           const std::string& paperID, const std::string& userID) {
  std::vector<std::string> assignments;
  std::vector<sql::Value> values;
  for (const auto& [name, value] : columns) {
    if (!isColumn(name)) return false;
    assignments.push_back(name + "=?");
    values.emplace_back(value);
  }
  if (assignments.empty()) return false;
  values.emplace_back(paperID);
  values.emplace_back(userID);
  return completed(sql::run(
      "update Paper set " + text::join(assignments, ", ") + " where paperID=? and userID=?", values));
}

bool Paper::UpdatePaperQuestionIDs(const std::string& questionIDs, const std::string& userID,
                                   const std::string& paperID) {
  return completed(sql::run("update Paper set questionIDs=? where userID=? and paperID=?",
                            {questionIDs, userID, paperID}));
}

bool Paper::IsPaperSQLFormUserID(const std::string& userID, const std::string& paperID) {
  return sql::exists("select 1 from Paper where userID=? and paperID=? limit 1", {userID, paperID});
}

std::vector<std::shared_ptr<Paper>> Paper::GetPaperArrayFromSQLFrom(const Conditions& conditions,
                                                                    bool hasQuestion) {
  std::string clause;
  std::vector<sql::Value> values;
  if (!whereClause(conditions, true, clause, values)) {
    platform::log::warn("paper query with an unknown condition");
    return {};
  }
  auto papers = papersFrom(sql::run(
      "select " + columnList() + " from Paper where " + clause + " order by createTime desc", values));
  if (hasQuestion) {
    for (auto& paper : papers) {
      paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(paper->paperID, paper->questionIDs);
    }
  }
  return papers;
}

int Paper::GetPaperCountFromSQLFrom(const Conditions& conditions) {
  std::string clause;
  std::vector<sql::Value> values;
  if (!whereClause(conditions, false, clause, values)) return 0;
  auto result = sql::run("select count(*) from Paper where " + clause, values);
  return result.ok && !result.rows.empty() ? text::intValue(result.rows[0][0]) : 0;
}

std::vector<std::shared_ptr<Paper>> Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID(
    const std::string& userID) {
  std::vector<std::shared_ptr<Paper>> papers;
  for (auto& paper : papersFrom(
           sql::run("select " + columnList() + " from Paper where userID=? and isCommit='0' order by rowid",
                    {userID}))) {
    paper->questionArray =
        QuestionUserAttributes::GetUnCommitQuestionUserAttributesFromPaperID(paper->paperID, userID);
    if (!paper->questionArray.empty()) papers.push_back(std::move(paper));
  }
  return papers;
}

std::vector<std::shared_ptr<Paper>> Paper::GetNeedDownLoadPaperArrayFromSQLFromUserID(
    const std::string& userID, bool isHomeWork) {
  const std::string kinds = "examType in ('5','6','7','8','9','10')";
  return papersFrom(sql::run("select " + columnList() +
                                 " from Paper where userID=? and (hasQuestion='0' or hasAllQues='0') and " +
                                 (isHomeWork ? kinds : "not " + kinds) + " order by createTime desc",
                             {userID}));
}

std::string Paper::GetPaperVersionFromUserID(const std::string& userID) {
  auto result = sql::run("select version from Paper where userID=? order by rowid limit 1", {userID});
  if (!result.ok) {
    platform::log::info("Question count failed with result:{}", result.code);
    return "0";
  }
  if (result.rows.empty()) return "0";
  return result.rows[0][0];
}

bool Paper::UpdatePaperVersionFormUserID(const std::string& userID, const std::string& version) {
  auto result = sql::run("update Paper set version=? where userID=?", {version, userID});
  if (!result.ok) platform::log::info("Question count failed with result:{}", result.code);
  return result.ok;
}

std::vector<std::shared_ptr<Paper>> Paper::GetDontHaveQuestionIDsPaperFormSQL(const std::string& userID) {
  return papersFrom(
      sql::run("select " + columnList() +
                   " from Paper where userID=? and questionIDs is null order by createTime desc",
               {userID}));
}

void Paper::AlterIsDeletePaper() {
  executeSql(DataBase::openDB(), "alter table Paper add column isDelete TEXT DEFAULT '0'");
}

void Paper::AltePaperName() {
  executeSql(DataBase::openDB(), "alter table Paper add column PaperName TEXT DEFAULT ''");
}

std::vector<std::shared_ptr<Paper>> Paper::GetUnSelectRecommendPaperArrayWithArray(
    const std::vector<std::shared_ptr<Paper>>& weeklyPapers) {
  std::vector<std::shared_ptr<Paper>> placeholders;
  const std::string today = platform::time::format(platform::time::now(), "yyyy-MM-dd");
  const auto window = Util::GetRecommendBeginTimeAndEndTimeWithDate(today);
  auto config = Single::sharedSingle().systemConfig();
  if (!window || !config) return placeholders;

  auto chosen = nlohmann::ordered_json::parse(config->chosenSubjects(), nullptr, false);
  if (!chosen.is_object()) return placeholders;
  std::map<std::string, bool> covered;
  for (const auto& [name, value] : chosen.items()) {
    if (text::valueText(value) == "1") covered[name] = false;
  }

  constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";
  const auto begin = platform::time::parse(window->BeginTime, kPattern);
  const auto end = platform::time::parse(window->EndTime, kPattern);
  for (const auto& paper : weeklyPapers) {
    // A creation time that cannot be read counts as lying inside the window.
    const auto created = platform::time::parse(paper->createTime, kPattern);
    if (created && begin && end && (*created < *begin || *created > *end)) continue;
    auto subject = Subject::GetExamSubjectBySubjectIDnoGradeID(paper->subjectID);
    if (!subject) continue;
    for (auto& [name, isCovered] : covered) {
      if (text::contains(subject->SubjectName, name)) isCovered = true;
    }
  }

  const std::string userID = currentUserID();
  const std::string gradeID = currentUserGradeID();
  for (const auto& [name, isCovered] : covered) {
    if (isCovered) continue;
    auto placeholder = std::make_shared<Paper>();
    placeholder->userID = userID;
    placeholder->gradeID = gradeID;
    placeholder->examType = "21";
    placeholder->createTime = window->BeginTime;
    placeholder->subjectID = Subject::GetSubjectIDWithSubjectName(name, gradeID).value_or("");
    placeholders.push_back(std::move(placeholder));
  }
  return placeholders;
}

void Paper::downLoadWebViewPicture() {
  // A compound question lists its parts' pictures too: each address is fetched once.
  std::vector<std::string> missing;
  std::set<std::string> seen;
  for (const auto& question : questionArray) {
    for (const auto& address : question->pictureAddresses()) {
      if (seen.insert(address).second && !CustomURLCache::isCached(address)) missing.push_back(address);
    }
  }
  if (missing.empty()) {
    if (auto receiver = delegate.lock()) receiver->downloadPictureOK(shared_from_this());
    return;
  }
  auto pending = std::make_shared<std::atomic<std::size_t>>(missing.size());
  auto self = shared_from_this();
  for (const auto& address : missing) {
    platform::dispatchGlobal(platform::QueuePriority::Default, [self, pending, address] {
      if (!CustomURLCache::fetchIntoCache(address)) platform::log::info("请求失败");
      if (pending->fetch_sub(1) == 1) self->queueFinish();
    });
  }
}

void Paper::queueFinish() {
  platform::log::info("下载试题图片队列完成");
  std::error_code error;
  std::filesystem::remove_all(CustomURLCache::documentsFolder() / "download", error);
}

}  // namespace zorbe
