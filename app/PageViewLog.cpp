/*
 * Passes page starts and ends straight on to the usage-statistics services and keeps no state of
 * its own, so the caller must pair each start with an end of the same name and the same variant.
 */
#include "app/PageViewLog.h"

#include "platform/kits/UsageStatistics.h"

namespace zorbe {

void PageViewLog::begin(const std::string& pageName) {
  platform::UsageStatistics::first().beginLogPageView(pageName);
  platform::UsageStatistics::second().beginLogPageView(pageName);
}

void PageViewLog::end(const std::string& pageName) {
  platform::UsageStatistics::first().endLogPageView(pageName);
  platform::UsageStatistics::second().endLogPageView(pageName);
}

void PageViewLog::beginFirstOnly(const std::string& pageName) {
  platform::UsageStatistics::first().beginLogPageView(pageName);
}

void PageViewLog::endFirstOnly(const std::string& pageName) {
  platform::UsageStatistics::first().endLogPageView(pageName);
}

}  // namespace zorbe
