/*
 * Keeps one mutex-guarded list of registrations and delivers each notification from a snapshot of
 * it. Posting copies the matching entries under the lock, then calls their blocks without it, so a
 * block may post, register or remove without deadlock. Removal takes entries off the list and also
 * flags them, which is how a delivery already holding a snapshot learns to skip them.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace zorbe::platform {

namespace {

struct Registration {
  const void* observer;
  std::string name;
  const void* object;
  NotificationCenter::Block block;
  std::atomic<bool> removed{false};  // set on removal, so that a delivery under way skips it
};

}  // namespace

struct NotificationCenter::State {
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Registration>> registrations;  // in registration order
};

std::shared_ptr<NotificationCenter::State> NotificationCenter::makeState() {
  return std::make_shared<State>();
}

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: observers may still post while the process exits.
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, const void* object,
                                     Block block) {
  // Calling an empty std::function throws, so one is never stored.
  if (!block) return;
  auto registration = std::make_shared<Registration>();
  registration->observer = observer;
  registration->name = name;
  registration->object = object;
  registration->block = std::move(block);
  std::lock_guard lock(state_->mutex);
  state_->registrations.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  std::vector<std::shared_ptr<Registration>> removed;
  {
    std::lock_guard lock(state_->mutex);
    auto& all = state_->registrations;
    // The stable partition keeps the remaining observers in registration order. With entries (A,
    // x), (B, x), (A, y), removing A for x keeps (B, x), (A, y); an empty name keeps only (B, x).
    auto kept = std::stable_partition(all.begin(), all.end(), [&](const auto& registration) {
      return registration->observer != observer || (!name.empty() && registration->name != name);
    });
    for (auto it = kept; it != all.end(); ++it) (*it)->removed = true;
    removed.assign(std::make_move_iterator(kept), std::make_move_iterator(all.end()));
    all.erase(kept, all.end());
  }
  // The blocks are released here, outside the lock: their captures may post or register again.
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::shared_ptr<Registration>> matching;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& registration : state_->registrations) {
      // A registration with a sender does not match a post whose object is null.
      if (registration->name == notification.name &&
          (registration->object == nullptr || registration->object == notification.object)) {
        matching.push_back(registration);
      }
    }
  }
  // The snapshot's shared pointers keep a block alive even if it removes itself while running.
  // Observers added during delivery wait for the next post.
  for (const auto& registration : matching) {
    if (!registration->removed) registration->block(notification);
  }
}

void NotificationCenter::post(const std::string& name, const void* object,
                              std::map<std::string, std::any> userInfo) {
  post(Notification{name, object, std::move(userInfo)});
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  // Counts registrations, so an observer registered twice for the name counts as 2.
  return std::count_if(state_->registrations.begin(), state_->registrations.end(),
                       [&](const auto& registration) { return registration->name == name; });
}

}  // namespace zorbe::platform
