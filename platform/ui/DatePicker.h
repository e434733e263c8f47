#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/time/Time.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace zorbe::platform {

// The date picker: a date between an optional earliest and latest one. A person sets it in the
// shell with `type #id yyyy-MM-dd` (a text input here): the day changes, the time of day stays,
// and the result is kept between the bounds. Calendar days are those of the current time zone.
class DatePicker : public View, public TextInput {
 public:
  enum class Mode { Time, Date, DateAndTime };
  DatePicker();
  explicit DatePicker(Rect frame);
  std::string typeName() const override { return "DatePicker"; }

  Mode datePickerMode = Mode::DateAndTime;
  std::optional<time::Date> minimumDate, maximumDate;
  time::Date date() const { return date_; }
  // Sets the date, kept between the bounds.
  void setDate(time::Date date);
  // Runs after a person changed the date.
  std::function<void(DatePicker&)> onValueChanged;

  // "yyyy-MM-dd": that day at the picker's time of day; false (nothing changes) for another text.
  bool typeText(const std::string& text) override;
  void pressReturn() override {}
  bool resignFirstResponder() override { return true; }
  std::string displayText() const override;

 private:
  time::Date date_ = time::now();
};

}  // namespace zorbe::platform
