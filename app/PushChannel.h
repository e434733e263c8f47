#pragma once

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/ServiceRequest.h"

namespace zorbe {

// The push channel's registration with the API service. The push client reports the binding (its
// "user_id" and "channel_id") once per launch; every sign-in then registers the pair for the pupil,
// and the logout removes it. The application delegate's onMethod:response: and the login screen's
// bindBaiduPush forward here.
class PushChannel {
 public:
  static PushChannel& shared();

  // The push client's binding as it reported it; empty until then, never cleared.
  nlohmann::ordered_json baiduPushDic() const;
  void setBaiduPushDic(nlohmann::ordered_json binding);

  // The push client's callback: logs it and keeps a copy of a "bind" response.
  void onMethodResponse(const std::string& method, const nlohmann::ordered_json& response);
  // After a sign-in, on the main thread: when a binding is known, registers it for the current
  // user on the high-priority global queue. `currentUserID` is read there, at that moment. The
  // reply and any failure are dropped.
  void bindBaiduPush(std::function<std::string()> currentUserID);
  // The logout's removal for the user who signs out, run on the calling thread; a reply without a
  // transport error is logged.
  ServiceOutcome removeBinding(const std::string& userID, const std::string& accessToken);
  // The same with the binding read beforehand (the logout reads it on the main thread).
  ServiceOutcome removeBinding(const std::string& userID, const std::string& accessToken,
                               const nlohmann::ordered_json& binding);

  static nlohmann::ordered_json registrationBody(const std::string& userID,
                                                 const nlohmann::ordered_json& binding);
  static nlohmann::ordered_json removalBody(const std::string& userID, const nlohmann::ordered_json& binding);

  // The application's client id at the API service, as the registration sends it.
  static constexpr const char* kAppID = "100008";

  void resetForTesting();

 private:
  PushChannel() = default;
  mutable std::mutex mutex_;
  nlohmann::ordered_json baiduPushDic_ = nlohmann::ordered_json::object();
};

}  // namespace zorbe
