/*
 * Turns the trend file's JSON text into the series for the daily chart. One pass fills the three
 * arrays in step, so an index means the same day in each, and tracks the largest question count,
 * from which the top of the y-axis is then chosen.
 */
#include "reports/TrendInput.h"

#include <algorithm>
#include <climits>

#include "app/ServiceRequest.h"
#include "platform/text/Text.h"

namespace zorbe {

// A largest count of 37 gives 100 and 230 gives 500; above 500 the count itself is used, capped to
// fit an int.
int TrendInput::roundedMaximum(long long m) {
  if (m <= 10) return 10;
  if (m <= 100) return static_cast<int>(m - m % 100 + 100);
  if (m <= 500) return static_cast<int>(m - m % 500 + 500);
  return static_cast<int>(std::min<long long>(m, INT_MAX));
}

TrendInput TrendInput::fromText(const std::optional<std::string>& text) {
  TrendInput input;
  if (!text) return input;
  const auto json = ServiceRequest::parseReply(*text);
  if (!json.is_array()) return input;
  long long largest = 0;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto& item = json[i];
    const auto value = [&](const char* key) -> long long {
      // An entry that is not an object still adds a day with zeros, which keeps the three arrays
      // equally long.
      if (!item.is_object() || !item.contains(key)) return 0;
      return std::clamp<long long>(platform::text::integerValue(platform::text::valueText(item[key])),
                                   INT_MIN, INT_MAX);
    };
    input.arrayForX.push_back(std::to_string(i + 1));
    input.arrayForY.push_back(value("DayQuestionCount"));
    input.arrayForP.push_back(value("PRanking"));
    largest = std::max(largest, input.arrayForY.back());
  }
  input.maxForY = roundedMaximum(largest);
  return input;
}

}  // namespace zorbe
