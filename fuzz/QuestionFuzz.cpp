// Service JSON to question records with their options, resources and picture lists.
#include "content/Question.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "fuzz/FuzzSupport.h"

using namespace zorbe;

// Runs the parsed input and each of its items through four mappings, after the database is set up.
// Where a question or a part comes back null, the request for its picture addresses is skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::prepareDatabase();
  const auto reply = fuzz::replyOf(data, size);
  fuzz::forEachItem(reply, [](const nlohmann::ordered_json& item) {
    if (auto question = Question::initWithDictionary(item)) question->pictureAddresses();
    if (auto part = Question::initWithSmallQuestionDictionary(item)) part->pictureAddresses();
    QuestionItem::initWithDictionary(item);
    QuestionResources::initWithDictionary(item, "1,2");
  });
  return 0;
}
