#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorbe {

// The input of the daily trend chart, built from the trend file: for days n = 1 ... N the day's
// label ("n"), question count and rank ("PRanking"), and the y-axis maximum.
struct TrendInput {
  std::vector<std::string> arrayForX;  // "1", "2", ...
  std::vector<long long> arrayForY;    // the day's "DayQuestionCount" (0 when missing)
  std::vector<long long> arrayForP;    // the day's "PRanking" (0 when missing)
  int maxForY = 10;

  // From the file's text (a JSON array; anything else is no days).
  static TrendInput fromText(const std::optional<std::string>& text);
  // The y maximum for the largest day count.
  static int roundedMaximum(long long largest);
};

}  // namespace zorbe
