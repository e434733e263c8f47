/*
 * Turns two JSON replies into one record per subject. getPrValueModelArrayWithResponseString
 * creates the records with their six monthly ranks, and FillThePointsPrArrayWithResponseString
 * then adds the outline lists to those same records, so it has to run second. The two replies are
 * joined by subject name, not by id.
 */
#include "reports/PrValueModel.h"

#include <algorithm>

#include "app/ServiceRequest.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::text::integerValue;

namespace {

std::string textAt(const ordered_json& item, const char* key) {
  if (!item.is_object() || !item.contains(key) || item[key].is_null()) return {};
  return platform::text::valueText(item[key]);
}

// A missing key and a value that is not an array both give an empty list.
std::vector<ordered_json> listAt(const ordered_json& item, const char* key) {
  if (!item.contains(key) || !item[key].is_array()) return {};
  return {item[key].begin(), item[key].end()};
}

}  // namespace

PrValueModel PrValueModel::initPrValueModelWithDict(const ordered_json& subject,
                                                    const std::string& startMonth) {
  PrValueModel model;
  model.subjectName = textAt(subject, "SubjectName");
  model.subjectID = textAt(subject, "SubjectID");
  model.startMonth = startMonth;
  const long long start = integerValue(startMonth);
  for (int k = 0; k < 6; ++k) {
    long long m = start + k;
    // Carries the months over the year's end: a start of 10 gives 10, 11, 12, 1, 2, 3.
    if (m > 12) m -= 12;
    // Stays in place when the reply has nothing for the month, so PrArray gets six entries
    // whatever the reply holds. It has no "Year", which tells it from a month taken from the
    // reply.
    ordered_json entry{{"Month", std::to_string(m)}, {"Pr", "0"}};
    if (subject.is_object() && subject.contains("PrInfo") && subject["PrInfo"].is_array()) {
      for (const auto& info : subject["PrInfo"]) {
        platform::log::debug("学科月份 {}", info.dump());
        // Months are compared as numbers, so the spelling need not be the same. The loop goes on
        // after a match, so the last entry for a month wins.
        if (integerValue(textAt(info, "Month")) != m) continue;
        entry = {
            {"Month", textAt(info, "Month")}, {"Pr", textAt(info, "Pr")}, {"Year", textAt(info, "Year")}};
      }
    }
    model.PrArray.push_back(std::move(entry));
  }
  return model;
}

std::vector<PrValueModel> PrValueModel::getPrValueModelArrayWithResponseString(
    const std::optional<std::string>& text, const std::string& startMonth, const std::string&) {
  std::vector<PrValueModel> models;
  if (!text || text->empty()) return models;
  const auto json = ServiceRequest::parseReply(*text);
  if (!json.is_array()) return models;
  for (const auto& subject : json) models.push_back(initPrValueModelWithDict(subject, startMonth));
  // Ids are compared as text, so "10" comes before "2"; subjects with equal ids keep the reply's
  // order.
  std::stable_sort(models.begin(), models.end(),
                   [](const PrValueModel& a, const PrValueModel& b) { return a.subjectID < b.subjectID; });
  return models;
}

void PrValueModel::FillThePointsPrArrayWithResponseString(const std::optional<std::string>& text,
                                                          std::vector<PrValueModel>& models) {
  if (!text || text->empty()) return;
  const auto json = ServiceRequest::parseReply(*text);
  if (!json.is_array()) return;
  for (auto& model : models) {
    for (const auto& subject : json) {
      if (!subject.is_object() || textAt(subject, "SubjectName") != model.subjectName) continue;
      // Both lists are set on a match, even to empty ones; they stay unset only for a subject the
      // reply does not name.
      model.goodOutlinesPrarray = listAt(subject, "GoodOutlines");
      model.badOutlinesPrarray = listAt(subject, "BadOutlines");
    }
  }
}

}  // namespace zorbe
