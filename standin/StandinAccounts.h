#pragma once

#include <optional>
#include <string>

#include "standin/StandinRequest.h"
#include "standin/StandinStore.h"

namespace zorbe::standin {

// The stand-in's accounts: password accounts, temporary users bound to a device code, and the
// access tokens it hands out. Other endpoints find the pupil of a request with userOfToken.
class StandinAccounts {
 public:
  // The account id behind an access token; nullopt for an unknown or empty token.
  static std::optional<std::string> userOfToken(StandinStore& store, const std::string& token);
  // The reply to a request whose token names no account: {"error": "10002", "msg": ...}.
  static StandinReply unknownToken();
  // A new token for the account.
  static std::string issueToken(StandinStore& store, const std::string& userID);
  // The demo account of the run command.
  static constexpr const char* kDemoUserName = "13800000000";
  static constexpr const char* kDemoPassword = "zorbe123";
};

}  // namespace zorbe::standin
