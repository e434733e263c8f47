/*
 * Keeps a pupil's answers in the local QuestionUserAttributes table, one record per user, question
 * and paper. Loading an answer reads its row and attaches the note from QuestionExpandTool, or
 * creates and stores an unanswered record when there is no row. Answers with several parts are
 * packed into the userResult text and unpacked again here. The wrong-answer counts join the
 * answers with the Question table, and the counts per outline also use OutLineInfo.
 */
#include "content/QuestionUserAttributes.h"

#include <nlohmann/json.hpp>

#include "app/DataBase.h"
#include "content/CurrentUser.h"
#include "content/OutLineInfo.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
namespace text = platform::text;

namespace {

// These texts are put into the note's own content fields, both for a fresh record and for a loaded
// one, so code that reads a note from a record can meet them in place of a real text.
constexpr const char* kNoNote = "暂无备注";
constexpr const char* kNoRemark = "暂无批注";

// An empty text and the kAbsent marker both count as no text.
std::string shownOrDefault(const std::string& stored, const char* placeholder) {
  return stored.empty() || stored == QuestionExpand::kAbsent ? placeholder : stored;
}

// A count query gives one row even when nothing matches, so the "0" here stands for a query that
// failed; a real zero comes out as the same text.
std::string countOf(const std::string& query, const std::vector<std::string>& values) {
  SqlStatement statement(DataBase::openDB(), query);
  if (!statement.bindAll(values).next()) return "0";
  return std::to_string(statement.integer(0));
}

// The wrong answers of a user in a subject, joined with their questions.
constexpr const char* kWrongCount =
    "select count(*) from QuestionUserAttributes a left join Question b on a.questionID=b.questionID "
    "where a.userID=? and b.subjectID=? and a.isRight='0' and b.isDownLoad='1'";

}  // namespace

// indexOfWrongQuestion and questionExpand have no column: a record read through this table has
// them empty until other code fills them.
const RecordTable<QuestionUserAttributes>& QuestionUserAttributes::columns() {
  using R = QuestionUserAttributes;
  static const RecordTable<R> table("QuestionUserAttributes", {{"paperID", &R::paperID},
                                                               {"userResult", &R::userResult},
                                                               {"isDingCai", &R::isDingCai},
                                                               {"isCommit", &R::isCommit},
                                                               {"questionID", &R::questionID},
                                                               {"isRight", &R::isRight},
                                                               {"userID", &R::userID},
                                                               {"parentID", &R::parentID}});
  return table;
}

// Changes the note object itself, so every holder of the pointer sees the placeholders. The note
// must not be null. Paper and question are set each time because a newly made empty note does not
// have them yet.
void QuestionUserAttributes::attachNote(QuestionUserAttributes& record,
                                        std::shared_ptr<QuestionExpand> note) {
  note->beizhuContent = shownOrDefault(note->beizhuContent, kNoNote);
  note->pizhuContent = shownOrDefault(note->pizhuContent, kNoRemark);
  note->currentPaperID = record.paperID;
  note->currentQuestionID = record.questionID;
  record.questionExpand = std::move(note);
}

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
  // "-1" means not marked yet: the list of uncommitted answers skips such records, and the
  // wrong-answer counts look for "0".
  record->isRight = "-1";
  auto expand = std::make_shared<QuestionExpand>();
  expand->pizhuContent = kNoRemark;
  expand->beizhuContent = kNoNote;
  expand->currentPaperID = paperID;
  expand->currentQuestionID = questionID;
  record->questionExpand = std::move(expand);
  return record;
}

// parentID is not read and no note is attached, so questionExpand stays null.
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
  SqlStatement statement(
      DataBase::openDB(),
      "select 1 from QuestionUserAttributes where userID=? and questionID=? and paperID=? limit 1");
  return statement.bindAll({userID, questionID, paperID}).next();
}

bool QuestionUserAttributes::AddQuestionUserAttributes(const QuestionUserAttributes& r) {
  // The test and the insert are one statement: two loads of one paper leave one record per question.
  SqlStatement statement(DataBase::openDB(), "insert into QuestionUserAttributes (" + columns().names() +
                                                 ") select " + columns().placeholders() +
                                                 " where not exists (select 1 from QuestionUserAttributes "
                                                 "where userID=? and questionID=? and paperID=?)");
  // The eight columns take parameters 1 to 8 and their binding returns 9, from where the user,
  // question and paper of the existence test follow as 9, 10 and 11.
  statement.bindAll({r.userID, r.questionID, r.paperID}, columns().bind(statement, r));
  // A run that finds the row already there succeeds with no change, so the change count decides
  // the result.
  return statement.run() && statement.changes() > 0;
}

bool QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(
    const QuestionUserAttributes& r) {
  // Just these five columns are written; user, question and paper serve as the key. The values
  // take parameters 1 to 5 and the key 6 to 8, in the order of the where clause. The subset is
  // built once and kept.
  static const auto answer = columns().only({"userResult", "isDingCai", "isCommit", "isRight", "parentID"});
  SqlStatement statement(DataBase::openDB(),
                         answer.update() + " where questionID=? and userID=? and paperID=?");
  statement.bindAll({r.questionID, r.userID, r.paperID}, answer.bind(statement, r));
  return statement.run();
}

bool QuestionUserAttributes::UpdateIsDingCaiToSQLFormUserAttributes(const QuestionUserAttributes& r) {
  // With a single column the key starts at parameter 2. An answer changed in the store since the
  // record was loaded is therefore not overwritten by a rating.
  static const auto rating = columns().only({"isDingCai"});
  SqlStatement statement(DataBase::openDB(),
                         rating.update() + " where questionID=? and userID=? and paperID=?");
  statement.bindAll({r.questionID, r.userID, r.paperID}, rating.bind(statement, r));
  return statement.run();
}

// parentID is used only when a fresh record has to be made; a stored row keeps its own.
std::shared_ptr<QuestionUserAttributes> QuestionUserAttributes::GetQuestionUserAttributesFromSQLFromPaperID(
    const std::string& paperID, const std::string& questionID, const std::string& userID,
    const std::string& parentID) {
  auto record = std::make_shared<QuestionUserAttributes>();
  // The result is kept outside the block, whose end destroys the read statement before the insert
  // or the note query below starts.
  bool found = false;
  {
    SqlStatement statement(DataBase::openDB(),
                           columns().select() + " where paperID=? and questionID=? and userID=? limit 1");
    found = statement.bindAll({paperID, questionID, userID}).next();
    if (found) columns().read(statement, *record);
  }
  if (!found) {
    auto fresh = initWithCreatePaper(paperID, questionID, parentID);
    // A record of the user asked for (the current user in every caller).
    fresh->userID = userID;
    // When another load has stored the row in the meantime, this adds nothing, and the fresh
    // record is returned all the same.
    AddQuestionUserAttributes(*fresh);
    return fresh;
  }
  // The note is looked up for the current user, not for the userID passed in, which is why the two
  // have to be the same. A missing note arrives as an empty record, so attachNote gets an object
  // to fill.
  attachNote(*record, QuestionExpandTool::getQuestionExpandWithPaperID(paperID, questionID));
  return record;
}

std::vector<std::shared_ptr<Question>> QuestionUserAttributes::GetUnCommitQuestionUserAttributesFromPaperID(
    const std::string& paperID, const std::string& userID) {
  std::vector<std::shared_ptr<Question>> list;
  // In SQL a NULL isRight fails the != test too, so rows without a mark are left out along with
  // the "-1" ones. Rows come in the order of _id, a table column that is not part of columns().
  SqlStatement statement(DataBase::openDB(), columns().select() +
                                                 " where paperID=? and userID=? and isRight!='-1' and "
                                                 "isCommit='0' order by _id");
  statement.bindAll({paperID, userID});
  while (statement.next()) {
    auto record = std::make_shared<QuestionUserAttributes>();
    columns().read(statement, *record);
    auto question = std::make_shared<Question>();
    // The record goes in without its note: questionExpand is null here, unlike in a record loaded
    // by paper ID.
    question->userAttributes = std::move(record);
    list.push_back(std::move(question));
  }
  return list;
}

// Parts {1, A} and {2, B} become [{"num":"1","answer":"A"},{"num":"2","answer":"B"}]; the ordered
// JSON type keeps "num" first. No parts give an empty text rather than "[]", so an unanswered
// question keeps an empty userResult.
std::string QuestionUserAttributes::QuestionUserResultFormatToString(const std::vector<PartAnswer>& parts) {
  if (parts.empty()) return "";
  ordered_json list = ordered_json::array();
  for (const auto& part : parts) list.push_back({{"num", part.index}, {"answer", part.value}});
  return list.dump();
}

std::vector<QuestionUserAttributes::PartAnswer> QuestionUserAttributes::QuestionUserResultFormatToArray(
    const std::string& value) {
  std::vector<PartAnswer> parts;
  // With exceptions turned off, text that is no JSON gives a discarded value, which is not an
  // array, and falls through to the older form. An empty array falls through as well and ends as
  // no parts, since it holds no separator.
  auto json = ordered_json::parse(value, nullptr, false);
  if (json.is_array() && !json.empty()) {
    for (const auto& element : json) {
      parts.push_back({text::valueText(element, "num"), text::valueText(element, "answer")});
    }
    return parts;
  }
  // The older form: "index#;#value" items joined by "#:#".
  for (const auto& piece : text::split(value, "#:#")) {
    // "1#;#A#:#2#;#B" gives {1, A} and {2, B}. Pieces without the inner separator are skipped,
    // which guarantees that the split below has a second half.
    if (piece.empty() || !text::contains(piece, "#;#")) continue;
    auto halves = text::split(piece, "#;#");
    parts.push_back({halves[0], halves[1]});
  }
  return parts;
}

// Counts answer rows, not distinct questions: one question answered wrongly in two papers counts
// twice. Answers whose question is not stored locally drop out, because the subject and download
// tests then compare with NULL.
std::string QuestionUserAttributes::GetErrorQuestionUserAttributesSubjectCountFormUserID(
    const std::string& userID, const std::string& subjectID) {
  return countOf(kWrongCount, {userID, subjectID});
}

// The extra condition extends the where clause at its end and adds no parameter, so the same two
// values are bound. A parentID of '0' marks a question that is not part of another.
std::string QuestionUserAttributes::GetFuHeErrorQuestionUserAttributesCountFormUserID(
    const std::string& userID, const std::string& subjectID) {
  return countOf(std::string(kWrongCount) + " and b.parentID!='0'", {userID, subjectID});
}

std::vector<std::shared_ptr<OutLineInfo>>
QuestionUserAttributes::GetErrorQuestionUserAttributesOutLineCountFormUserID(const std::string& userID,
                                                                             const std::string& subjectID) {
  std::vector<std::shared_ptr<OutLineInfo>> list;
  // The inner query counts the wrong answers per outline and leaves out parts of compound
  // questions; the outer one adds the outline's name for the grade. OutLineInfo is tested with
  // "in" inside because a join there would multiply the count: an outline listed under two grades
  // would turn 3 wrong answers into 6.
  SqlStatement statement(
      DataBase::openDB(),
      "select w.errorCount, o.OutLineID, o.OutLineName from "
      "(select b.outLineID as outLineID, count(*) as errorCount from QuestionUserAttributes a "
      "join Question b on a.questionID=b.questionID "
      "where a.userID=? and a.isRight='0' and b.subjectID=? and b.parentID='0' and b.isDownLoad='1' "
      "and b.outLineID in (select OutLineID from OutLineInfo where SubjectID=?) group by b.outLineID) w "
      "join OutLineInfo o on o.OutLineID=w.outLineID and o.GradeID=?");
  // The subject is bound twice, once for the question and once for the outline. The grade is the
  // current user's, whatever userID is passed.
  statement.bindAll({userID, subjectID, subjectID, currentUserGradeID()});
  // Outlines without a wrong answer have no entry, and the query sets no order for the others.
  while (statement.next()) {
    auto outline = std::make_shared<OutLineInfo>();
    outline->errorOutlineQuestionCount = statement.text(0);
    outline->OutLineID = statement.text(1);
    outline->OutLineName = statement.text(2);
    list.push_back(std::move(outline));
  }
  return list;
}

// Removes the answer row alone; the note on the same question lives in a table of its own and
// stays. True does not tell whether a row matched.
bool QuestionUserAttributes::DeleteQuestionUserAttributesFromSQLWithQuestion(const std::string& questionID,
                                                                             const std::string& userID,
                                                                             const std::string& paperID) {
  SqlStatement statement(DataBase::openDB(),
                         "delete from QuestionUserAttributes where questionID=? and userID=? and paperID=?");
  return statement.bindAll({questionID, userID, paperID}).run();
}

// Clears the user's answers of this one paper; those of other papers stay.
bool QuestionUserAttributes::DeleteAllQuestionUserAttributesWithUserID(const std::string& userID,
                                                                       const std::string& paperID) {
  SqlStatement statement(DataBase::openDB(),
                         "delete from QuestionUserAttributes where userID=? and paperID=?");
  return statement.bindAll({userID, paperID}).run();
}

}  // namespace zorbe
