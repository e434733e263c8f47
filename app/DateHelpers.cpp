/*
 * Forwards the application's date helpers to the platform's time functions, so the calendar rules
 * live there and no state is kept here.
 */
#include "app/DateHelpers.h"

namespace zorbe {

namespace time = platform::time;

// The shifts go down in one addComponents call, in the order days, months, years; the three
// single-unit helpers below pass 0 for the parts they leave alone.
time::Date dateByAddingDaysMonthsYears(time::Date date, int days, int months, int years) {
  return time::addComponents(date, days, months, years);
}
time::Date dateByAddingDays(time::Date date, int days) { return time::addComponents(date, days, 0, 0); }
time::Date dateByAddingMonths(time::Date date, int months) { return time::addComponents(date, 0, months, 0); }
time::Date dateByAddingYears(time::Date date, int years) { return time::addComponents(date, 0, 0, years); }

std::string dateStringWithFormat(time::Date date, std::string_view format) {
  return time::format(date, format);
}

int weekday(time::Date date) { return time::weekday(date); }
time::Date dateWithoutTime(time::Date date) { return time::startOfDay(date); }
time::Date monthStartDate(time::Date date) { return time::startOfMonth(date); }
int numberOfDaysInMonth(time::Date date) { return time::daysInMonth(date); }

}  // namespace zorbe
