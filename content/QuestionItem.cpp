/*
 * Makes the answer options of a question and keeps them in the local QuestionItem table. Options
 * from the service are built from JSON, while a true/false question and the answer-sheet button
 * get fixed ones with an empty itemID. Writing and reading both go through the column table of
 * columns(), so the SQL text and the bound fields agree. A question's options are written once as
 * a whole list, and a later read gives them back in that order.
 */
#include "content/QuestionItem.h"

#include "app/DataBase.h"
#include "app/Single.h"
#include "content/Question.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

using platform::text::valueText;

QuestionItem::QuestionItem(std::string itemID, std::string questionID, std::string itemValue,
                           std::string itemContent)
    : itemID(std::move(itemID)),
      questionID(std::move(questionID)),
      itemValue(std::move(itemValue)),
      itemContent(std::move(itemContent)) {}

// The option's HTML passes through Single::ChangePictureSizeForm here, so the changed text is what
// gets stored and shown; initWithItemID takes its content as given.
std::shared_ptr<QuestionItem> QuestionItem::initWithDictionary(const nlohmann::ordered_json& dictionary) {
  return std::make_shared<QuestionItem>(valueText(dictionary, "id"), valueText(dictionary, "questionID"),
                                        valueText(dictionary, "itemValue"),
                                        Single::ChangePictureSizeForm(valueText(dictionary, "itemContent")));
}

std::shared_ptr<QuestionItem> QuestionItem::initWithItemID(std::string itemID, std::string questionID,
                                                           std::string itemValue, std::string itemContent) {
  return std::make_shared<QuestionItem>(std::move(itemID), std::move(questionID), std::move(itemValue),
                                        std::move(itemContent));
}

std::vector<std::shared_ptr<QuestionItem>> QuestionItem::trueFalseItems(const std::string& questionID) {
  return {initWithItemID("", questionID, "Y", "<p>对</p>"), initWithItemID("", questionID, "N", "<p>错</p>")};
}

std::shared_ptr<QuestionItem> QuestionItem::answerSheetItem(const std::string& questionID) {
  return initWithItemID("", questionID, "1", R"(<img src="exam_btn_ksdt.png" WIDTH="105" HEIGHT="35"/>)");
}

// Built on the first call and shared from then on. Each pair ties a column name to its field, and
// the insert, the select, the binding and the reading all use this one list.
const RecordTable<QuestionItem>& QuestionItem::columns() {
  static const RecordTable<QuestionItem> table("QuestionItem", {{"itemID", &QuestionItem::itemID},
                                                                {"questionID", &QuestionItem::questionID},
                                                                {"itemValue", &QuestionItem::itemValue},
                                                                {"itemContent", &QuestionItem::itemContent}});
  return table;
}

// The entries must be non-null and belong to one question, since the existence test looks at the
// first item's questionID alone.
void QuestionItem::AddQuestionItemToSQLFromQuestionItemArray(
    const std::vector<std::shared_ptr<QuestionItem>>& items) {
  if (items.empty()) return;
  // Opened before the existence test so that no other writer can add the question's options
  // between the test and the inserts. The early return after the test leaves with nothing written.
  DataBase::Transaction transaction(DataBase::openDB());
  // A question has one set of options: a second writer of the same question adds nothing.
  if (IsQuestionItemAtSQLFormQuestionItemID(items.front()->questionID)) return;
  // One prepared statement serves the whole list; SQLite needs the reset after each run before new
  // values can be bound.
  SqlStatement statement(DataBase::openDB(), columns().insert());
  for (const auto& item : items) {
    columns().bind(statement, *item);
    statement.run();
    statement.reset();
  }
  transaction.commit();
}

std::vector<std::shared_ptr<QuestionItem>> QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(
    const Question& question) {
  // Template 3 is the true/false question: its options are made on the spot and the table is not
  // read.
  if (platform::text::intValue(question.templateID) == 3) return trueFalseItems(question.questionID);
  // Grouping by every column folds identical rows into one, and min(rowid) places it where its
  // first copy stands: rows A, B, A with rowids 1, 2, 3 come back as A, B.
  SqlStatement statement(DataBase::openDB(), columns().select() + " where questionID=? group by " +
                                                 columns().names() + " order by min(rowid)");
  std::vector<std::shared_ptr<QuestionItem>> items;
  // A statement that cannot be prepared gives an empty list, which the caller sees the same way as
  // a question without stored options.
  if (!statement.ok()) {
    platform::log::info(" QuestionItem count failed with result:{}", statement.prepareCode());
    return items;
  }
  statement.bind(1, question.questionID);
  while (statement.next()) {
    auto item = std::make_shared<QuestionItem>();
    columns().read(statement, *item);
    items.push_back(std::move(item));
  }
  return items;
}

bool QuestionItem::IsQuestionItemAtSQLFormQuestionItemID(const std::string& questionID) {
  SqlStatement statement(DataBase::openDB(), "select 1 from QuestionItem where questionID=? limit 1");
  return statement.bind(1, questionID).next();
}

// Both values must match in the same row, so an itemID stored under another question does not
// count.
bool QuestionItem::IsQuestionItemAtSQLFormQuestionItemID(const std::string& questionID,
                                                         const std::string& itemID) {
  SqlStatement statement(DataBase::openDB(),
                         "select 1 from QuestionItem where questionID=? and itemID=? limit 1");
  return statement.bindAll({questionID, itemID}).next();
}

}  // namespace zorbe
