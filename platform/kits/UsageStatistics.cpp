/*
 * Holds two independent in-memory statistics services, each with its own mutex, start settings and
 * list of page events. Page starts and ends both pass through record, which appends them in the
 * order they take the lock. Nothing pairs a start with an end or requires start to have been
 * called first.
 */
#include "platform/kits/UsageStatistics.h"

#include "platform/log/Log.h"

namespace zorbe::platform {

UsageStatistics& UsageStatistics::first() {
  static UsageStatistics service;
  return service;
}

UsageStatistics& UsageStatistics::second() {
  // A separate static from the one in first(), despite the same name, so the two services share no
  // state.
  static UsageStatistics service;
  return service;
}

// Starting again leaves the recorded page events in place; reset is what clears them.
void UsageStatistics::start(const std::string& appKey, nlohmann::ordered_json settings) {
  std::lock_guard lock(mutex_);
  started_ = true;
  appKey_ = appKey;
  settings_ = std::move(settings);
}

bool UsageStatistics::isStarted() const {
  std::lock_guard lock(mutex_);
  return started_;
}

std::string UsageStatistics::appKey() const {
  std::lock_guard lock(mutex_);
  return appKey_;
}

nlohmann::ordered_json UsageStatistics::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void UsageStatistics::beginLogPageView(const std::string& pageName) {
  record(PageEventKind::Start, pageName);
}

void UsageStatistics::endLogPageView(const std::string& pageName) { record(PageEventKind::End, pageName); }

void UsageStatistics::record(PageEventKind kind, const std::string& pageName) {
  // Logged before the lock is taken, so the mutex is not held during log output.
  log::debug("page {} {}", kind == PageEventKind::Start ? "start" : "end", pageName);
  std::lock_guard lock(mutex_);
  events_.push_back({kind, pageName});
}

std::vector<UsageStatistics::PageEvent> UsageStatistics::pageEvents() const {
  std::lock_guard lock(mutex_);
  return events_;
}

void UsageStatistics::reset() {
  std::lock_guard lock(mutex_);
  started_ = false;
  appKey_.clear();
  // Back to an empty object, as in a new service, not to JSON null.
  settings_ = nlohmann::ordered_json::object();
  events_.clear();
}

}  // namespace zorbe::platform
