// Service JSON to paper records: a generated paper and the papers of a paper-list reply.
#include "content/Paper.h"
#include "fuzz/FuzzSupport.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::prepareDatabase();
  const auto reply = fuzz::replyOf(data, size);
  Paper::GetPaperModelArrayWithVersionPaperDictionary(reply);
  fuzz::forEachItem(reply, [](const nlohmann::ordered_json& item) {
    Paper::initWithDictionary(item, "1001", "7", "0.5", "12", "34");
  });
  return 0;
}
