#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Clock.h"

// Dates through ICU: formatting and parsing with patterns such as "yyyy-MM-dd HH:mm:ss", and
// Gregorian calendar arithmetic, in the current time zone unless one is named.
namespace zorbe::platform::time {

using Date = TimePoint;

// Now, from the process clock (currentClock()).
Date now();
// The current time zone (an ICU/Olson id such as "Asia/Shanghai"); the system's zone until set.
// An empty id returns to the system's zone; an id ICU does not know is ignored.
void setCurrentTimeZone(const std::string& zoneId);
std::string currentTimeZone();

Date fromSecondsSince1970(double seconds);
double secondsSince1970(Date date);

// Formats in the current zone (or `zone`), with the POSIX locale's symbols and the Gregorian
// calendar; empty when `zone` names no known zone. Thread-safe, like everything here.
std::string format(Date date, std::string_view pattern, const std::string& zone = {});
// Parses the whole text with the pattern (not lenient); nullopt when it does not fit.
std::optional<Date> parse(std::string_view text, std::string_view pattern, const std::string& zone = {});

// Gregorian calendar arithmetic by components in the current zone.
Date addComponents(Date date, int days, int months, int years);
int weekday(Date date);  // 1 Sunday ... 7 Saturday
Date startOfDay(Date date);
Date startOfMonth(Date date);
int daysInMonth(Date date);
int year(Date date);
int month(Date date);  // 1..12
int day(Date date);

}  // namespace zorbe::platform::time
