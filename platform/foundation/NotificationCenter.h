#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zorbe::platform {

struct Notification {
  std::string name;
  const void* object = nullptr;              // the sender, compared by identity
  std::map<std::string, std::any> userInfo;  // payload; values are whatever the poster put there

  template <typename T>
  const T* get(const std::string& key) const {
    auto it = userInfo.find(key);
    return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
  }
};

// Named notifications delivered synchronously on the posting thread, to the observers registered
// for the name (and for the sender, when an observer gave one) in registration order.
class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();

  using Block = std::function<void(const Notification&)>;

  // `observer` is an owner key for removal; `object` null observes every sender.
  void addObserver(const void* observer, const std::string& name, const void* object, Block block);
  // Removes the observer's registrations for `name`, or all of them when name is empty. A removed
  // block is not called by a delivery still under way; a delivery running on another thread at
  // that moment may still be inside it.
  void removeObserver(const void* observer, const std::string& name = {});

  void post(const Notification& notification);
  void post(const std::string& name, const void* object = nullptr,
            std::map<std::string, std::any> userInfo = {});

  std::size_t observerCount(const std::string& name) const;

 private:
  struct State;
  std::shared_ptr<State> state_ = makeState();
  static std::shared_ptr<State> makeState();
};

}  // namespace zorbe::platform
