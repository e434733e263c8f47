#pragma once

#include "platform/time/Time.h"

namespace zorbe::platform::time {

// A month (1..12; a leap month counts as the month it repeats) and day of the Chinese lunar calendar.
struct LunarMonthDay {
  int month = 0, day = 0;
};

// The lunar month and day of `date` in the current zone; {0, 0} only if ICU fails. Thread-safe.
LunarMonthDay chineseLunarMonthDay(Date date);

}  // namespace zorbe::platform::time
