/*
 * Sorts the subjects of a rank reply into months, and makes the month records they go into.
 * sixMonthsTo gives six records with only the month set. The fill function then walks the whole
 * reply once per record, picks the ranks of that month and splits them into the better and the
 * weaker list.
 */
#include "reports/MonthPointsModel.h"

#include <algorithm>

#include "app/DateHelpers.h"
#include "app/ServiceRequest.h"
#include "platform/text/Text.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::text::integerValue;
using platform::text::valueText;

namespace {

std::string textAt(const ordered_json& item, const char* key) {
  if (!item.is_object() || !item.contains(key) || item[key].is_null()) return {};
  return valueText(item[key]);
}

// Numbers by value, texts by text, numbers before texts.
bool idBefore(const ordered_json& a, const ordered_json& b) {
  // A missing SubjectID becomes null here, which is not a number, so such a subject sorts after
  // the numbered ones.
  const auto ida = a.is_object() && a.contains("SubjectID") ? a["SubjectID"] : ordered_json();
  const auto idb = b.is_object() && b.contains("SubjectID") ? b["SubjectID"] : ordered_json();
  if (ida.is_number() && idb.is_number()) return ida.get<double>() < idb.get<double>();
  if (ida.is_number() != idb.is_number()) return ida.is_number();
  return valueText(ida) < valueText(idb);
}

}  // namespace

void MonthPointsModel::FillTheMonthPointsModelArrayWithResponseString(const std::optional<std::string>& text,
                                                                      std::vector<MonthPointsModel>& models) {
  if (!text || text->empty()) return;
  auto subjects = ServiceRequest::parseReply(*text);
  if (!subjects.is_array()) return;
  std::vector<ordered_json> sorted(subjects.begin(), subjects.end());
  // Stable, so subjects with equal ids keep the order of the reply.
  std::stable_sort(sorted.begin(), sorted.end(), idBefore);
  for (auto& model : models) {
    // Both lists are made afresh even if no subject matches: this drops an earlier fill, and an
    // empty list tells the pages "loaded, nothing there" where an absent one means "not loaded".
    model.goodSubjectPrarray.emplace();
    model.badSubjectPrarray.emplace();
    const long long month = integerValue(model.month);
    for (const auto& subject : sorted) {
      if (!subject.is_object() || !subject.contains("PrInfo") || !subject["PrInfo"].is_array()) continue;
      for (const auto& info : subject["PrInfo"]) {
        // Compared as numbers, so the record's "07" matches a reply's 7 or "7".
        if (integerValue(textAt(info, "Month")) != month) continue;
        const std::string pr = textAt(info, "Pr");
        // A rank of exactly 50 goes to the better list, 49 to the weaker one.
        ordered_json entry{
            {"SubjectID", subject.contains("SubjectID") ? subject["SubjectID"] : ordered_json("")},
            {"SubjectName", subject.contains("SubjectName") ? subject["SubjectName"] : ordered_json("")},
            {"Pr", pr}};
        (integerValue(pr) >= 50 ? *model.goodSubjectPrarray : *model.badSubjectPrarray)
            .push_back(std::move(entry));
      }
    }
  }
}

std::vector<MonthPointsModel> MonthPointsModel::sixMonthsTo(platform::time::Date now) {
  std::vector<MonthPointsModel> months;
  const auto first = monthStartDate(now);
  // Counting from the first of the month avoids days that a shorter month lacks. In March the
  // offsets -5 to 0 give "10", "11", "12", "01", "02", "03".
  for (int offset = -5; offset <= 0; ++offset) {
    MonthPointsModel model;
    model.month = dateStringWithFormat(dateByAddingMonths(first, offset), "MM");
    months.push_back(std::move(model));
  }
  return months;
}

}  // namespace zorbe
