#include "platform/time/Time.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/text/IcuText.h"

// ICU formatters and calendars are not thread-safe, so every call makes its own; the only shared
// state is the name of the current zone, behind a mutex.
namespace zorbe::platform::time {

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

std::mutex& zoneMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& zoneSlot() {
  static std::string zone;  // empty: the system's zone
  return zone;
}

// The named zone, or nullptr when ICU does not know the name.
std::unique_ptr<icu::TimeZone> knownZone(const std::string& id) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(text::icuString(id)));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return zone;
}

// The named zone (nullptr when unknown), or the current zone when no name is given.
std::unique_ptr<icu::TimeZone> zoneFor(const std::string& id) {
  if (!id.empty()) return knownZone(id);
  {
    std::lock_guard lock(zoneMutex());
    if (!zoneSlot().empty()) return knownZone(zoneSlot());
  }
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
}

// Whole milliseconds for ICU, and the part below a millisecond that ICU does not keep.
struct SplitDate {
  UDate milliseconds;
  Duration remainder;
};

SplitDate split(Date date) {
  const auto whole = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch());
  return {static_cast<UDate>(whole.count()), date.time_since_epoch() - whole};
}

Date fromUDate(UDate milliseconds) {
  return Date{std::chrono::duration_cast<Duration>(std::chrono::milliseconds(std::llround(milliseconds)))};
}

// A Gregorian calendar set to `date` in the current zone (nullptr only if ICU fails).
std::unique_ptr<icu::GregorianCalendar> calendarAt(Date date) {
  auto zone = zoneFor({});
  if (!zone) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  auto calendar =
      std::make_unique<icu::GregorianCalendar>(zone.release(), icu::Locale("en_US_POSIX"), status);
  if (U_FAILURE(status)) return nullptr;
  calendar->setTime(split(date).milliseconds, status);
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}

int field(Date date, UCalendarDateFields which) {
  auto calendar = calendarAt(date);
  if (!calendar) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const int value = calendar->get(which, status);
  return U_SUCCESS(status) ? value : 0;
}

Date timeOf(icu::Calendar& calendar, Date fallback) {
  UErrorCode status = U_ZERO_ERROR;
  const UDate result = calendar.getTime(status);
  return U_SUCCESS(status) ? fromUDate(result) : fallback;
}

// A formatter for `pattern` in the named zone with the POSIX locale and a Gregorian calendar.
std::unique_ptr<icu::SimpleDateFormat> formatter(std::string_view pattern, const std::string& zoneId) {
  auto zone = zoneFor(zoneId);
  if (!zone) return nullptr;
  const icu::Locale posix("en_US_POSIX");
  UErrorCode status = U_ZERO_ERROR;
  auto format = std::make_unique<icu::SimpleDateFormat>(text::icuString(pattern), posix, status);
  if (U_FAILURE(status)) return nullptr;
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), posix, status);
  if (U_FAILURE(status)) return nullptr;
  format->adoptCalendar(calendar.release());
  return format;
}

}  // namespace

Date now() { return currentClock()->now(); }

void setCurrentTimeZone(const std::string& zoneId) {
  // An unknown name leaves the current zone as it is; an empty one returns to the system's zone.
  if (!zoneId.empty() && !knownZone(zoneId)) return;
  std::lock_guard lock(zoneMutex());
  zoneSlot() = zoneId;
}

std::string currentTimeZone() {
  {
    std::lock_guard lock(zoneMutex());
    if (!zoneSlot().empty()) return zoneSlot();
  }
  const auto zone = zoneFor({});
  icu::UnicodeString id;
  zone->getID(id);
  return text::fromIcu(id);
}

Date fromSecondsSince1970(double seconds) {
  return Date{std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds))};
}

double secondsSince1970(Date date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

std::string format(Date date, std::string_view pattern, const std::string& zone) {
  auto f = formatter(pattern, zone);
  if (!f) return {};
  icu::UnicodeString out;
  f->format(split(date).milliseconds, out);
  return text::fromIcu(out);
}

std::optional<Date> parse(std::string_view text, std::string_view pattern, const std::string& zone) {
  auto f = formatter(pattern, zone);
  if (!f) return std::nullopt;
  f->setLenient(false);
  const icu::UnicodeString u = text::icuString(text);
  icu::ParsePosition position(0);
  const UDate result = f->parse(u, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != u.length()) return std::nullopt;
  return fromUDate(result);
}

Date addComponents(Date date, int days, int months, int years) {
  auto calendar = calendarAt(date);
  if (!calendar) return date;
  UErrorCode status = U_ZERO_ERROR;
  // Larger units first, as the platform does: 31 January + 1 month + 1 day is 1 March (29 Feb + 1).
  calendar->add(UCAL_YEAR, years, status);
  calendar->add(UCAL_MONTH, months, status);
  calendar->add(UCAL_DATE, days, status);
  if (U_FAILURE(status)) return date;
  return timeOf(*calendar, date) + split(date).remainder;
}

int weekday(Date date) { return field(date, UCAL_DAY_OF_WEEK); }

Date startOfDay(Date date) {
  auto calendar = calendarAt(date);
  if (!calendar) return date;
  for (auto f : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) calendar->set(f, 0);
  return timeOf(*calendar, date);
}

Date startOfMonth(Date date) {
  auto calendar = calendarAt(date);
  if (!calendar) return date;
  calendar->set(UCAL_DATE, 1);
  for (auto f : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) calendar->set(f, 0);
  return timeOf(*calendar, date);
}

int daysInMonth(Date date) {
  auto calendar = calendarAt(date);
  if (!calendar) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const int days = calendar->getActualMaximum(UCAL_DATE, status);
  return U_SUCCESS(status) ? days : 0;
}

int year(Date date) { return field(date, UCAL_YEAR); }
int month(Date date) { return field(date, UCAL_MONTH) + 1; }
int day(Date date) { return field(date, UCAL_DATE); }

}  // namespace zorbe::platform::time
