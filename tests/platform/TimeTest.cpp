/*
 * Checks formatting, parsing and calendar arithmetic against known instants, then the Chinese
 * lunar date. The current time zone and clock are state shared by the whole process, so each test
 * sets what it needs and the fixture or a guard handles the zone around it. Most expected values
 * are wall-clock text in Shanghai, eight hours ahead of UTC, while New York serves for the
 * daylight saving case.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/text/Regex.h"
#include "platform/time/ChineseCalendar.h"
#include "platform/time/Time.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::platform::time {
namespace {

using namespace std::chrono_literals;

// Carries no zone, so the same text names different instants depending on the zone that is current
// or passed in.
constexpr const char* kFull = "yyyy-MM-dd HH:mm:ss";

// Sets the shared zone before each test and clears it afterwards, so a test that switches to
// another zone doesn't affect the next.
class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override { setCurrentTimeZone("Asia/Shanghai"); }
  void TearDown() override { setCurrentTimeZone(""); }

  // Uses EXPECT because ASSERT can't be used in a function that returns a value. On bad text the
  // failure is recorded and a default date comes back, so callers never dereference an empty
  // optional.
  static Date at(const std::string& text) {
    const auto date = parse(text, kFull);
    EXPECT_TRUE(date) << text;
    return date.value_or(Date{});
  }
};

TEST_F(TimeTest, FormatsInTheCurrentOrNamedZone) {
  const Date date = fromSecondsSince1970(1457827200);  // 2016-03-13 00:00:00 UTC, a Sunday
  EXPECT_EQ(currentTimeZone(), "Asia/Shanghai");
  EXPECT_EQ(format(date, kFull), "2016-03-13 08:00:00");
  EXPECT_EQ(format(date, "yyyy年M月d日 EEE a"), "2016年3月13日 Sun AM");
  // New York is still five hours behind UTC at this instant, which puts it on the evening before.
  EXPECT_EQ(format(date, "MM/dd HH:mm", "America/New_York"), "03/12 19:00");
  EXPECT_EQ(format(date + 1500ms, "HH:mm:ss.SSS", "UTC"), "00:00:01.500");
  // A named zone that doesn't exist gives empty text rather than falling back to the current zone.
  EXPECT_EQ(format(date, kFull, "Mars/Olympus"), "");
  EXPECT_EQ(secondsSince1970(date), 1457827200.0);
}

TEST_F(TimeTest, ParsesTheWholeTextStrictly) {
  EXPECT_EQ(parse("2016-02-29 12:30:00", kFull), fromSecondsSince1970(1456720200));
  // Fields absent from the pattern default to midnight, 45,000 seconds before the 12:30 above.
  EXPECT_EQ(parse("2016-02-29", "yyyy-MM-dd"), fromSecondsSince1970(1456675200));
  // Read as UTC, the same text is 28,800 seconds later than in Shanghai, which is the eight hours
  // between the two.
  EXPECT_EQ(parse("2016-02-29 12:30:00", kFull, "UTC"), fromSecondsSince1970(1456749000));
  // Days that don't exist are refused and not rolled into the next month. So are missing fields
  // and text left over after the pattern.
  for (const char* bad : {"2016-02-30 12:00:00", "2015-02-29 12:00:00", "2016-13-01 00:00:00",
                          "2016-02-29 24:30:00", "2016-02-29 12:30", "2016-02-29 12:30:00x", "", "明天"}) {
    EXPECT_EQ(parse(bad, kFull), std::nullopt) << bad;
  }
  EXPECT_EQ(parse("2016-02-29 12:30:00", kFull, "Mars/Olympus"), std::nullopt);
}

TEST_F(TimeTest, DayArithmeticKeepsTheWallClockAcrossDaylightSaving) {
  setCurrentTimeZone("America/New_York");
  const Date before = at("2016-03-12 12:00:00");
  const Date after = addComponents(before, 1, 0, 0);
  EXPECT_EQ(format(after, kFull), "2016-03-13 12:00:00");
  // Clocks went forward in the night between, so noon to noon is 23 hours. Adding a fixed 24 hours
  // would have given 13:00.
  EXPECT_EQ(after - before, 23h);
  EXPECT_EQ(addComponents(after, -1, 0, 0), before);
  EXPECT_EQ(startOfDay(after), at("2016-03-13 00:00:00"));
}

TEST_F(TimeTest, CalendarComponents) {
  // A month or year step that lands past the end of a month stops at its last day: January 31 plus
  // one month is February 29. In the last row one more day then leads to March 1.
  const struct {
    const char* date;
    int days, months, years;
    const char* expected;
  } additions[] = {
      {"2016-01-31 09:00:00", 0, 1, 0, "2016-02-29 09:00:00"},
      {"2016-02-29 09:00:00", 0, 0, 1, "2017-02-28 09:00:00"},
      {"2016-12-31 23:59:59", 1, 0, 0, "2017-01-01 23:59:59"},
      {"2016-03-01 00:00:00", -1, 0, 0, "2016-02-29 00:00:00"},
      {"2016-01-31 09:00:00", 1, 1, 0, "2016-03-01 09:00:00"},
  };
  for (const auto& a : additions) {
    EXPECT_EQ(format(addComponents(at(a.date), a.days, a.months, a.years), kFull), a.expected) << a.date;
  }

  const Date leapDay = at("2016-02-29 15:45:10");
  EXPECT_EQ(year(leapDay), 2016);
  EXPECT_EQ(month(leapDay), 2);
  EXPECT_EQ(day(leapDay), 29);
  // Weekdays run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(weekday(leapDay), 2);  // Monday
  EXPECT_EQ(weekday(at("2016-03-13 08:00:00")), 1);
  EXPECT_EQ(weekday(at("2016-03-19 08:00:00")), 7);
  EXPECT_EQ(format(startOfMonth(leapDay), kFull), "2016-02-01 00:00:00");
  EXPECT_EQ(format(startOfDay(leapDay), kFull), "2016-02-29 00:00:00");
  EXPECT_EQ(daysInMonth(leapDay), 29);
  EXPECT_EQ(daysInMonth(at("2015-02-10 00:00:00")), 28);
  EXPECT_EQ(daysInMonth(at("2016-04-30 23:00:00")), 30);
}

TEST_F(TimeTest, NowComesFromTheCurrentClockAndUnknownZonesAreIgnored) {
  // Kept in a shared pointer so that the test can still advance the clock after installing it.
  auto clock = std::make_shared<ManualClock>(fromSecondsSince1970(1457827200));
  setCurrentClock(clock);
  EXPECT_EQ(format(now(), kFull), "2016-03-13 08:00:00");
  clock->advance(24h);
  EXPECT_EQ(format(now(), kFull), "2016-03-14 08:00:00");
  // The current clock outlives this test, so the manual one is taken out again.
  setCurrentClock(nullptr);

  // An unknown name leaves the zone set by the fixture in place.
  setCurrentTimeZone("Nowhere/Land");
  EXPECT_EQ(currentTimeZone(), "Asia/Shanghai");
}

using TimeConcurrency = TimeTest;

// The alias gives this test a suite name of its own, so it can be filtered separately, with the
// same setup and teardown.
TEST_F(TimeConcurrency, FormattingParsingAndRegexFromManyThreads) {
  // One Regex is matched by all the threads at once. Each size needs at least two digits to match,
  // which is why the widths below start at 10.
  const Regex pictureSize(R"re(WIDTH="(\d+.?\d+)" HEIGHT="(\d+.?\d+)")re");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Gives every thread and round its own day. Shanghai has no daylight saving in this
        // period, so whole days of 86,400 seconds keep the local time at 12:30:00.
        const Date date = fromSecondsSince1970(1456720200 + 86400.0 * (t * 200 + i));
        const std::string text = format(date, kFull);
        if (parse(text, kFull) != date || format(date, "HH:mm:ss") != "12:30:00") ++failures;
        // Half the threads set the zone to the value it already has, so the setter runs against
        // formatting and parsing without altering any expected text.
        if (t % 2 == 0) setCurrentTimeZone("Asia/Shanghai");
        const std::string html =
            "<img WIDTH=\"" + std::to_string(10 + i) + "\" HEIGHT=\"20.5\">图" + std::to_string(t);
        const auto m = pictureSize.firstMatch(html);
        if (!m || m->groups[1] != std::to_string(10 + i) || m->groups[2] != "20.5") ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(ChineseLunarCalendar, GivesTheLunarMonthAndDayInTheCurrentZone) {
  // This test has no fixture, so the guard sets the zone, which also decides how the rows are
  // parsed.
  test::TimeZoneGuard zone("Asia/Shanghai");
  struct Row {
    const char* shanghai;  // local time in Shanghai
    int month, day;
  };
  const Row rows[] = {
      {"2025-10-06 12:00", 8, 15},                               // mid-autumn
      {"2025-05-31 12:00", 5, 5},                                // the dragon-boat festival
      {"2025-01-29 00:10", 1, 1},                                // the new year, just after midnight
      {"2025-01-28 23:50", 12, 29}, {"2025-08-01 12:00", 6, 8},  // the leap sixth month counts as the sixth
  };
  for (const auto& row : rows) {
    const auto date = parse(row.shanghai, "yyyy-MM-dd HH:mm");
    ASSERT_TRUE(date) << row.shanghai;
    const auto lunar = chineseLunarMonthDay(*date);
    EXPECT_EQ(lunar.month, row.month) << row.shanghai;
    EXPECT_EQ(lunar.day, row.day) << row.shanghai;
  }
  // The same moment is still the day before in UTC.
  const auto early = *parse("2025-10-06 00:30", "yyyy-MM-dd HH:mm");
  // Switched only after parsing, so the instant is 00:30 in Shanghai. In UTC that is 16:30 on
  // October 5, one lunar day earlier.
  zone.use("UTC");
  EXPECT_EQ(chineseLunarMonthDay(early).day, 14);
}

}  // namespace
}  // namespace zorbe::platform::time
