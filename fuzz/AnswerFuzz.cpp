// Service JSON to answer records (a finished paper's answers), and the reader of a compound
// answer's parts (a JSON list, or the older "index#;#value" items joined by "#:#").
#include "content/QuestionUserAttributes.h"
#include "fuzz/FuzzSupport.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::prepareDatabase();
  const auto reply = fuzz::replyOf(data, size);
  fuzz::forEachItem(reply, [](const nlohmann::ordered_json& item) {
    if (auto record = QuestionUserAttributes::initWithDictionary(item))
      QuestionUserAttributes::QuestionUserResultFormatToArray(record->userResult);
  });
  QuestionUserAttributes::QuestionUserResultFormatToArray(std::string(fuzz::textOf(data, size)));
  return 0;
}
