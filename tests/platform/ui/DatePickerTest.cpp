/*
 * Types dates into a picker bounded to the years 2000 through 2020 and the first instant of 2021,
 * and checks after each one the return value, the date held and the change callbacks. The cases
 * share one picker, so each expectation builds on the case before.
 */
#include <gtest/gtest.h>

#include "platform/ui/DatePicker.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::platform {
namespace {

TEST(DatePicker, TypedDaysKeepTheTimeOfDayAndTheBounds) {
  test::TimeZoneGuard zone("Asia/Shanghai");
  DatePicker picker;
  picker.setDate(*time::parse("2020-06-15 08:30:00", "yyyy-MM-dd HH:mm:ss"));
  picker.minimumDate = time::parse("2000-01-01 00:00:00", "yyyy-MM-dd HH:mm:ss");
  picker.maximumDate = time::parse("2021-01-01 00:00:00", "yyyy-MM-dd HH:mm:ss");
  int changes = 0;
  picker.onValueChanged = [&](DatePicker&) { ++changes; };
  struct Case {
    const char* typed;
    bool accepted;
    const char* shown;
  } cases[] = {
      {"2006-05-04", true, "2006-05-04 08:30:00"},  {"2006-5-04", false, "2006-05-04 08:30:00"},
      {"2006-02-30", false, "2006-05-04 08:30:00"}, {"tomorrow", false, "2006-05-04 08:30:00"},
      {"1990-01-01", true, "2000-01-01 00:00:00"},  {"2030-01-01", true, "2021-01-01 00:00:00"},
  };
  int accepted = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(picker.typeText(c.typed), c.accepted) << c.typed;
    accepted += c.accepted;
    EXPECT_EQ(time::format(picker.date(), "yyyy-MM-dd HH:mm:ss"), c.shown) << c.typed;
  }
  // The callback fires once for each of the three accepted texts, clamped ones included, and for
  // none of the refused.
  EXPECT_EQ(changes, accepted);
}

}  // namespace
}  // namespace zorbe::platform
