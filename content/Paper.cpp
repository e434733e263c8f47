/*
 * Stores papers in the table Paper, finds them again by conditions and fetches their pictures.
 * columns drives the select, insert and update texts, while whereClause turns a condition
 * dictionary into SQL with its values bound separately. The single-row methods find a row by
 * paperID and userID together, so one paper may be stored for several users. Questions are not
 * part of the row: some queries fill questionArray afterwards, and downLoadWebViewPicture works on
 * whatever it then holds.
 */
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

std::shared_ptr<Paper> paperFromRow(const SqlStatement& row) {
  auto p = std::make_shared<Paper>();
  Paper::columns().read(row, *p);
  // A stored "<null>" is read as the empty text, so callers need to test only for empty.
  if (p->pointID == "<null>") p->pointID.clear();
  return p;
}

std::vector<std::shared_ptr<Paper>> papersFrom(SqlStatement& statement) {
  std::vector<std::shared_ptr<Paper>> papers;
  while (statement.next()) papers.push_back(paperFromRow(statement));
  return papers;
}

// The papers of a query whose text follows the column list, with its values.
std::vector<std::shared_ptr<Paper>> selectPapers(const std::string& rest,
                                                 const std::vector<std::string>& values) {
  // rest goes into the SQL as it stands and needs one ? for each entry of values, in the same
  // order. Data belongs in values, not in rest.
  SqlStatement statement(DataBase::openDB(), Paper::columns().select() + " " + rest);
  statement.bindAll(values);
  return papersFrom(statement);
}

// Column names can't be bound as values and are written into the SQL text, so they have to pass
// this test first. isDelete is named apart because AlterIsDeletePaper adds it to the table while
// columns has no field for it.
bool isColumn(const std::string& name) { return Paper::columns().has(name) || name == "isDelete"; }

// A value the mission screens pass between single quotes is bound without them.
std::string unquoted(const std::string& value) {
  // The length test keeps a lone quote from serving as both ends: "'" stays as it is, "''" becomes
  // empty and "'12'" becomes "12".
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
    return value.substr(1, value.size() - 2);
  return value;
}

// The "where" text and its values of a condition dictionary; false when a key names no column.
bool whereClause(const Paper::Conditions& conditions, bool withPublicPapers, std::string& clause,
                 std::vector<std::string>& values) {
  // parts and values grow together: a part with a ? adds one value, a part without one adds none.
  // Keep that pairing in any new branch, or later values land on the wrong placeholder.
  std::vector<std::string> parts;
  for (const auto& [key, value] : conditions) {
    // For teacherName the value picks a test. "notFinish" asks for papers without a teacher name,
    // with NULL and the empty text treated alike; a value that neither of the first two branches
    // takes asks only that some name is there, and is itself not compared.
    if (key == "teacherName") {
      if (value == "notFinish") {
        parts.push_back("ifnull(teacherName,'')=''");
      } else if (withPublicPapers && value == "公共试卷") {
        // Only GetPaperArrayFromSQLFrom switches this branch on. In GetPaperCountFromSQLFrom the
        // same value falls through to the next branch and counts papers with any teacher name.
        parts.push_back("teacherName=?");
        values.emplace_back(value);
      } else {
        parts.push_back("ifnull(teacherName,'')!=''");
      }
    } else if (key == "(clientType") {
      // The value given with this key is ignored. The parentheses in the SQL are needed because
      // "and" binds tighter than "or", which would otherwise let android papers past the other
      // conditions.
      parts.push_back("(clientType='ios' or clientType='android')");
    } else if (text::hasSuffix(key, ">")) {
      // A trailing > in the key means "at least": "version>" with "3" becomes "version>=?" bound
      // to "3", so a paper at the limit itself is found.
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
  // An empty dictionary is refused instead of being read as "all papers"; "where" with nothing
  // behind it would not be valid SQL either.
  if (parts.empty()) return false;
  clause = text::join(parts, " and ");
  return true;
}

}  // namespace

const RecordTable<Paper>& Paper::columns() {
  static const RecordTable<Paper> table("Paper", {{"paperID", &Paper::paperID},
                                                  {"userID", &Paper::userID},
                                                  {"subjectID", &Paper::subjectID},
                                                  {"createTime", &Paper::createTime},
                                                  {"isComplete", &Paper::isComplete},
                                                  {"isCommit", &Paper::isCommit},
                                                  {"questionCount", &Paper::questionCount},
                                                  {"rightCount", &Paper::rightCount},
                                                  {"hasAllQues", &Paper::hasAllQues},
                                                  {"submitTime", &Paper::submitTime},
                                                  {"hasQuestion", &Paper::hasQuestion},
                                                  {"gradeID", &Paper::gradeID},
                                                  {"ratio", &Paper::ratio},
                                                  {"pointID", &Paper::pointID},
                                                  {"teacherName", &Paper::teacherName},
                                                  {"unFinishCount", &Paper::unFinishCount},
                                                  {"allQuestionCount", &Paper::allQuestionCount},
                                                  {"clientType", &Paper::clientType},
                                                  {"outLineID", &Paper::outLineID},
                                                  {"examType", &Paper::examType},
                                                  {"version", &Paper::version},
                                                  {"questionIDs", &Paper::questionIDs},
                                                  {"paperName", &Paper::paperName}});
  return table;
}

bool Paper::isHomeWorkKind(const std::string& examType) {
  // GetNeedDownLoadPaperArrayFromSQLFromUserID spells out the same six kinds in its SQL, so the
  // two lists have to change together.
  static const std::set<std::string> kinds = {"5", "6", "7", "8", "9", "10"};
  return kinds.count(examType) > 0;
}

bool Paper::AddPaperToSQLFormUserID(const std::string& userID, const Paper& paper) {
  Paper row = paper;
  // The row is stored under the userID passed in, whatever paper.userID holds.
  row.userID = userID;
  const auto& table = columns();
  // One row per paper and user, even when two threads store the same paper at once.
  SqlStatement statement(DataBase::openDB(),
                         "insert into Paper (" + table.names() + ") select " + table.placeholders() +
                             " where not exists (select 1 from Paper where paperID=? and userID=?)");
  // bind returns the position after the row's last value, where the two values of the existence
  // test follow.
  const int next = table.bind(statement, row);
  statement.bind(next, paper.paperID).bind(next + 1, userID);
  // When the row is already there the statement succeeds but inserts nothing, so changes() is
  // needed as well. A false result means either already stored or failed.
  return statement.run() && statement.changes() > 0;
}

bool Paper::UpdatePaperToSQLFormPaper(const Paper& paper) {
  const auto& table = columns();
  SqlStatement statement(DataBase::openDB(), table.update() + " where paperID=? and userID=?");
  // The whole row is written, so a field left empty in paper replaces what was stored. To change a
  // few columns, use UpdatePaperToSQLFormDictionary.
  const int next = table.bind(statement, paper);
  statement.bind(next, paper.paperID).bind(next + 1, paper.userID);
  return statement.run();
}

bool Paper::UpdatePaperToSQLFormDictionary(const std::map<std::string, std::string>& columns,
                                           const std::string& paperID, const std::string& userID) {
  std::vector<std::string> assignments;
  std::vector<std::string> values;
  for (const auto& [name, value] : columns) {
    // One unknown name refuses the whole update before the database is touched. The parameter
    // columns hides the static method of that name here; isColumn stands outside and still reaches
    // it.
    if (!isColumn(name)) return false;
    assignments.push_back(name + "=?");
    values.push_back(value);
  }
  if (assignments.empty()) return false;
  // The keys go last because the placeholders of "where" come after those of "set".
  values.push_back(paperID);
  values.push_back(userID);
  SqlStatement statement(DataBase::openDB(), "update Paper set " + text::join(assignments, ", ") +
                                                 " where paperID=? and userID=?");
  return statement.bindAll(values).run();
}

bool Paper::UpdatePaperQuestionIDs(const std::string& questionIDs, const std::string& userID,
                                   const std::string& paperID) {
  SqlStatement statement(DataBase::openDB(), "update Paper set questionIDs=? where userID=? and paperID=?");
  return statement.bindTextOrNull(1, questionIDs).bind(2, userID).bind(3, paperID).run();
}

bool Paper::IsPaperSQLFormUserID(const std::string& userID, const std::string& paperID) {
  SqlStatement statement(DataBase::openDB(), "select 1 from Paper where userID=? and paperID=? limit 1");
  return statement.bindAll({userID, paperID}).next();
}

std::vector<std::shared_ptr<Paper>> Paper::GetPaperArrayFromSQLFrom(const Conditions& conditions,
                                                                    bool hasQuestion) {
  std::string clause;
  std::vector<std::string> values;
  // An unknown key gives an empty list, not an unfiltered one.
  if (!whereClause(conditions, true, clause, values)) {
    platform::log::warn("paper query with an unknown condition");
    return {};
  }
  auto papers = selectPapers("where " + clause + " order by createTime desc", values);
  if (hasQuestion) {
    for (auto& paper : papers) {
      paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(paper->paperID, paper->questionIDs);
    }
  }
  return papers;
}

int Paper::GetPaperCountFromSQLFrom(const Conditions& conditions) {
  std::string clause;
  std::vector<std::string> values;
  // A refused condition gives 0 without a log entry, so the caller can't tell it from a query that
  // matched nothing.
  if (!whereClause(conditions, false, clause, values)) return 0;
  SqlStatement statement(DataBase::openDB(), "select count(*) from Paper where " + clause);
  return statement.bindAll(values).next() ? static_cast<int>(statement.integer(0)) : 0;
}

std::vector<std::shared_ptr<Paper>> Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID(
    const std::string& userID) {
  std::vector<std::shared_ptr<Paper>> papers;
  for (auto& paper : selectPapers("where userID=? and isCommit='0' order by rowid", {userID})) {
    paper->questionArray =
        QuestionUserAttributes::GetUnCommitQuestionUserAttributesFromPaperID(paper->paperID, userID);
    // A paper whose isCommit is '0' but which has no uncommitted questions left is dropped from
    // the result.
    if (!paper->questionArray.empty()) papers.push_back(std::move(paper));
  }
  return papers;
}

std::vector<std::shared_ptr<Paper>> Paper::GetNeedDownLoadPaperArrayFromSQLFromUserID(
    const std::string& userID, bool isHomeWork) {
  // A kind never stored (NULL) reads as the empty text: one of the other kinds.
  const std::string kinds = "ifnull(examType,'') in ('5','6','7','8','9','10')";
  // In SQL "in" binds tighter than "not", so the prefix negates the whole test of the kind. The
  // parentheses around the "or" keep the user and the kind applied to both halves.
  return selectPapers("where userID=? and (hasQuestion='0' or hasAllQues='0') and " +
                          (isHomeWork ? kinds : "not " + kinds) + " order by createTime desc",
                      {userID});
}

std::string Paper::GetPaperVersionFromUserID(const std::string& userID) {
  SqlStatement statement(DataBase::openDB(),
                         "select version from Paper where userID=? order by rowid limit 1");
  if (!statement.ok()) {
    platform::log::info("Question count failed with result:{}", statement.prepareCode());
    return "0";
  }
  // One row answers for the user, because UpdatePaperVersionFormUserID writes the version into all
  // of the user's rows. A user without papers gets "0".
  return statement.bind(1, userID).next() ? statement.text(0) : "0";
}

bool Paper::UpdatePaperVersionFormUserID(const std::string& userID, const std::string& version) {
  SqlStatement statement(DataBase::openDB(), "update Paper set version=? where userID=?");
  const bool ok = statement.bindAll({version, userID}).run();
  if (!ok) platform::log::info("Question count failed with result:{}", statement.lastCode());
  return ok;
}

std::vector<std::shared_ptr<Paper>> Paper::GetDontHaveQuestionIDsPaperFormSQL(const std::string& userID) {
  // A list cleared by the paper list is stored as the empty text, one never set as NULL.
  return selectPapers("where userID=? and ifnull(questionIDs,'')='' order by createTime desc", {userID});
}

void Paper::AlterIsDeletePaper() {
  // Rows already stored read '0' in the new column. SQLite refuses a second column of the same
  // name, so repeating the statement adds nothing.
  executeSql(DataBase::openDB(), "alter table Paper add column isDelete TEXT DEFAULT '0'");
}

void Paper::AltePaperName() {
  // SQLite ignores case in column names, so this is the column that columns calls paperName.
  executeSql(DataBase::openDB(), "alter table Paper add column PaperName TEXT DEFAULT ''");
}

// Makes a placeholder for each chosen subject that has no paper in the recommendation window. The
// chosen subjects start as uncovered, the weekly papers tick them off, and those left over get a
// placeholder, which is returned but not stored here.
std::vector<std::shared_ptr<Paper>> Paper::GetUnSelectRecommendPaperArrayWithArray(
    const std::vector<std::shared_ptr<Paper>>& weeklyPapers) {
  std::vector<std::shared_ptr<Paper>> placeholders;
  const std::string today = platform::time::format(platform::time::now(), "yyyy-MM-dd");
  const auto window = Util::GetRecommendBeginTimeAndEndTimeWithDate(today);
  auto config = Single::sharedSingle().systemConfig();
  if (!window || !config) return placeholders;

  // With exceptions switched off, unreadable text parses to a discarded value. That is no object
  // either, so the next line returns the empty list.
  auto chosen = nlohmann::ordered_json::parse(config->chosenSubjects(), nullptr, false);
  if (!chosen.is_object()) return placeholders;
  std::map<std::string, bool> covered;
  for (const auto& [name, value] : chosen.items()) {
    if (text::valueText(value) == "1") covered[name] = false;
  }

  constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";
  const auto begin = platform::time::parse(window->BeginTime, kPattern);
  const auto end = platform::time::parse(window->EndTime, kPattern);
  // One lookup per subject, however many papers it has.
  std::map<std::string, std::shared_ptr<Subject>> subjects;
  for (const auto& paper : weeklyPapers) {
    // A creation time that cannot be read counts as lying inside the window.
    const auto created = platform::time::parse(paper->createTime, kPattern);
    // Both ends of the window count as inside. If either end can't be read, no paper is skipped
    // for its time.
    if (created && begin && end && (*created < *begin || *created > *end)) continue;
    auto known = subjects.find(paper->subjectID);
    if (known == subjects.end())
      known =
          subjects.emplace(paper->subjectID, Subject::GetExamSubjectBySubjectIDnoGradeID(paper->subjectID))
              .first;
    const auto& subject = known->second;
    // A failed lookup stays in the map as null, so it isn't repeated for the next paper of that
    // subject.
    if (!subject) continue;
    for (auto& [name, isCovered] : covered) {
      // The chosen name only has to occur within the subject's name: "Math" is covered by "Senior
      // Math". The loop goes on after a match, since one subject may cover several chosen names.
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
    // A name without a subject id still gets its placeholder, with an empty subjectID.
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
    // With nothing to fetch, the receiver is told at once, on the caller's thread. One that no
    // longer exists is passed over.
    if (auto receiver = delegate.lock()) receiver->downloadPictureOK(shared_from_this());
    return;
  }
  // The counter starts at the full number before any job is queued, so a job that ends early can't
  // bring it to zero while others are still to be added.
  auto pending = std::make_shared<std::atomic<std::size_t>>(missing.size());
  // Each job holds this pointer, which keeps the paper alive until its pictures are done. The
  // paper must already be owned by a shared_ptr, or shared_from_this throws.
  auto self = shared_from_this();
  // The pictures' own queue (at most ten at once), so that other background work never waits
  // behind a paper's pictures.
  auto queue = Single::sharedSingle().getPictureQueue();
  for (const auto& address : missing) {
    auto fetch = [self, pending, address] {
      if (!CustomURLCache::fetchIntoCache(address)) platform::log::info("请求失败");
      // fetch_sub returns the value before the subtraction, so the job that sees 1 is the last.
      // Failed fetches are counted too; otherwise one bad address would keep queueFinish from
      // running.
      if (pending->fetch_sub(1) == 1) self->queueFinish();
    };
    if (queue) {
      queue->addOperation(fetch);
    } else {
      platform::dispatchGlobal(platform::QueuePriority::Default, fetch);
    }
  }
}

void Paper::queueFinish() {
  platform::log::info("下载试题图片队列完成");
  std::error_code error;
  // The error_code form reports a failure in error instead of throwing on the worker thread that
  // ran the last job; a folder that isn't there is no error.
  std::filesystem::remove_all(CustomURLCache::documentsFolder() / "download", error);
}

}  // namespace zorbe
