/*
 * Reads subjects from the SubjectInfo table and adapts them to the user held by Single. A row
 * passes through the shown() columns into a Subject, then the five-four prefix rule may change its
 * name and the stream rule may drop it. Translation between ids and names rests on two fixed
 * tables in the code instead, so it ignores those user rules. The remaining methods empty, reload
 * or fill the table, or build a Subject from a dictionary.
 */
#include "content/Subject.h"

#include <algorithm>
#include <array>
#include <map>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/QuestionUserAttributes.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace text = platform::text;

namespace {

const std::map<std::string, std::string>& subjectNames() {
  static const std::map<std::string, std::string> names = {
      {"101", "小学语文"},  {"102", "小学数学"}, {"103", "小学英语"}, {"104", "小学科学"},
      {"105", "小数竞赛"},  {"201", "初中语文"}, {"202", "初中数学"}, {"203", "初中英语"},
      {"204", "初中物理"},  {"205", "初中化学"}, {"206", "初中历史"}, {"207", "初中地理"},
      {"208", "初中政治"},  {"209", "初中生物"}, {"210", "初中科学"}, {"211", "初中综合"},
      {"301", "高中语文"},  {"302", "高中数学"}, {"303", "高中英语"}, {"304", "高中物理"},
      {"305", "高中化学"},  {"306", "高中历史"}, {"307", "高中地理"}, {"308", "高中政治"},
      {"309", "高中生物"},  {"310", "文科综合"}, {"311", "理科综合"}, {"401", "托福TOEFL"},
      {"402", "雅思IELTS"},
  };
  return names;
}

// The subject id of a name (without prefix) in the primary, junior and senior bands; "" for none.
struct NameRow {
  const char* name;
  std::array<const char*, 3> ids;
};
// Names are compared whole and without a 小学, 初中 or 高中 prefix. The first row also serves names that
// match nothing, so 语文 must stay on top.
constexpr NameRow kNameTable[] = {
    {"语文", {"101", "201", "301"}},       {"数学", {"102", "202", "302"}},
    {"英语", {"103", "203", "303"}},       {"小数竞赛", {"105", "", ""}},
    {"科学", {"104", "210", ""}},          {"物理", {"", "204", "304"}},
    {"化学", {"", "205", "305"}},          {"历史", {"", "206", "306"}},
    {"地理", {"", "207", "307"}},          {"政治", {"", "208", "308"}},
    {"生物", {"", "209", "309"}},          {"综合", {"", "211", ""}},
    {"托福（TOEFL）", {"", "401", "401"}}, {"雅思（IELTS）", {"", "402", "402"}},
    {"文科综合", {"", "", "310"}},         {"理科综合", {"", "", "311"}},
};

// With no user the zeros and the empty text stay, and then neither the prefix rule nor the stream
// rule applies.
struct UserRules {
  int gradeType = 0;
  int gradeID = 0;
  std::string wenLiType;
};

UserRules currentUserRules() {
  UserRules rules;
  if (auto user = Single::sharedSingle().userInfo()) {
    rules.gradeType = text::intValue(user->gradeType);
    rules.gradeID = text::intValue(user->gradeID);
    rules.wenLiType = user->wenLiType;
  }
  return rules;
}

// Five-four school system: grade 6 shows the junior prefix.
void applyFiveFourPrefix(Subject& subject, const UserRules& rules) {
  // The first two characters are swapped, so 小学数学 becomes 初中数学. The length test leaves a
  // two-character name such as 数学 alone, which would otherwise lose its whole text. Only the
  // object's name changes; its SubjectID and the stored row stay as they were.
  if (rules.gradeType == 1 && rules.gradeID == 6 && text::length(subject.SubjectName) > 2) {
    subject.SubjectName = "初中" + text::substringFromIndex(subject.SubjectName, 2);
  }
}

// Senior streams: arts hide 304, 305, 309; science hide 306, 307, 308.
bool hiddenByStream(const Subject& subject, const UserRules& rules) {
  // The grade tested is the user's own, not the grade whose subjects are being listed. In grade 12
  // with wenLiType "1", 304 is hidden and 306 stays; any wenLiType other than "1" or "2" hides
  // nothing.
  if (rules.gradeID < 11 || rules.gradeID > 13) return false;
  const std::string& id = subject.SubjectID;
  if (rules.wenLiType == "2") return id == "306" || id == "307" || id == "308";
  if (rules.wenLiType == "1") return id == "304" || id == "305" || id == "309";
  return false;
}

// The columns the lists show.
const RecordTable<Subject>& shown() {
  // The same table builds the select and reads the row, which keeps column order and fields in
  // step. GradeID, SubjectType and GradeName are not loaded, so a caller that needs one must set
  // it.
  static const auto table = Subject::columns().only({"SubjectID", "SubjectName", "Pr", "logoName"});
  return table;
}

std::shared_ptr<Subject> subjectFromRow(const SqlStatement& row) {
  auto subject = std::make_shared<Subject>();
  shown().read(row, *subject);
  return subject;
}

}  // namespace

const RecordTable<Subject>& Subject::columns() {
  using S = Subject;
  // Insert, bind and the reload's name list all take their columns from here, so a change to this
  // list reaches each of them.
  static const RecordTable<S> table("SubjectInfo", {{"Gradeid", &S::GradeID},
                                                    {"SubjectID", &S::SubjectID},
                                                    {"SubjectName", &S::SubjectName},
                                                    {"Pr", &S::Pr},
                                                    {"subjecttype", &S::SubjectType},
                                                    {"gradename", &S::GradeName},
                                                    {"logoName", &S::LogoName}});
  return table;
}

std::vector<std::shared_ptr<Subject>> Subject::GetExamSubjectArrayByGradeID(const std::string& gradeID) {
  std::vector<std::shared_ptr<Subject>> subjects;
  SqlStatement statement(DataBase::openDB(), shown().select() + " where Gradeid=?");
  statement.bind(1, gradeID);
  // Taken once before the loop, so every row of one list is judged by the same user values.
  const UserRules rules = currentUserRules();
  while (statement.next()) {
    auto subject = subjectFromRow(statement);
    // Gradeid is only in the where clause, not among the selected columns, so it is filled from
    // the argument.
    subject->GradeID = gradeID;
    applyFiveFourPrefix(*subject, rules);
    if (!hiddenByStream(*subject, rules)) subjects.push_back(subject);
  }
  return subjects;
}

std::vector<std::shared_ptr<Subject>> Subject::GetErrorQuestionFromExamSubjectArrayByGradeID(
    const std::string& gradeID) {
  // Starting from the filtered list means that subjects hidden by the user's stream are neither
  // counted nor returned.
  auto subjects = GetExamSubjectArrayByGradeID(gradeID);
  const auto user = Single::sharedSingle().userInfo();
  const std::string userID = user ? user->userID : "";
  for (auto& subject : subjects) {
    subject->errorSubjectQuestionCount =
        QuestionUserAttributes::GetErrorQuestionUserAttributesSubjectCountFormUserID(userID,
                                                                                     subject->SubjectID);
  }
  return subjects;
}

std::shared_ptr<Subject> Subject::GetExamSubjectBySubjectIDnoGradeID(const std::string& subjectID) {
  // A subject id may be stored under several grades. Without a grade any one of those rows may be
  // taken, and GradeID is left unset in the result.
  SqlStatement statement(DataBase::openDB(), shown().select() + " where SubjectID=? limit 1");
  statement.bind(1, subjectID);
  // A miss gives an empty Subject, never null, unlike GetExamSubjectBySubjectID. The stream rule
  // isn't applied here either.
  if (!statement.next()) return std::make_shared<Subject>();
  auto subject = subjectFromRow(statement);
  applyFiveFourPrefix(*subject, currentUserRules());
  return subject;
}

std::shared_ptr<Subject> Subject::GetExamSubjectBySubjectID(const std::string& subjectID,
                                                            const std::string& gradeID) {
  SqlStatement statement(DataBase::openDB(), shown().select() + " where SubjectID=? and Gradeid=? limit 1");
  statement.bind(1, subjectID).bind(2, gradeID);
  if (!statement.next()) return nullptr;
  auto subject = subjectFromRow(statement);
  subject->GradeID = gradeID;
  const UserRules rules = currentUserRules();
  applyFiveFourPrefix(*subject, rules);
  // Null means either that no row exists or that the stream hides the subject: a grade 12 user
  // with wenLiType "1" gets null for "305" even when it is stored. Callers must test the result.
  return hiddenByStream(*subject, rules) ? nullptr : subject;
}

std::string Subject::GetSubjectNameWithSubjectID(const std::string& subjectID) {
  // The lookup needs no database, and a five-four user still gets the plain name. An unknown or
  // empty id reads as "all subjects".
  const auto found = subjectNames().find(subjectID);
  return found == subjectNames().end() ? "所有科目" : found->second;
}

std::vector<std::string> Subject::GetAllSubjectNames() {
  std::vector<std::string> names;
  SqlStatement statement(DataBase::openDB(), "select SubjectName from SubjectInfo");
  while (statement.next()) {
    const std::string name = statement.text(0);
    // Names without a school-level word, such as 文科综合, are left out, because cutting two
    // characters from them would damage the name.
    if (!text::contains(name, "小学") && !text::contains(name, "初中") && !text::contains(name, "高中")) {
      continue;
    }
    const std::string bare = text::substringFromIndex(name, 2);
    if (bare == "综合" || bare == "科学") continue;
    // 小学数学 and 初中数学 both shorten to 数学, which is kept once, at the place where it was first met.
    if (std::find(names.begin(), names.end(), bare) == names.end()) names.push_back(bare);
  }
  return names;
}

std::optional<std::string> Subject::GetSubjectIDWithSubjectName(const std::string& name,
                                                                const std::string& gradeID) {
  {
    // The table only has to be non-empty; the id itself comes from kNameTable. The inner block
    // ends this statement before the lookup goes on.
    SqlStatement count(DataBase::openDB(), "select count(SubjectName) from SubjectInfo");
    if (!count.next() || count.integer(0) == 0) return std::nullopt;
  }
  const int grade = text::intValue(gradeID);
  // The band is the index into a row's ids: 0 primary, 1 junior, 2 senior. Grade 10 and anything
  // outside the three ranges belong to no band and give nullopt.
  int band = -1;
  if (grade >= 1 && grade <= 6) band = 0;
  if (grade >= 7 && grade <= 9) band = 1;
  if (grade >= 11 && grade <= 13) band = 2;
  if (band < 0) return std::nullopt;
  const NameRow* row = &kNameTable[0];  // a name that matches no row takes the row of 语文
  for (const auto& candidate : kNameTable) {
    // 物理 in grade 8 gives "204". The prefixed 初中物理 matches no row and would give "201", so callers
    // must pass the bare name, as GetAllSubjectNames returns it.
    if (name == candidate.name) row = &candidate;
  }
  const std::string id = row->ids[static_cast<std::size_t>(band)];
  // An empty cell means the subject isn't taught in that band: 物理 in grade 5 ends here.
  if (id.empty()) return std::nullopt;
  return id;
}

void Subject::DeleteAll() { executeSql(DataBase::openDB(), "delete from SubjectInfo"); }

void Subject::UpdatSubjectAtIpaToSQL(bool deleteFirst) {
  // The number list has seven entries, as many as columns() has names; check both together when a
  // column is added.
  DataBase::reloadFromShipped("SubjectInfo", columns().nameList(), {1, 2, 3, 4, 6, 7, 8}, deleteFirst);
}

bool Subject::InsertIntoSubjectInfo(const Subject& subject) {
  // The insert text and the bound values come from the same column table, so their order agrees.
  SqlStatement statement(DataBase::openDB(), columns().insert());
  columns().bind(statement, subject);
  return statement.run();
}

// Only the object is filled; storing it takes a separate call to InsertIntoSubjectInfo. Pr is a
// fixed "0.5", whatever the dictionary holds.
void Subject::FillExamSubjectExt(Subject& subject, const nlohmann::ordered_json& dictionary) {
  subject.SubjectID = text::valueText(dictionary, "subjectid");
  subject.SubjectName = text::valueText(dictionary, "subject");
  subject.GradeName = text::valueText(dictionary, "gradename");
  subject.SubjectType = text::valueText(dictionary, "subjecttype");
  subject.GradeID = text::valueText(dictionary, "gradeid");
  subject.Pr = "0.5";
  static constexpr std::pair<const char*, const char*> kLogos[] = {
      {"数学", "shuxueLogo"},      {"语文", "yuwenLogo"},    {"英语", "yingyuLogo"},
      {"物理", "wuliLogo"},        {"化学", "huaxueLogo"},   {"历史", "lishiLogo"},
      {"地理", "diliLogo"},        {"政治", "zhengzhiLogo"}, {"生物", "shengwuLogo"},
      {"小数竞赛", "jingsaiLogo"}, {"科学", "kexueLogo"},    {"文科综合", "wenzongLogo"},
      {"理科综合", "lizongLogo"},  {"托福", "tuofuLogo"},    {"雅思", "yasiLogo"},
  };
  for (const auto& [word, logo] : kLogos) {
    // The word may stand anywhere in the name, so 初中数学 gets shuxueLogo. A name with no listed
    // word, such as 初中综合, keeps the LogoName it came with. The loop doesn't stop at a match, so a
    // later entry would win over an earlier one.
    if (text::contains(subject.SubjectName, word)) subject.LogoName = logo;
  }
}

}  // namespace zorbe
