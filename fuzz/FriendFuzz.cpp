// Service JSON to the friend records: the friend and search lists, the invited pupils, and a
// scanned text read as an invite link.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "social/InviteLink.h"
#include "social/ReturnUsers.h"
#include "social/myErWeiMaViewController.h"

using namespace zorbe;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InviteLink::friendIDOfScan(std::string(fuzz::textOf(data, size)));
  const auto reply = fuzz::replyOf(data, size);
  ReturnUsers::modelObjectWithDictionary(reply);
  InvitedPerson::listOf(reply);
  fuzz::forEachItem(reply, [](const nlohmann::ordered_json& item) {
    DataList::modelObjectWithDictionary(item);
    InvitedPerson person(item);
  });
  return 0;
}
