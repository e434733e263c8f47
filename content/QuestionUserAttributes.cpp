#include "content/QuestionUserAttributes.h"

#include "content/CurrentUser.h"
#include "content/OutLineInfo.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "content/SqlRows.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
namespace text = platform::text;

namespace {

constexpr const char* kNoNote = "暂无备注";
constexpr const char* kNoRemark = "暂无批注";

std::string shownOrDefault(const std::string& stored, const char* placeholder) {
  return stored.empty() || stored == QuestionExpand::kAbsent ? placeholder : stored;
}

std::string countOf(const sql::Result& result) {
  if (!result.ok || result.rows.empty()) return "0";
  return std::to_string(text::integerValue(result.rows[0][0]));
}

// The wrong answers of a user in a subject, joined with their questions.
constexpr const char* kWrongCount =
    "select count(*) from QuestionUserAttributes a left join Question b on a.questionID=b.questionID "
    "where a.userID=? and b.subjectID=? and a.isRight='0' and b.isDownLoad='1'";

}  // namespace

std::shared_ptr<QuestionUserAttributes> QuestionUserAttributes::initWithCreatePaper(
    const std::string& paperID, const std::string& questionID, const std::string& parentID) {
  auto record = std::make_shared<QuestionUserAttributes>();
  record->paperID = paperID;
  record->questionID = questionID;
  record->parentID = parentID;
  record->userID = currentUserID();
  record->userResult = "";
  record->isDingCai = "0";
  record->isCommit = "0";
  record->isRight = "-1";
  auto expand = std::make_shared<QuestionExpand>();
  expand->pizhuContent = kNoRemark;
  expand->beizhuContent = kNoNote;
  expand->currentPaperID = paperID;
  expand->currentQuestionID = questionID;
  record->questionExpand = std::move(expand);
  return record;
}

std::shared_ptr<QuestionUserAttributes> QuestionUserAttributes::initWithDictionary(const ordered_json& d) {
  auto record = std::make_shared<QuestionUserAttributes>();
  record->paperID = text::valueText(d, "paperID");
  record->userResult = text::valueText(d, "userResult");
  record->isDingCai = text::valueText(d, "isDingCai");
  record->isCommit = text::valueText(d, "isCommit");
  record->questionID = text::valueText(d, "questionID");
  record->isRight = text::valueText(d, "isRight");
  record->userID = text::valueText(d, "userID");
  return record;
}

bool QuestionUserAttributes::IsQuestionUserAttributesExistWithUserID(const std::string& userID,
                                                                     const std::string& questionID,
                                                                     const std::string& paperID) {
  return sql::exists(
      "select 1 from QuestionUserAttributes where userID=? and questionID=? and paperID=? limit 1",
      {userID, questionID, paperID});
}

bool QuestionUserAttributes::AddQuestionUserAttributes(const QuestionUserAttributes& r) {
  // The test and the insert are one statement: two loads of one paper leave one record per question.
  auto result = sql::run(
      "insert into QuestionUserAttributes (paperID, userResult, isDingCai, isCommit, questionID, isRight, "
      "userID, "
      "parentID) select ?,?,?,?,?,?,?,? where not exists (select 1 from QuestionUserAttributes "
      "where userID=? and questionID=? and paperID=?)",
      {r.paperID, r.userResult, r.isDingCai, r.isCommit, r.questionID, r.isRight, r.userID, r.parentID,
       r.userID, r.questionID, r.paperID});
  return result.ok && result.changes > 0;
}

bool QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(
    const QuestionUserAttributes& r) {
  return sql::run(
             "update QuestionUserAttributes set userResult=?, isDingCai=?, isCommit=?, isRight=?, parentID=? "
             "where questionID=? and userID=? and paperID=?",
             {r.userResult, r.isDingCai, r.isCommit, r.isRight, r.parentID, r.questionID, r.userID,
              r.paperID})
      .ok;
}

std::shared_ptr<QuestionUserAttributes> QuestionUserAttributes::GetQuestionUserAttributesFromSQLFromPaperID(
    const std::string& paperID, const std::string& questionID, const std::string& userID,
    const std::string& parentID) {
  auto result = sql::run(
      "select userResult, isDingCai, isCommit, isRight, parentID from QuestionUserAttributes "
      "where paperID=? and questionID=? and userID=? limit 1",
      {paperID, questionID, userID});
  if (!result.ok || result.rows.empty()) {
    auto fresh = initWithCreatePaper(paperID, questionID, parentID);
    // A record of the user asked for (the current user in every caller).
    fresh->userID = userID;
    AddQuestionUserAttributes(*fresh);
    return fresh;
  }
  const auto& row = result.rows[0];
  auto record = std::make_shared<QuestionUserAttributes>();
  record->userResult = row[0];
  record->isDingCai = row[1];
  record->isCommit = row[2];
  record->isRight = row[3];
  record->parentID = row[4];
  record->paperID = paperID;
  record->questionID = questionID;
  record->userID = userID;
  auto expand = QuestionExpandTool::getQuestionExpandWithPaperID(paperID, questionID);
  expand->beizhuContent = shownOrDefault(expand->beizhuContent, kNoNote);
  expand->pizhuContent = shownOrDefault(expand->pizhuContent, kNoRemark);
  expand->currentPaperID = paperID;
  expand->currentQuestionID = questionID;
  record->questionExpand = std::move(expand);
  return record;
}

std::vector<std::shared_ptr<Question>> QuestionUserAttributes::GetUnCommitQuestionUserAttributesFromPaperID(
    const std::string& paperID, const std::string& userID) {
  std::vector<std::shared_ptr<Question>> list;
  auto result = sql::run(
      "select userResult, isDingCai, isCommit, isRight, questionID, parentID from QuestionUserAttributes "
      "where paperID=? and userID=? and isRight!='-1' and isCommit='0' order by _id",
      {paperID, userID});
  for (const auto& row : result.rows) {
    auto record = std::make_shared<QuestionUserAttributes>();
    record->userResult = row[0];
    record->isDingCai = row[1];
    record->isCommit = row[2];
    record->isRight = row[3];
    record->questionID = row[4];
    record->parentID = row[5];
    record->userID = userID;
    record->paperID = paperID;
    auto question = std::make_shared<Question>();
    question->userAttributes = std::move(record);
    list.push_back(std::move(question));
  }
  return list;
}

std::string QuestionUserAttributes::QuestionUserResultFormatToString(const std::vector<PartAnswer>& parts) {
  if (parts.empty()) return "";
  ordered_json list = ordered_json::array();
  for (const auto& part : parts) list.push_back({{"num", part.index}, {"answer", part.value}});
  return list.dump();
}

std::vector<QuestionUserAttributes::PartAnswer> QuestionUserAttributes::QuestionUserResultFormatToArray(
    const std::string& value) {
  std::vector<PartAnswer> parts;
  auto json = ordered_json::parse(value, nullptr, false);
  if (json.is_array() && !json.empty()) {
    for (const auto& element : json) {
      parts.push_back({text::valueText(element, "num"), text::valueText(element, "answer")});
    }
    return parts;
  }
  // The older form: "index#;#value" items joined by "#:#".
  for (const auto& piece : text::split(value, "#:#")) {
    if (piece.empty() || !text::contains(piece, "#;#")) continue;
    auto halves = text::split(piece, "#;#");
    parts.push_back({halves[0], halves[1]});
  }
  return parts;
}

std::string QuestionUserAttributes::GetErrorQuestionUserAttributesSubjectCountFormUserID(
    const std::string& userID, const std::string& subjectID) {
  return countOf(sql::run(kWrongCount, {userID, subjectID}));
}

std::string QuestionUserAttributes::GetFuHeErrorQuestionUserAttributesCountFormUserID(
    const std::string& userID, const std::string& subjectID) {
  return countOf(sql::run(std::string(kWrongCount) + " and b.parentID!='0'", {userID, subjectID}));
}

std::vector<std::shared_ptr<OutLineInfo>>
QuestionUserAttributes::GetErrorQuestionUserAttributesOutLineCountFormUserID(const std::string& userID,
                                                                             const std::string& subjectID) {
  std::vector<std::shared_ptr<OutLineInfo>> list;
  auto result = sql::run(
      "select w.errorCount, o.OutLineID, o.OutLineName from "
      "(select b.outLineID as outLineID, count(*) as errorCount from QuestionUserAttributes a "
      "join Question b on a.questionID=b.questionID "
      "where a.userID=? and a.isRight='0' and b.subjectID=? and b.parentID='0' and b.isDownLoad='1' "
      "and b.outLineID in (select OutLineID from OutLineInfo where SubjectID=?) group by b.outLineID) w "
      "join OutLineInfo o on o.OutLineID=w.outLineID and o.GradeID=?",
      {userID, subjectID, subjectID, currentUserGradeID()});
  for (const auto& row : result.rows) {
    auto outline = std::make_shared<OutLineInfo>();
    outline->errorOutlineQuestionCount = row[0];
    outline->OutLineID = row[1];
    outline->OutLineName = row[2];
    list.push_back(std::move(outline));
  }
  return list;
}

bool QuestionUserAttributes::DeleteQuestionUserAttributesFromSQLWithQuestion(const std::string& questionID,
                                                                             const std::string& userID,
                                                                             const std::string& paperID) {
  return sql::run("delete from QuestionUserAttributes where questionID=? and userID=? and paperID=?",
                  {questionID, userID, paperID})
      .ok;
}

bool QuestionUserAttributes::DeleteAllQuestionUserAttributesWithUserID(const std::string& userID,
                                                                       const std::string& paperID) {
  return sql::run("delete from QuestionUserAttributes where userID=? and paperID=?", {userID, paperID}).ok;
}

}  // namespace zorbe
