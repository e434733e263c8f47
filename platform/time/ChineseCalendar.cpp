/*
 * Converts an instant to its Chinese lunar month and day by setting a new ICU calendar, built in
 * the current zone on each call, so that calls share no calendar.
 */
#include "platform/time/ChineseCalendar.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>

#include "platform/text/IcuText.h"

namespace zorbe::platform::time {

LunarMonthDay chineseLunarMonthDay(Date date) {
  const std::string zoneId = currentTimeZone();
  std::unique_ptr<icu::TimeZone> zone(zoneId.empty()
                                          ? icu::TimeZone::createDefault()
                                          : icu::TimeZone::createTimeZone(text::icuString(zoneId)));
  if (!zone) return {};
  UErrorCode status = U_ZERO_ERROR;
  // The calendar takes the zone over.
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(zone.release(), icu::Locale("zh_CN@calendar=chinese"), status));
  if (U_FAILURE(status) || !calendar) return {};
  // Flooring, not truncation, keeps instants before 1970 in order: -0.5 ms becomes -1, not 0.
  const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch()).count();
  calendar->setTime(static_cast<UDate>(milliseconds), status);
  // ICU counts months from 0, hence the + 1. A failed status passes through the later calls, so
  // one check after them is enough.
  const int month = calendar->get(UCAL_MONTH, status) + 1;
  const int day = calendar->get(UCAL_DATE, status);
  if (U_FAILURE(status)) return {};
  return {month, day};
}

}  // namespace zorbe::platform::time
