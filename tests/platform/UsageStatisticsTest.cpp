/*
 * Checks that the two usage statistics services keep separate event lists and separate start
 * states. Both are reached through static accessors and outlive a test, so the fixture resets them
 * around each one and a test can count on empty lists when it begins.
 */
#include <gtest/gtest.h>

#include "platform/kits/UsageStatistics.h"

namespace zorbe::platform {
namespace {

using Kind = UsageStatistics::PageEventKind;

class UsageStatisticsTest : public testing::Test {
 protected:
  void SetUp() override {
    UsageStatistics::first().reset();
    UsageStatistics::second().reset();
  }
  // Resetting afterwards as well keeps recorded events and settings from reaching tests that do
  // not use this fixture.
  void TearDown() override { SetUp(); }
};

TEST_F(UsageStatisticsTest, EachServiceRecordsItsOwnPageStartsAndEndsInOrder) {
  auto& first = UsageStatistics::first();
  auto& second = UsageStatistics::second();
  first.beginLogPageView("关于页面");
  second.beginLogPageView("关于页面");
  first.endLogPageView("关于页面");
  first.beginLogPageView("登录页面");

  EXPECT_EQ(first.pageEvents(),
            (std::vector<UsageStatistics::PageEvent>{
                {Kind::Start, "关于页面"}, {Kind::End, "关于页面"}, {Kind::Start, "登录页面"}}));
  // One start shows here although the other service logged three events under overlapping names.
  EXPECT_EQ(second.pageEvents(), (std::vector<UsageStatistics::PageEvent>{{Kind::Start, "关于页面"}}));
}

TEST_F(UsageStatisticsTest, StartKeepsTheKeyAndSettingsUntilReset) {
  auto& service = UsageStatistics::second();
  EXPECT_FALSE(service.isStarted());
  service.start("0123456789abcdef01234567", {{"reportPolicy", 6}, {"channel", ""}});
  EXPECT_TRUE(service.isStarted());
  EXPECT_EQ(service.appKey(), "0123456789abcdef01234567");
  EXPECT_EQ(service.settings().dump(), R"({"reportPolicy":6,"channel":""})");
  EXPECT_FALSE(UsageStatistics::first().isStarted());

  service.reset();
  EXPECT_FALSE(service.isStarted());
  EXPECT_TRUE(service.settings().empty());
}

}  // namespace
}  // namespace zorbe::platform
