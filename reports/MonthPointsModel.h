#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/Time.h"

namespace zorbe {

// One subject of a month: "SubjectID", "SubjectName" (as the reply gave them), "Pr" (as text).
using SubjectPrEntry = nlohmann::ordered_json;

// One month of the report tab's pager: its better (rank 50 or more) and weaker subjects.
struct MonthPointsModel {
  std::string month;                                                                 // "01" ... "12"
  std::optional<std::vector<SubjectPrEntry>> goodSubjectPrarray, badSubjectPrarray;  // none until filled

  // Fills the records from a subject-rank reply (a JSON array; anything else changes nothing),
  // subjects in SubjectID order.
  static void FillTheMonthPointsModelArrayWithResponseString(const std::optional<std::string>& text,
                                                             std::vector<MonthPointsModel>& models);
  // The six months that end with the month of `now`, oldest first, not filled.
  static std::vector<MonthPointsModel> sixMonthsTo(platform::time::Date now);
};

}  // namespace zorbe
