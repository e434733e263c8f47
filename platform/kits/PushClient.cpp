/*
 * Keeps an in-memory record of what the application asks of its push client and relays answers
 * back to it. One mutex guards the state: the set-up calls and handleNotification write under it,
 * and the getters return copies taken under it. deliverMethod and handleNotification copy their
 * callback out under the lock and run it after release, so a callback can call the client again
 * without deadlocking.
 */
#include "platform/kits/PushClient.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace zorbe::platform {

PushClient& PushClient::shared() {
  // Allocated once and not deleted, so the client still exists for code that runs during static
  // destruction at exit.
  static auto* instance = new PushClient;
  return *instance;
}

void PushClient::startWithApiKey(const std::string& apiKey) {
  log::registerSecret(apiKey);
  std::lock_guard lock(mutex_);
  started_ = true;
  apiKey_ = apiKey;
}

void PushClient::registerDeviceToken(const std::string& deviceToken) {
  // Registered ahead of the log line below, so the log already knows the token when it is first
  // mentioned.
  log::registerSecret(deviceToken);
  log::info("push client: device token {}", log::redacted(deviceToken));
  std::lock_guard lock(mutex_);
  deviceToken_ = deviceToken;
}

void PushClient::bindChannel() {
  std::lock_guard lock(mutex_);
  ++bindRequests_;
}

void PushClient::setDelegate(std::weak_ptr<PushClientDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void PushClient::deliverMethod(const std::string& method, const nlohmann::ordered_json& response) {
  // The strong reference taken here keeps the delegate alive through onMethod even if its owner
  // lets go meanwhile. With an unset or expired delegate the answer is dropped, not queued.
  std::shared_ptr<PushClientDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_.lock();
  }
  if (delegate) delegate->onMethod(method, response);
}

nlohmann::ordered_json PushClient::bindingResponse(const std::string& userId, const std::string& channelId) {
  // The list of string-keyed pairs becomes a JSON object that keeps this order. error_code is a
  // number, while request_id is a string.
  return {{"appid", "0000000"},
          {"user_id", userId},
          {"channel_id", channelId},
          {"request_id", "1"},
          {"error_code", 0}};
}

bool PushClient::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

std::string PushClient::apiKey() const {
  std::lock_guard lock(mutex_);
  return apiKey_;
}

std::string PushClient::deviceToken() const {
  std::lock_guard lock(mutex_);
  return deviceToken_;
}

int PushClient::bindRequestCount() const {
  std::lock_guard lock(mutex_);
  return bindRequests_;
}

void PushClient::handleNotification(const nlohmann::ordered_json& notification) {
  std::function<void(const nlohmann::ordered_json&)> observer;
  {
    std::lock_guard lock(mutex_);
    // Stored before the observer runs, so an observer that reads handledNotifications finds this
    // notification in it.
    notifications_.push_back(notification);
    observer = observer_;
  }
  if (observer) observer(notification);
}

void PushClient::setNotificationObserver(std::function<void(const nlohmann::ordered_json&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

std::vector<nlohmann::ordered_json> PushClient::handledNotifications() const {
  std::lock_guard lock(mutex_);
  return notifications_;
}

void PushClient::resetForTesting() {
  std::lock_guard lock(mutex_);
  notifications_.clear();
  started_ = false;
  apiKey_.clear();
  deviceToken_.clear();
  bindRequests_ = 0;
  delegate_.reset();
  observer_ = nullptr;
}

}  // namespace zorbe::platform
