#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace zorbe::platform {

// Receives the push client's answers (the channel binding is the method "bind").
class PushClientDelegate {
 public:
  virtual ~PushClientDelegate() = default;
  virtual void onMethod(const std::string& method, const nlohmann::ordered_json& response) = 0;
};

// The push-notification client. There is no push service here: the client records what the
// application asked of it, and a test or the shell plays the service's side with deliverMethod
// (for instance a binding made by bindingResponse).
class PushClient {
 public:
  static PushClient& shared();

  // Starts the client with the application's API key (a setting).
  void startWithApiKey(const std::string& apiKey);
  // The device token the platform handed over; it is a secret and never logged in the clear.
  void registerDeviceToken(const std::string& deviceToken);
  // Asks the service to bind the channel; the binding arrives later through the delegate.
  void bindChannel();
  void setDelegate(std::weak_ptr<PushClientDelegate> delegate);
  // A remote notification the application received (or was started from).
  void handleNotification(const nlohmann::ordered_json& notification);

  // --- the service's side ---
  // Calls the delegate's onMethod on the calling thread (the main thread in the application).
  void deliverMethod(const std::string& method, const nlohmann::ordered_json& response);
  // A binding response as the service reports it.
  static nlohmann::ordered_json bindingResponse(const std::string& userId, const std::string& channelId);
  // Called with each notification at the moment the application hands it over, on that thread.
  void setNotificationObserver(std::function<void(const nlohmann::ordered_json&)> observer);

  // --- what the application asked ---
  bool started() const;
  std::string apiKey() const;
  std::string deviceToken() const;
  int bindRequestCount() const;
  std::vector<nlohmann::ordered_json> handledNotifications() const;

  void resetForTesting();

 private:
  PushClient() = default;
  mutable std::mutex mutex_;
  bool started_ = false;
  std::string apiKey_, deviceToken_;
  int bindRequests_ = 0;
  std::vector<nlohmann::ordered_json> notifications_;
  std::weak_ptr<PushClientDelegate> delegate_;
  std::function<void(const nlohmann::ordered_json&)> observer_;
};

}  // namespace zorbe::platform
