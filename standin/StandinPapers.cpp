/*
 * Keeps papers in the store and reads them back by paper id. giveHomework settles the question
 * list through StandinQuestions, gathers the points and outlines of those questions and hands a
 * NewPaper to create, which picks the id and writes the paper with its question positions. The
 * tables of schema must exist before the other calls, and create also reads the accounts table for
 * the grade. The class holds no state of its own: what one call leaves for the next lies in the
 * StandinStore passed in.
 */
#include "standin/StandinPapers.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "platform/time/Time.h"

namespace zorbe::standin {

namespace {

// A column that is absent and one that is NULL both read as an empty string, so callers can't tell
// the two apart.
std::string text(const StandinStore::Row& row, const char* column) {
  auto it = row.find(column);
  return it != row.end() && it->second ? *it->second : std::string();
}

}  // namespace

// The changed column holds fixed-width digits, so comparing it as text follows time order, which
// the index on user and stamp relies on. A question may stand twice in a paper because the key is
// the position, while answers allows one row for a user, paper and question.
const char* StandinPapers::schema() {
  return "CREATE TABLE IF NOT EXISTS papers ("
         " paper_id INTEGER PRIMARY KEY, user_id TEXT NOT NULL, grade_id TEXT, subject_id TEXT NOT NULL,"
         " paper_name TEXT NOT NULL DEFAULT '', exam_type INTEGER NOT NULL DEFAULT 0, app_id INTEGER NOT "
         "NULL,"
         " create_user_name TEXT NOT NULL DEFAULT '', used_percent TEXT, point_ids TEXT, outline_ids TEXT,"
         " created_ms INTEGER NOT NULL, finished_ms INTEGER, changed TEXT NOT NULL);"
         "CREATE INDEX IF NOT EXISTS papers_user ON papers(user_id, changed);"
         "CREATE TABLE IF NOT EXISTS paper_questions ("
         " paper_id INTEGER NOT NULL, position INTEGER NOT NULL, question_id INTEGER NOT NULL,"
         " PRIMARY KEY (paper_id, position));"
         "CREATE INDEX IF NOT EXISTS paper_questions_question ON paper_questions(question_id);"
         "CREATE TABLE IF NOT EXISTS answers ("
         " seq INTEGER PRIMARY KEY, user_id TEXT NOT NULL, paper_id INTEGER NOT NULL, question_id INTEGER "
         "NOT NULL,"
         " answer TEXT NOT NULL, is_confirm TEXT NOT NULL, is_right TEXT NOT NULL, finish TEXT NOT NULL,"
         " UNIQUE (user_id, paper_id, question_id));"
         "CREATE TABLE IF NOT EXISTS remarks ("
         " paper_id INTEGER NOT NULL, question_id INTEGER NOT NULL, remark TEXT NOT NULL,"
         " PRIMARY KEY (paper_id, question_id));";
}

// The cast drops the part below a millisecond: 1.9996 seconds after the epoch gives 1999.
long long StandinPapers::millisecondsOf(platform::TimePoint time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::string StandinPapers::versionText(platform::TimePoint time) {
  return platform::time::format(time, "yyyyMMddHHmmss", "UTC");
}

// The milliseconds stay counted from the UTC epoch and "+0800" is just appended, so 1000 seconds
// after it reads "/Date(1000000+0800)/". Adding eight hours to the number as well would shift the
// moment.
std::string StandinPapers::serviceTime(platform::TimePoint time) {
  return "/Date(" + std::to_string(millisecondsOf(time)) + "+0800)/";
}

// The id is one above the highest stored, computed inside the INSERT itself, and starts at 810001
// in an empty table. ?1 is used twice, for the user and to look up the grade, so a user without an
// account row gets a NULL grade. The value list must keep the order of the numbers ?1 to ?11.
std::optional<long long> StandinPapers::create(StandinStore& store, const NewPaper& paper,
                                               platform::TimePoint now) {
  std::optional<long long> id;
  const bool stored = store.transaction([&] {
    auto rows = store.query(
        "INSERT INTO papers (paper_id, user_id, grade_id, subject_id, paper_name, exam_type, app_id,"
        " create_user_name, used_percent, point_ids, outline_ids, created_ms, changed)"
        " VALUES ((SELECT COALESCE(MAX(paper_id), 810000) + 1 FROM papers), ?1,"
        " (SELECT grade_id FROM accounts WHERE user_id = ?1), ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"
        " RETURNING paper_id",
        {paper.userID, paper.subjectID, paper.paperName, std::to_string(paper.examType),
         std::to_string(paper.appID), paper.createUserName, paper.usedPercent, paper.pointIDs,
         paper.outlineIDs, std::to_string(millisecondsOf(now)), versionText(now)});
    if (rows.empty()) return false;
    id = platform::text::integerValue(text(rows.front(), "paper_id"));
    // Positions count from 0 in the order given, and questionIDs sorts by them to give the same
    // order back.
    for (std::size_t i = 0; i < paper.questionIDs.size(); ++i) {
      if (!store.execute("INSERT INTO paper_questions (paper_id, position, question_id) VALUES (?, ?, ?)",
                         {std::to_string(*id), std::to_string(i), std::to_string(paper.questionIDs[i])}))
        return false;
    }
    return true;
  });
  // The id is set before the question rows are written, so it may hold a value although the
  // transaction failed; the transaction's result decides.
  return stored ? id : std::nullopt;
}

// Question ids given outright win, then the generation rule, then the subject's first questions.
// With no questions or no user nothing is set and the result is nullopt.
std::optional<long long> StandinPapers::giveHomework(StandinStore& store, const Homework& homework,
                                                     platform::TimePoint now) {
  std::vector<long long> ids = homework.questionIDs;
  if (ids.empty() && homework.generate) {
    StandinQuestions::Generated rule = *homework.generate;
    // The homework's count replaces the one inside the rule. addGenerated commits through its own
    // transaction call, ahead of the one that stores the paper.
    rule.count = homework.count;
    ids = StandinQuestions::addGenerated(store, rule);
  } else if (ids.empty()) {
    ids = StandinQuestions::ofSubject(store, homework.subjectID, homework.count);
  }
  if (ids.empty() || homework.userID.empty()) return std::nullopt;
  // The rule a teacher's paper reports: the knowledge points and outlines of its questions.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (long long id : ids) list.push_back(id);
  // The ids travel as one JSON array, so a single statement serves a list of any length. Questions
  // on points 7202011 and 7202012 give the points "7202011,7202012" and, thanks to DISTINCT, the
  // single outline "720201". If no question has a point, group_concat yields NULL, which text
  // turns into an empty string.
  auto rule = store.query(
      "SELECT (SELECT group_concat(point_id) FROM (SELECT DISTINCT point_id FROM question_points"
      "  WHERE question_id IN (SELECT value FROM json_each(?1)) ORDER BY point_id)) AS points,"
      " (SELECT group_concat(outline_id) FROM (SELECT DISTINCT outline_id FROM question_points"
      "  WHERE question_id IN (SELECT value FROM json_each(?1)) ORDER BY outline_id)) AS outlines",
      {list.dump()});
  NewPaper paper;
  paper.userID = homework.userID;
  paper.subjectID = homework.subjectID;
  paper.paperName = homework.paperName;
  paper.examType = homework.examType;
  paper.appID = 100001;
  paper.createUserName = homework.teacher;
  paper.pointIDs = rule.empty() ? std::string() : text(rule.front(), "points");
  paper.outlineIDs = rule.empty() ? std::string() : text(rule.front(), "outlines");
  paper.questionIDs = ids;
  std::optional<long long> id;
  // Paper and remarks are stored together or not at all. create starts a transaction inside this
  // one, so StandinStore::transaction has to allow nesting.
  const bool stored = store.transaction([&] {
    id = create(store, paper, now);
    if (!id) return false;
    for (const auto& [questionID, remark] : homework.remarks) {
      if (!addRemark(store, *id, questionID, remark)) return false;
    }
    return true;
  });
  return stored ? id : std::nullopt;
}

bool StandinPapers::addRemark(StandinStore& store, long long paperID, long long questionID,
                              const std::string& remark) {
  // The conflict target must stay equal to the primary key of remarks, or SQLite rejects the
  // statement.
  return store.execute(
      "INSERT INTO remarks (paper_id, question_id, remark) VALUES (?, ?, ?)"
      " ON CONFLICT (paper_id, question_id) DO UPDATE SET remark = excluded.remark",
      {std::to_string(paperID), std::to_string(questionID), remark});
}

std::vector<StandinPapers::StoredAnswer> StandinPapers::answers(StandinStore& store, long long paperID) {
  std::vector<StoredAnswer> answers;
  for (const auto& row :
       store.query("SELECT * FROM answers WHERE paper_id = ? ORDER BY seq", {std::to_string(paperID)})) {
    // The values fill StoredAnswer by position and are all strings, so a changed field order there
    // would still compile and mix up the texts.
    answers.push_back({text(row, "user_id"), text(row, "paper_id"), text(row, "question_id"),
                       text(row, "answer"), text(row, "is_confirm"), text(row, "is_right"),
                       text(row, "finish")});
  }
  return answers;
}

// A set finished_ms marks the paper as submitted. An unknown paper id gives false, just like an
// unfinished paper.
bool StandinPapers::isSubmitted(StandinStore& store, long long paperID) {
  return !store
              .query("SELECT 1 FROM papers WHERE paper_id = ? AND finished_ms IS NOT NULL",
                     {std::to_string(paperID)})
              .empty();
}

std::vector<long long> StandinPapers::questionIDs(StandinStore& store, long long paperID) {
  std::vector<long long> ids;
  for (const auto& row :
       store.query("SELECT question_id FROM paper_questions WHERE paper_id = ? ORDER BY position",
                   {std::to_string(paperID)}))
    ids.push_back(platform::text::integerValue(text(row, "question_id")));
  return ids;
}

}  // namespace zorbe::standin
