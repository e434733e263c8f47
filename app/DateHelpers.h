#pragma once

#include <string>
#include <string_view>

#include "platform/time/Time.h"

// Calendar arithmetic on dates by components, in the current time zone and the Gregorian calendar.
namespace zorbe {

platform::time::Date dateByAddingDaysMonthsYears(platform::time::Date date, int days, int months, int years);
platform::time::Date dateByAddingDays(platform::time::Date date, int days);
platform::time::Date dateByAddingMonths(platform::time::Date date, int months);
platform::time::Date dateByAddingYears(platform::time::Date date, int years);
// The date as text in a pattern such as "yyyy-MM-dd HH:mm:ss".
std::string dateStringWithFormat(platform::time::Date date, std::string_view format);
// 1 Sunday, 2 Monday ... 7 Saturday.
int weekday(platform::time::Date date);
// 00:00 of the date's day.
platform::time::Date dateWithoutTime(platform::time::Date date);
// The first moment of the date's month.
platform::time::Date monthStartDate(platform::time::Date date);
int numberOfDaysInMonth(platform::time::Date date);

}  // namespace zorbe
