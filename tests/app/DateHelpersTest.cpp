/*
 * Checks the date helpers by moving between text and instants: a case parses a wall-clock text in
 * the current time zone, runs a helper, and formats the result back for comparison. Because both
 * directions use the current zone, switching the zone after parsing changes what the same instant
 * means, which the weekday test relies on. The cases concentrate on month ends, leap years and the
 * two days a year whose length is not 24 hours in New York.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DateHelpers.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe {
namespace {

namespace time = platform::time;

constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

class DateHelpersTest : public ::testing::Test {
 protected:
  void useZone(const std::string& zone) { zone_.use(zone); }
  // A text that does not parse records a failure with that text, and the test goes on with a
  // default date instead of reading an empty optional.
  time::Date at(const std::string& text) {
    auto date = time::parse(text, kPattern);
    EXPECT_TRUE(date) << text;
    return date.value_or(time::Date{});
  }
  std::string text(time::Date date) { return dateStringWithFormat(date, kPattern); }
  test::TimeZoneGuard zone_;
};

TEST_F(DateHelpersTest, AddingComponentsInShanghai) {
  const time::Date d = at("2016-01-31 08:30:00");
  EXPECT_EQ(text(dateByAddingDays(d, 1)), "2016-02-01 08:30:00");
  EXPECT_EQ(text(dateByAddingDays(d, -31)), "2015-12-31 08:30:00");
  EXPECT_EQ(text(dateByAddingMonths(d, 1)), "2016-02-29 08:30:00");
  EXPECT_EQ(text(dateByAddingMonths(d, -6)), "2015-07-31 08:30:00");
  EXPECT_EQ(text(dateByAddingYears(at("2016-02-29 00:00:00"), 1)), "2017-02-28 00:00:00");
  // One year and one month on is 31 February 2017, clamped to the 28th; the day then gives 1
  // March.
  EXPECT_EQ(text(dateByAddingDaysMonthsYears(d, 1, 1, 1)), "2017-03-01 08:30:00");
}

TEST_F(DateHelpersTest, DayArithmeticKeepsTheWallClockAcrossDaylightSaving) {
  useZone("America/New_York");
  // 6 November 2016 has 25 hours in New York, 13 March 2016 has 23.
  const time::Date fallBack = at("2016-11-05 12:00:00");
  EXPECT_EQ(text(dateByAddingDays(fallBack, 1)), "2016-11-06 12:00:00");
  // 25 hours of 3600 seconds.
  EXPECT_EQ(time::secondsSince1970(dateByAddingDays(fallBack, 1)) - time::secondsSince1970(fallBack), 90000);
  // Adding 86400 seconds here would give 00:30 on 14 March, because 13 March is an hour short.
  EXPECT_EQ(text(dateByAddingDays(at("2016-03-12 23:30:00"), 1)), "2016-03-13 23:30:00");
  EXPECT_EQ(text(dateByAddingMonths(at("2016-10-06 00:00:00"), 1)), "2016-11-06 00:00:00");
  // On this day 23:00 is 24 hours after midnight, so subtracting the clock's 23 hours would miss
  // it.
  EXPECT_EQ(text(dateWithoutTime(at("2016-11-06 23:00:00"))), "2016-11-06 00:00:00");
  EXPECT_EQ(text(monthStartDate(at("2016-11-06 23:00:00"))), "2016-11-01 00:00:00");
}

TEST_F(DateHelpersTest, WeekdayDayStartMonthStartAndLength) {
  struct Case {
    std::string date;
    // Runs from 1 for Sunday to 7 for Saturday.
    int weekday;
    std::string dayStart, monthStart;
    int daysInMonth;
  };
  const std::vector<Case> cases = {
      {"2016-01-02 23:59:59", 7, "2016-01-02 00:00:00", "2016-01-01 00:00:00", 31},
      {"2016-01-03 00:00:00", 1, "2016-01-03 00:00:00", "2016-01-01 00:00:00", 31},
      {"2016-02-15 12:00:00", 2, "2016-02-15 00:00:00", "2016-02-01 00:00:00", 29},
      {"2015-02-15 12:00:00", 1, "2015-02-15 00:00:00", "2015-02-01 00:00:00", 28},
      {"2016-04-30 18:00:00", 7, "2016-04-30 00:00:00", "2016-04-01 00:00:00", 30},
  };
  for (const auto& c : cases) {
    const time::Date d = at(c.date);
    EXPECT_EQ(weekday(d), c.weekday) << c.date;
    EXPECT_EQ(text(dateWithoutTime(d)), c.dayStart) << c.date;
    EXPECT_EQ(text(monthStartDate(d)), c.monthStart) << c.date;
    EXPECT_EQ(numberOfDaysInMonth(d), c.daysInMonth) << c.date;
  }
  // The weekday follows the zone: 2016-01-02 20:00 in Shanghai is still Saturday morning in New York
  // and already Sunday in Auckland.
  const time::Date saturdayEvening = at("2016-01-02 20:00:00");
  useZone("America/New_York");
  EXPECT_EQ(weekday(saturdayEvening), 7);
  useZone("Pacific/Auckland");
  // 20:00 in Shanghai is 12:00 UTC, so 01:00 the next day in Auckland's summer time.
  EXPECT_EQ(weekday(saturdayEvening), 1);
}

TEST_F(DateHelpersTest, FormatsWithThePattern) {
  const time::Date d = at("2016-03-05 07:08:09");
  EXPECT_EQ(dateStringWithFormat(d, "yyyy-MM-dd"), "2016-03-05");
  EXPECT_EQ(dateStringWithFormat(d, "MM月dd日"), "03月05日");
  EXPECT_EQ(dateStringWithFormat(d, "HH:mm"), "07:08");
}

}  // namespace
}  // namespace zorbe
