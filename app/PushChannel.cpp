/*
 * Stores the push client's binding and turns it into the registration and removal requests sent to
 * the API service. onMethodResponse() fills the stored binding, bindBaiduPush() and the shorter
 * removeBinding() read a copy of it, and both request bodies grow from commonBody(). The mutex
 * covers only the copy in or out, so no request runs while it is held.
 */
#include "app/PushChannel.h"

#include "app/AppSettings.h"
#include "app/ServiceEndpoints.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;

namespace {

// The binding's value for `key` as text; null (left out of a body) when the binding lacks it.
ordered_json bindingValue(const ordered_json& binding, const char* key) {
  // A missing key, a null value and a binding that is not an object all come back as null, which
  // put() in commonBody() then drops.
  if (!binding.is_object() || !binding.contains(key) || binding[key].is_null()) return nullptr;
  return platform::text::valueText(binding[key]);
}

ordered_json textOrMissing(const std::string& value) {
  return value.empty() ? ordered_json() : ordered_json(value);
}

// The fields both bodies share, in the order the service lists them; missing values left out.
ordered_json commonBody(const std::string& userID, const ordered_json& binding) {
  ordered_json body = ordered_json::object();
  auto put = [&](const char* name, ordered_json value) {
    // A null value adds no key at all: with an empty userID and only "user_id" in the binding, the
    // body has BaiduUserID, AppID and DeviceType.
    if (!value.is_null()) body[name] = std::move(value);
  };
  put("UserID", textOrMissing(userID));
  put("BaiduUserID", bindingValue(binding, "user_id"));
  put("ChannelID", bindingValue(binding, "channel_id"));
  put("AppID", PushChannel::kAppID);
  put("DeviceType", "4");
  return body;
}

}  // namespace

PushChannel& PushChannel::shared() {
  // Created on first use and not destroyed at exit, so work still queued then can use it.
  static auto* instance = new PushChannel;
  return *instance;
}

ordered_json PushChannel::baiduPushDic() const {
  std::lock_guard lock(mutex_);
  return baiduPushDic_;
}

void PushChannel::setBaiduPushDic(ordered_json binding) {
  std::lock_guard lock(mutex_);
  baiduPushDic_ = std::move(binding);
}

void PushChannel::onMethodResponse(const std::string& method, const ordered_json& response) {
  platform::log::info("On method:{}", method);
  platform::log::info("data:{}", response.dump());
  if (method == "bind") setBaiduPushDic(response);
}

ordered_json PushChannel::registrationBody(const std::string& userID, const ordered_json& binding) {
  ordered_json body = commonBody(userID, binding);
  body["BaiduAppID"] = AppSettings::shared().pushAppNumber();
  body["ProductID"] = "2";
  return body;
}

ordered_json PushChannel::removalBody(const std::string& userID, const ordered_json& binding) {
  ordered_json body = commonBody(userID, binding);
  body["ProductID"] = "3";
  return body;
}

void PushChannel::bindBaiduPush(std::function<std::string()> currentUserID) {
  ordered_json binding = baiduPushDic();
  if (!binding.is_object() || binding.empty()) return;
  ordered_json ids = ordered_json::object();
  // Only these two values travel to the queue, as copies, so a later setBaiduPushDic() does not
  // alter this registration.
  for (const char* key : {"user_id", "channel_id"}) {
    if (binding.contains(key)) ids[key] = binding[key];
  }
  platform::dispatchGlobal(platform::QueuePriority::High, [ids, currentUserID = std::move(currentUserID)] {
    // Without a callback the ID is empty and the body has no UserID.
    std::string userID = currentUserID ? currentUserID() : std::string();
    ServiceRequest(endpoints::msg_savepushuser).fields(registrationBody(userID, ids)).runSynchronous();
  });
}

ServiceOutcome PushChannel::removeBinding(const std::string& userID, const std::string& accessToken) {
  return removeBinding(userID, accessToken, baiduPushDic());
}

ServiceOutcome PushChannel::removeBinding(const std::string& userID, const std::string& accessToken,
                                          const ordered_json& binding) {
  ServiceOutcome outcome = ServiceRequest(endpoints::msg_ExitPushUser)
                               .fields(removalBody(userID, binding))
                               .accessToken(accessToken)
                               .runSynchronous();
  if (!outcome.isTransportFailure()) {
    // A reply that did not parse as JSON is discarded and has no content to print, so it is logged
    // as "(null)".
    platform::log::info("退出时取消推送成功：{}",
                        outcome.json.is_discarded() ? "(null)" : outcome.json.dump());
  }
  return outcome;
}

void PushChannel::resetForTesting() { setBaiduPushDic(ordered_json::object()); }

}  // namespace zorbe
