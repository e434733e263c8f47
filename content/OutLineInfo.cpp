/*
 * Builds outlines from the service's JSON and keeps them in the table OutLineInfo. columns ties
 * the fields to the stored columns, and the queries that return outlines read their rows through
 * outlinesFrom. PointList and unCompletePaperList are not stored: the JSON constructor fills the
 * first, SelectOutLineInfoArray the second. Some methods take the grade from the signed-in user at
 * the time of the call, others from their arguments, so check which one applies before reusing a
 * query.
 */
#include "content/OutLineInfo.h"

#include <chrono>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "content/Paper.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"

namespace zorbe {

namespace text = platform::text;

namespace {

// Signed out gives the empty text, which the queries below bind like any other grade.
std::string currentGradeID() {
  auto user = Single::sharedSingle().userInfo();
  return user ? user->gradeID : "";
}

// The key is tested first because the const operator[] of the JSON library is undefined for a
// missing key. Anything but an object gives the empty text.
std::string textOrEmpty(const nlohmann::ordered_json& dictionary, const char* key) {
  return dictionary.is_object() && dictionary.contains(key) ? text::valueText(dictionary[key]) : "";
}

std::string wholeNumber(const std::string& value) { return std::to_string(text::integerValue(value)); }

std::vector<std::shared_ptr<OutLineInfo>> outlinesFrom(SqlStatement& statement) {
  std::vector<std::shared_ptr<OutLineInfo>> outlines;
  while (statement.next()) {
    auto outline = std::make_shared<OutLineInfo>();
    OutLineInfo::columns().read(statement, *outline);
    // Pr is normalised on reading too, since InsertIntoOutLineInfo stores it as it was given.
    outline->Pr = wholeNumber(outline->Pr);
    outlines.push_back(std::move(outline));
  }
  return outlines;
}

}  // namespace

// OutLineID is set before the body runs, which hands it to each PointModel. oldPr and lastTapDate
// stay empty.
OutLineInfo::OutLineInfo(const nlohmann::ordered_json& dictionary)
    : subjectID(textOrEmpty(dictionary, "SubjectID")),
      gradeID(currentGradeID()),
      PointCount(textOrEmpty(dictionary, "PointCount")),
      QuestionCount(textOrEmpty(dictionary, "QuestionCount")),
      MaterialCount(textOrEmpty(dictionary, "MaterialCount")),
      OutLineName(textOrEmpty(dictionary, "OutlineName")),
      OutLineID(textOrEmpty(dictionary, "ID")),
      UnAudQuestionCount(textOrEmpty(dictionary, "UnAudQuestionCount")),
      Pr(wholeNumber(textOrEmpty(dictionary, "Pr"))) {
  // value() throws on anything but an object, so such input is turned into a JSON null, which the
  // next test sends away.
  const auto list =
      dictionary.is_object() ? dictionary.value("PointList", nlohmann::ordered_json()) : nullptr;
  // Without points, QuestionCount keeps the number the service gave for the outline.
  if (!list.is_array() || list.empty()) return;
  long long questions = 0;
  for (const auto& entry : list) {
    PointList.push_back(std::make_shared<PointModel>(entry, OutLineID));
    questions += text::integerValue(PointList.back()->QuestionCount);
  }
  // With points, their sum replaces the service's number: points with 3, 0 and 5 questions give
  // "8".
  QuestionCount = std::to_string(questions);
}

const RecordTable<OutLineInfo>& OutLineInfo::columns() {
  using O = OutLineInfo;
  // UpdateOutLineAtIpaToSQL passes these eleven names along with a list of eleven numbers, so a
  // column added or moved here needs a matching look there.
  static const RecordTable<O> table("OutLineInfo", {{"SubjectID", &O::subjectID},
                                                    {"GradeID", &O::gradeID},
                                                    {"PointCount", &O::PointCount},
                                                    {"QuestionCount", &O::QuestionCount},
                                                    {"MaterialCount", &O::MaterialCount},
                                                    {"OutLineName", &O::OutLineName},
                                                    {"OutLineID", &O::OutLineID},
                                                    {"UnAudQuestionCount", &O::UnAudQuestionCount},
                                                    {"Pr", &O::Pr},
                                                    {"oldPr", &O::oldPr},
                                                    {"lastTapDate", &O::lastTapDate}});
  return table;
}

std::vector<std::shared_ptr<OutLineInfo>> OutLineInfo::SelectOutLineInfoArray(const std::string& subjectID,
                                                                              bool hasPaper) {
  std::vector<std::shared_ptr<OutLineInfo>> outlines;
  // The cast sorts ids as numbers, which puts "9" before "10". Ids of equal number, such as "07"
  // and "7", then fall back to text order.
  SqlStatement statement(DataBase::openDB(), columns().select() +
                                                 " where SubjectID=? and GradeID=? order by "
                                                 "cast(OutLineID as integer), OutLineID");
  if (!statement.ok()) {
    platform::log::warn("获取大纲数组失败:{}", statement.prepareCode());
    return outlines;
  }
  statement.bind(1, subjectID).bind(2, currentGradeID());
  for (auto& outline : outlinesFrom(statement)) {
    if (text::integerValue(outline->QuestionCount) > 0) outlines.push_back(std::move(outline));
  }
  if (!hasPaper) return outlines;
  // The user's unfinished own practice papers of each outline, made on a phone.
  const auto user = Single::sharedSingle().userInfo();
  for (auto& outline : outlines) {
    // "notFinish" and "(clientType" are switches that the paper query understands, not stored
    // values: the first asks for papers without a teacher name, the second for those made on ios
    // or android. The closing false leaves the papers' questions unread. One query runs for each
    // outline.
    outline->unCompletePaperList = Paper::GetPaperArrayFromSQLFrom({{"isComplete", "0"},
                                                                    {"userID", user ? user->userID : ""},
                                                                    {"gradeID", user ? user->gradeID : ""},
                                                                    {"subjectID", subjectID},
                                                                    {"outLineID", outline->OutLineID},
                                                                    {"teacherName", "notFinish"},
                                                                    {"(clientType", ""}},
                                                                   false);
  }
  return outlines;
}

bool OutLineInfo::UpdateOutLineInfo(const OutLineInfo& outline) {
  // A mismatch is only logged. The update still goes to the row of outline.gradeID, not to that of
  // the user's grade.
  if (text::intValue(outline.gradeID) != text::intValue(currentGradeID())) {
    platform::log::warn("警告！！！！！！！,大纲年级ID和用户年级ID不一致！！！");
  }
  SqlStatement statement(DataBase::openDB(),
                         "update OutLineInfo set Pr=?,oldPr=? where OutLineID=? and GradeID=?");
  // Pr is normalised here, while oldPr is written just as the caller left it.
  statement.bindAll({wholeNumber(outline.Pr), outline.oldPr, outline.OutLineID, outline.gradeID});
  return statement.run();
}

std::shared_ptr<OutLineInfo> OutLineInfo::SelectOutLineInfo(const std::string& outlineID) {
  SqlStatement statement(DataBase::openDB(), columns().select() + " where OutLineID=?");
  statement.bind(1, outlineID);
  auto outlines = outlinesFrom(statement);
  // The query doesn't ask for a grade; if several rows have this id, the last one read is
  // returned.
  return outlines.empty() ? nullptr : outlines.back();
}

bool OutLineInfo::UpdateOutLineInfoOldPrValue(const std::string& oldPr, const std::string& outlineID) {
  // This sets oldPr in the rows of that id whatever their grade, unlike UpdateOutLineInfo, which
  // also matches GradeID.
  SqlStatement statement(DataBase::openDB(), "update OutLineInfo set oldPr=? where OutLineID=?");
  return statement.bind(1, wholeNumber(oldPr)).bind(2, outlineID).run();
}

bool OutLineInfo::UpdateOutLineInfoLastTapDateWithOutLineID(const std::string& outlineID,
                                                            const std::string& gradeID) {
  // The tap time is stored as text in whole seconds; the cast cuts off any fraction.
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(platform::time::now().time_since_epoch()).count();
  SqlStatement statement(DataBase::openDB(),
                         "update OutLineInfo set lastTapDate=? where OutLineID=? and GradeID=?");
  return statement.bindAll({std::to_string(seconds), outlineID, gradeID}).run();
}

std::vector<std::shared_ptr<OutLineInfo>> OutLineInfo::SelectErrorCountFormOutLineInfoArray(
    const std::string& subjectID) {
  SqlStatement statement(DataBase::openDB(),
                         "select OutLineName,OutLineID from OutLineInfo where SubjectID=? and GradeID=?");
  statement.bind(1, subjectID).bind(2, currentGradeID()).run();
  return {};
}

bool OutLineInfo::IsOutLineInfoExist(const std::string& outlineID, const std::string& gradeID) {
  SqlStatement statement(DataBase::openDB(),
                         "select count(*) from OutLineInfo where OutLineID=? and GradeID=?");
  statement.bind(1, outlineID).bind(2, gradeID);
  // count(*) gives a row even when nothing matches, so the number decides and not next() alone.
  return statement.next() && statement.integer(0) > 0;
}

bool OutLineInfo::InsertIntoOutLineInfo(const OutLineInfo& outline) {
  // A new outline's last rank is its rank; the tap date stays unset.
  static const auto written = columns().without({"lastTapDate"});
  // The change is made on a copy, so the caller's outline keeps its own oldPr.
  OutLineInfo row = outline;
  row.oldPr = outline.Pr;
  SqlStatement statement(DataBase::openDB(), written.insert());
  // The same reduced table writes the insert and binds the row, which keeps placeholders and
  // values in step. This method doesn't look for an existing row; IsOutLineInfoExist answers that
  // question.
  written.bind(statement, row);
  return statement.run();
}

void OutLineInfo::DeleteAll() { executeSql(DataBase::openDB(), "delete from OutLineInfo"); }

void OutLineInfo::UpdateOutLineAtIpaToSQL(bool deleteFirst) {
  DataBase::reloadFromShipped("OutLineInfo", columns().nameList(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                              deleteFirst);
}

}  // namespace zorbe
