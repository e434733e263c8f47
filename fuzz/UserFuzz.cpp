// Service JSON to the user record, and the sign-in's reading of a token reply.
#include "accounts/ReplyText.h"
#include "accounts/loginViewController.h"
#include "content/User.h"
#include "fuzz/FuzzSupport.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto reply = fuzz::replyOf(data, size);
  fuzz::forEachItem(reply, [](const nlohmann::ordered_json& item) {
    User user(item);
    loginViewController::isAcceptedToken(item);
    loginViewController::refusalText(item);
    ReplyText::refusal(item);
    ReplyText::msg(item);
  });
  return 0;
}
