#include "platform/time/Time.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/text/IcuText.h"

// ICU formatters and calendars are not thread-safe, and costly to make: each thread keeps its own,
// one per pattern and zone, and sets them afresh for every call. The only shared state is the name
// of the current zone, behind a mutex.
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

// The name that picks the zone of a call: the given one, else the current zone's name (empty for
// the system's zone).
std::string zoneKey(const std::string& id) {
  if (!id.empty()) return id;
  std::lock_guard lock(zoneMutex());
  return zoneSlot();
}

// A thread's own objects by key, made on first use; a thread that uses many keys starts over.
template <class Object>
Object* cached(std::map<std::string, std::unique_ptr<Object>>& cache, const std::string& key,
               const std::function<std::unique_ptr<Object>()>& make) {
  auto found = cache.find(key);
  if (found != cache.end()) return found->second.get();
  if (cache.size() >= 64) cache.clear();
  auto made = make();
  if (!made) return nullptr;
  return cache.emplace(key, std::move(made)).first->second.get();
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

// The thread's Gregorian calendar of the current zone, set to `date` (nullptr only if ICU fails).
icu::GregorianCalendar* calendarAt(Date date) {
  thread_local std::map<std::string, std::unique_ptr<icu::GregorianCalendar>> calendars;
  const std::string key = zoneKey({});
  auto* calendar =
      cached<icu::GregorianCalendar>(calendars, key, [&]() -> std::unique_ptr<icu::GregorianCalendar> {
        auto zone = key.empty() ? zoneFor({}) : knownZone(key);
        if (!zone) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        auto made =
            std::make_unique<icu::GregorianCalendar>(zone.release(), icu::Locale("en_US_POSIX"), status);
        return U_SUCCESS(status) ? std::move(made) : nullptr;
      });
  if (!calendar) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  calendar->clear();
  calendar->setTime(split(date).milliseconds, status);
  return U_SUCCESS(status) ? calendar : nullptr;
}

int field(Date date, UCalendarDateFields which) {
  auto* calendar = calendarAt(date);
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

// The thread's formatter for `pattern` in the named zone (the current one when no name is given),
// with the POSIX locale and a Gregorian calendar; nullptr for an unknown zone.
icu::SimpleDateFormat* formatter(std::string_view pattern, const std::string& zoneId) {
  thread_local std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters;
  const std::string zone = zoneKey(zoneId);
  // A pattern cannot hold a NUL from the callers' literals, so it separates the two names.
  const std::string key = zone + '\0' + std::string(pattern);
  return cached<icu::SimpleDateFormat>(formatters, key, [&]() -> std::unique_ptr<icu::SimpleDateFormat> {
    auto timeZone = zone.empty() ? zoneFor({}) : knownZone(zone);
    if (!timeZone) return nullptr;
    const icu::Locale posix("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(text::icuString(pattern), posix, status);
    if (U_FAILURE(status)) return nullptr;
    auto calendar = std::make_unique<icu::GregorianCalendar>(timeZone.release(), posix, status);
    if (U_FAILURE(status)) return nullptr;
    format->adoptCalendar(calendar.release());
    return format;
  });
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
  auto* f = formatter(pattern, zone);
  if (!f) return {};
  icu::UnicodeString out;
  f->format(split(date).milliseconds, out);
  return text::fromIcu(out);
}

std::optional<Date> parse(std::string_view text, std::string_view pattern, const std::string& zone) {
  auto* f = formatter(pattern, zone);
  if (!f) return std::nullopt;
  f->setLenient(false);
  const icu::UnicodeString u = text::icuString(text);
  icu::ParsePosition position(0);
  const UDate result = f->parse(u, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != u.length()) return std::nullopt;
  return fromUDate(result);
}

Date addComponents(Date date, int days, int months, int years) {
  auto* calendar = calendarAt(date);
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
  auto* calendar = calendarAt(date);
  if (!calendar) return date;
  for (auto f : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) calendar->set(f, 0);
  return timeOf(*calendar, date);
}

Date startOfMonth(Date date) {
  auto* calendar = calendarAt(date);
  if (!calendar) return date;
  calendar->set(UCAL_DATE, 1);
  for (auto f : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) calendar->set(f, 0);
  return timeOf(*calendar, date);
}

int daysInMonth(Date date) {
  auto* calendar = calendarAt(date);
  if (!calendar) return 0;
  UErrorCode status = U_ZERO_ERROR;
  const int days = calendar->getActualMaximum(UCAL_DATE, status);
  return U_SUCCESS(status) ? days : 0;
}

int year(Date date) { return field(date, UCAL_YEAR); }
int month(Date date) { return field(date, UCAL_MONTH) + 1; }
int day(Date date) { return field(date, UCAL_DATE); }

}  // namespace zorbe::platform::time
