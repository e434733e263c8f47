#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zorbe::platform {

// A usage-statistics service as the application sees it: started once with its application key and
// settings, then told of page starts and ends by page name. The application reports to two such
// services; here each one records what it was told, for tests and for the shell.
class UsageStatistics {
 public:
  enum class PageEventKind { Start, End };
  struct PageEvent {
    PageEventKind kind;
    std::string pageName;
    bool operator==(const PageEvent&) const = default;
  };

  // The service started first at launch, and the second one.
  static UsageStatistics& first();
  static UsageStatistics& second();

  // Starts the service. `settings` holds the service's own options (channel, report policy,
  // version, ...). Starting again replaces them.
  void start(const std::string& appKey, nlohmann::ordered_json settings = nlohmann::ordered_json::object());
  bool isStarted() const;
  std::string appKey() const;
  nlohmann::ordered_json settings() const;

  void beginLogPageView(const std::string& pageName);
  void endLogPageView(const std::string& pageName);
  std::vector<PageEvent> pageEvents() const;

  // Forgets the start and every recorded page event (tests).
  void reset();

 private:
  UsageStatistics() = default;
  void record(PageEventKind kind, const std::string& pageName);

  mutable std::mutex mutex_;
  bool started_ = false;
  std::string appKey_;
  nlohmann::ordered_json settings_ = nlohmann::ordered_json::object();
  std::vector<PageEvent> events_;
};

}  // namespace zorbe::platform
