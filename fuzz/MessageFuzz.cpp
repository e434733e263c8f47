// Service JSON to notices and messages.
#include "fuzz/FuzzSupport.h"
#include "social/MessageNotice.h"
#include "social/MsgModel.h"

using namespace zorbe;

// Maps the parsed input and each of its items to a notice, which is then asked for its link
// address with a fixed token, and to a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto reply = fuzz::replyOf(data, size);
  fuzz::forEachItem(reply, [](const nlohmann::ordered_json& item) {
    auto notice = MessageNotice::initWithDictionary(item, "1001");
    notice.linkAddress("token-of-the-pupil");
    MsgModel::initWithDictionary(item);
  });
  return 0;
}
