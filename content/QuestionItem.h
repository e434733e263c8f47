#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

class Question;

// One answer option of a question: the value the pupil picks and the HTML shown for it.
class QuestionItem {
 public:
  QuestionItem() = default;
  QuestionItem(std::string itemID, std::string questionID, std::string itemValue, std::string itemContent);
  // From the service's option object ("id", "questionID", "itemValue", "itemContent").
  static std::shared_ptr<QuestionItem> initWithDictionary(const nlohmann::ordered_json& dictionary);
  static std::shared_ptr<QuestionItem> initWithItemID(std::string itemID, std::string questionID,
                                                      std::string itemValue, std::string itemContent);

  // The two options every true/false question has, "Y" first.
  static std::vector<std::shared_ptr<QuestionItem>> trueFalseItems(const std::string& questionID);
  // The one option of a question without options: the button that opens the answer sheet.
  static std::shared_ptr<QuestionItem> answerSheetItem(const std::string& questionID);

  // The stored columns and their fields.
  static const RecordTable<QuestionItem>& columns();

  // Inserts the options, in order; the whole list is written only while the question has no option
  // rows (the test and the inserts are one step). Failures are ignored.
  static void AddQuestionItemToSQLFromQuestionItemArray(
      const std::vector<std::shared_ptr<QuestionItem>>& items);
  // The question's options: made afresh for a true/false question, else the distinct stored rows
  // in storage order.
  static std::vector<std::shared_ptr<QuestionItem>> GetQuestionItemArrayToSQLFromQuestionToSQL(
      const Question& question);
  static bool IsQuestionItemAtSQLFormQuestionItemID(const std::string& questionID);
  static bool IsQuestionItemAtSQLFormQuestionItemID(const std::string& questionID, const std::string& itemID);

  std::string itemID;
  std::string questionID;
  std::string itemValue;
  std::string itemContent;
};

}  // namespace zorbe
