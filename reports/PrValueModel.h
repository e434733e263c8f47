#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zorbe {

// One subject of the subject report: its rank in each of the six months (oldest first; "Month",
// "Pr" and, for a month with a rank, "Year", all as text) and its better and weaker outlines.
struct PrValueModel {
  std::string subjectName, subjectID, startMonth;
  std::vector<nlohmann::ordered_json> PrArray;
  std::optional<std::vector<nlohmann::ordered_json>> goodOutlinesPrarray, badOutlinesPrarray;

  // The records of a subject-rank reply, by subject id as text; none unless it is a JSON array.
  static std::vector<PrValueModel> getPrValueModelArrayWithResponseString(
      const std::optional<std::string>& text, const std::string& startMonth, const std::string& endMonth);
  static PrValueModel initPrValueModelWithDict(const nlohmann::ordered_json& subject,
                                               const std::string& startMonth);
  // Puts an outline reply's lists into the records of the same subject name; anything but a JSON
  // array changes nothing.
  static void FillThePointsPrArrayWithResponseString(const std::optional<std::string>& text,
                                                     std::vector<PrValueModel>& models);
};

}  // namespace zorbe
