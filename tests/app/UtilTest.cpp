/*
 * Tests the static helpers of Util: reading the server's time text, moving by calendar days,
 * finding the weekly window, choosing subject colours and drawing one image over another. Inputs
 * and expected results mostly sit in tables, and the calls share no state except the time zone.
 * Date tests that depend on a particular zone set it through the ZoneTest fixture before they call
 * the helper. The rows gather around the awkward days, such as clock changes, leap days and the
 * turn of the year.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Util.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe {
namespace {

namespace time = platform::time;

// Sets a time zone for the span of a test.
class ZoneTest : public ::testing::Test {
 protected:
  void useZone(const std::string& zone) { zone_.use(zone); }
  test::TimeZoneGuard zone_;
};

using UtilDateTest = ZoneTest;

// The number is taken as milliseconds, divided by 1000 and truncated, so 999 gives 0. The "+0800"
// is not added to it: the first two rows give the same second with and without it.
TEST_F(UtilDateTest, ServerTimeDropsMillisecondsAndZoneSuffix) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"/Date(1450000000123+0800)/", 1450000000},
      {"1450000000123", 1450000000},
      {"/Date(999+0800)/", 0},
      {"/Date(-1999)/", -1},  // truncated toward zero
      {"/Date(+0800)/", 0},
      {"", 0},
      {"abc", 0},
  };
  for (const auto& [text, seconds] : cases) {
    EXPECT_EQ(time::secondsSince1970(Util::ConvertServerTimeIntervalToNSDate(text)), seconds) << text;
  }
  // 1450000000 is 09:46:40 UTC, and the expected text is eight hours later. This test makes no
  // useZone() call of its own.
  EXPECT_EQ(time::format(Util::ConvertServerTimeIntervalToNSDate("/Date(1450000000123+0800)/"),
                         "yyyy-MM-dd HH:mm:ss"),
            "2015-12-13 17:46:40");
  // A number past the clock's range does not wrap around into the past.
  EXPECT_GT(Util::ConvertServerTimeIntervalToNSDate("/Date(99999999999999999999)/"),
            Util::ConvertServerTimeIntervalToNSDate("/Date(1450000000123)/"));
}

struct DayCase {
  std::string zone, day;
  int days;
  // Empty where day is not a real date in plain year-month-day form, such as 30 February or a text
  // that carries a time.
  std::string expected;
};

// The offset counts calendar days, not steps of 24 hours. In New York, 24 hours after midnight of
// 6 November 2016 is 23:00 on the same day, which would give the wrong date. The São Paulo row
// expects 00:00:00 even though the clock skipped that time.
TEST_F(UtilDateTest, DayOffsetsCountCalendarDays) {
  const std::vector<DayCase> cases = {
      {"Asia/Shanghai", "2015-12-31", 1, "2016-01-01 00:00:00"},
      {"Asia/Shanghai", "2016-03-01", -1, "2016-02-29 00:00:00"},
      {"Asia/Shanghai", "2016-01-09", 0, "2016-01-09 00:00:00"},
      {"Asia/Shanghai", "2016-01-09", -365, "2015-01-09 00:00:00"},
      // New York leaves daylight-saving time on 6 November 2016: that day has 25 hours.
      {"America/New_York", "2016-11-06", 1, "2016-11-07 00:00:00"},
      {"America/New_York", "2016-11-01", 7, "2016-11-08 00:00:00"},
      {"America/New_York", "2016-03-13", 1, "2016-03-14 00:00:00"},
      {"America/New_York", "2016-11-07", -1, "2016-11-06 00:00:00"},
      // São Paulo entered daylight-saving time at midnight of 16 October 2016: no 00:00 that day.
      {"America/Sao_Paulo", "2016-10-15", 1, "2016-10-16 00:00:00"},
      {"America/Sao_Paulo", "2016-10-16", 1, "2016-10-17 00:00:00"},
      {"Asia/Shanghai", "2016-02-30", 1, ""},
      {"Asia/Shanghai", "2016-01-09 00:00:00", 1, ""},
      {"Asia/Shanghai", "", 1, ""},
  };
  for (const auto& c : cases) {
    useZone(c.zone);
    EXPECT_EQ(Util::GetBeforeOrLaterDateStringWithTimeString(c.day, c.days), c.expected)
        << c.zone << " " << c.day << " " << c.days;
  }
}

// The window begins on the latest Saturday not after the day and ends seven days later, so a
// Saturday opens its own window. From Wednesday 30 December 2015 it goes back four days to the
// 26th.
TEST_F(UtilDateTest, RecommendWindowRunsSaturdayToSaturday) {
  struct Case {
    std::string day, begin, end;
  };
  // 2 January 2016 is a Saturday.
  const std::vector<Case> cases = {
      {"2016-01-02", "2016-01-02 00:00:00", "2016-01-09 00:00:00"},  // Saturday
      {"2016-01-03", "2016-01-02 00:00:00", "2016-01-09 00:00:00"},  // Sunday
      {"2016-01-08", "2016-01-02 00:00:00", "2016-01-09 00:00:00"},  // Friday
      {"2015-12-30", "2015-12-26 00:00:00", "2016-01-02 00:00:00"},  // across the year
  };
  for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
    useZone(zone);
    for (const auto& c : cases) {
      const auto window = Util::GetRecommendBeginTimeAndEndTimeWithDate(c.day);
      // The result is empty for a text that is no day, so the test must stop here before the arrow
      // below reads it.
      ASSERT_TRUE(window) << c.day;
      EXPECT_EQ(window->BeginTime, c.begin) << zone << " " << c.day;
      EXPECT_EQ(window->EndTime, c.end) << zone << " " << c.day;
    }
  }
  useZone("America/New_York");
  // This window contains the day of 25 hours. Adding 7 * 24 hours to its start would end at 23:00
  // on the 11th instead of midnight on the 12th.
  const auto overFallBack = Util::GetRecommendBeginTimeAndEndTimeWithDate("2016-11-06");  // a Sunday
  ASSERT_TRUE(overFallBack);
  EXPECT_EQ(overFallBack->BeginTime, "2016-11-05 00:00:00");
  EXPECT_EQ(overFallBack->EndTime, "2016-11-12 00:00:00");
  EXPECT_FALSE(Util::GetRecommendBeginTimeAndEndTimeWithDate("not a day"));
}

TEST(UtilColorTest, SubjectTileColours) {
  struct Case {
    std::vector<std::string> ids;
    int red, green, blue;
  };
  // The colour does not follow from the last two digits: "105" shares its colour with "102", and
  // "104" with "210". Ids without an entry, the empty text among them, get the colour of the last
  // row.
  const std::vector<Case> cases = {
      {{"101", "201", "301"}, 204, 156, 122},
      {{"102", "105", "202", "302"}, 122, 173, 204},
      {{"103", "203", "303"}, 147, 204, 122},
      {{"104", "210"}, 87, 151, 230},
      {{"204", "304"}, 204, 197, 122},
      {{"205", "305"}, 122, 204, 178},
      {{"206", "306"}, 204, 177, 122},
      {{"207", "307"}, 122, 166, 204},
      {{"208", "308"}, 245, 147, 147},
      {{"209", "309"}, 122, 204, 201},
      {{"310"}, 204, 122, 204},
      {{"311"}, 122, 147, 204},
      {{"401"}, 126, 155, 154},
      {{"402"}, 174, 163, 156},
      {{"211", "", "abc", "999"}, 155, 171, 144},
  };
  for (const auto& c : cases) {
    for (const auto& id : c.ids) {
      const platform::Color colour = Util::GetSubjectColorWithSubjectID(id);
      EXPECT_EQ(colour.red255(), c.red) << id;
      EXPECT_EQ(colour.green255(), c.green) << id;
      EXPECT_EQ(colour.blue255(), c.blue) << id;
      EXPECT_EQ(colour.alpha, 1) << id;
    }
  }
}

TEST(UtilImageTest, OverlayIsDrawnAtThirtyPercentInTheCentre) {
  const auto red = platform::Color::rgb255(255, 0, 0);
  const auto blue = platform::Color::rgb255(0, 0, 255);
  // A base of 100 × 80 points at scale 2, an overlay of 50 × 50 points.
  const platform::Image base(200, 160, 2, red);
  // Its size in the result is 30 percent of its own 50 points, that is 15, not a share of the
  // base.
  const platform::Image overlay(50, 50, 1, blue);

  const platform::Image out = Util::addImage(base, overlay);
  // The result has one pixel for each point of the base, so 200 by 160 pixels at scale 2 come out
  // as 100 by 80 at scale 1.
  EXPECT_EQ(out.pixelWidth(), 100);
  EXPECT_EQ(out.pixelHeight(), 80);
  EXPECT_EQ(out.scale(), 1);
  // The overlay covers 15 × 15 points from (42.5, 32.5): pixel columns and rows 42 .. 56 and 32 .. 46.
  EXPECT_EQ(out.pixel(50, 40), blue);
  // Corner pixels are fully blue although the edges fall on half points; nothing is blended with
  // the base.
  EXPECT_EQ(out.pixel(42, 32), blue);
  EXPECT_EQ(out.pixel(56, 46), blue);
  // One pixel beyond each of the four sides must still show the base, which pins down both the
  // size and the position of the overlay.
  EXPECT_EQ(out.pixel(41, 40), red);
  EXPECT_EQ(out.pixel(57, 40), red);
  EXPECT_EQ(out.pixel(50, 31), red);
  EXPECT_EQ(out.pixel(50, 47), red);
  EXPECT_EQ(out.pixel(0, 0), red);
  EXPECT_EQ(out.pixel(99, 79), red);
}

}  // namespace
}  // namespace zorbe
