/*
 * Holds a date within optional bounds. Typed text is parsed, passed through setDate and then
 * reported to onValueChanged; calling setDate directly reports nothing.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>

namespace zorbe::platform {

DatePicker::DatePicker() = default;

DatePicker::DatePicker(Rect frame) : View(frame) {}

void DatePicker::setDate(time::Date date) {
  if (minimumDate) date = std::max(date, *minimumDate);
  // Applied last, so the latest date wins if the bounds cross.
  if (maximumDate) date = std::min(date, *maximumDate);
  date_ = date;
}

bool DatePicker::typeText(const std::string& text) {
  auto day = time::parse(text, "yyyy-MM-dd");
  // Formatting the parsed day again refuses a text that parses but is spelt differently.
  if (!day || time::format(*day, "yyyy-MM-dd") != text) return false;
  setDate(*day + (date_ - time::startOfDay(date_)));
  if (onValueChanged) onValueChanged(*this);
  return true;
}

std::string DatePicker::displayText() const {
  switch (datePickerMode) {
    case Mode::Date:
      return time::format(date_, "yyyy-MM-dd");
    case Mode::Time:
      return time::format(date_, "HH:mm");
    case Mode::DateAndTime:
      break;
  }
  return time::format(date_, "yyyy-MM-dd HH:mm");
}

}  // namespace zorbe::platform
