#include "content/QuestionItem.h"

#include "app/Single.h"
#include "content/Question.h"
#include "content/SqlRows.h"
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

void QuestionItem::AddQuestionItemToSQLFromQuestionItemArray(
    const std::vector<std::shared_ptr<QuestionItem>>& items) {
  if (items.empty()) return;
  sql::locked([&] {
    // A question has one set of options: a second writer of the same question adds nothing.
    if (IsQuestionItemAtSQLFormQuestionItemID(items.front()->questionID)) return;
    for (const auto& item : items) {
      sql::run("insert into QuestionItem (itemID, questionID, itemValue, itemContent) values (?,?,?,?)",
               {item->itemID, item->questionID, item->itemValue, item->itemContent});
    }
  });
}

std::vector<std::shared_ptr<QuestionItem>> QuestionItem::GetQuestionItemArrayToSQLFromQuestionToSQL(
    const Question& question) {
  if (platform::text::intValue(question.templateID) == 3) return trueFalseItems(question.questionID);
  auto result = sql::run(
      "select itemID, questionID, itemValue, itemContent from QuestionItem where questionID=? "
      "group by itemID, questionID, itemValue, itemContent order by min(rowid)",
      {question.questionID});
  std::vector<std::shared_ptr<QuestionItem>> items;
  if (!result.ok) {
    platform::log::info(" QuestionItem count failed with result:{}", result.code);
    return items;
  }
  for (const auto& row : result.rows) items.push_back(initWithItemID(row[0], row[1], row[2], row[3]));
  return items;
}

bool QuestionItem::IsQuestionItemAtSQLFormQuestionItemID(const std::string& questionID) {
  return sql::exists("select 1 from QuestionItem where questionID=? limit 1", {questionID});
}

bool QuestionItem::IsQuestionItemAtSQLFormQuestionItemID(const std::string& questionID,
                                                         const std::string& itemID) {
  return sql::exists("select 1 from QuestionItem where questionID=? and itemID=? limit 1",
                     {questionID, itemID});
}

}  // namespace zorbe
