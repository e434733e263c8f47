/*
 * Checks which version text a synchronisation asks from, given the stored text and a fixed now.
 * Each table row supplies a stored text or an age in days, and the one test body expects either
 * that text back unchanged or the time 90 days before now.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/time/Time.h"
#include "sync/DownLoadAndUpdateService.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe {
namespace {

using namespace std::chrono;

struct VersionCase {
  const char* name;
  const char* stored;  // nullptr: written from `daysAgo`
  // Ignored when `stored` is set; a negative value puts the version after now.
  int daysAgo;
  bool floorSent;  // the time 90 days before now instead of the stored text
};

class VersionWindowTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionWindowTest, SendsTheStoredVersionOnlyWithinEightyNineDays) {
  test::TimeZoneGuard zone("Asia/Shanghai");
  const auto now = platform::time::parse("20261219120000", "yyyyMMddHHmmss").value();
  const auto& c = GetParam();
  // An age of 89 gives 20260921120000, one day inside the floor; -89 gives 20270318120000.
  const std::string stored =
      c.stored ? c.stored : platform::time::format(now - hours(24) * c.daysAgo, "yyyyMMddHHmmss");
  const std::string floor = platform::time::format(now - seconds(7'776'000), "yyyyMMddHHmmss");
  EXPECT_EQ(floor, "20260920120000");
  EXPECT_EQ(DownLoadAndUpdateService::versionToAskFrom(stored, now), c.floorSent ? floor : stored);
}

// The window is bounded on both sides, so 90 days ahead also falls back to the floor, while a
// dashed date is passed through untouched.
INSTANTIATE_TEST_SUITE_P(Cases, VersionWindowTest,
                         ::testing::Values(VersionCase{"NoPaper", "0", 0, true},
                                           VersionCase{"Empty", "", 0, true},
                                           VersionCase{"Today", nullptr, 0, false},
                                           VersionCase{"EightyNineDaysOld", nullptr, 89, false},
                                           VersionCase{"NinetyDaysOld", nullptr, 90, true},
                                           VersionCase{"EightyNineDaysAhead", nullptr, -89, false},
                                           VersionCase{"NinetyDaysAhead", nullptr, -90, true},
                                           VersionCase{"UnreadableSentAsStored", "2026-12-01", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorbe
