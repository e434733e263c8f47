#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"

namespace zorbe::platform {
class Label;
}

namespace zorbe {

// The name of the notification a month's bar posts when tapped (its object: the bar; "bar" in its
// user info: the bar as a std::weak_ptr<PRView>).
inline constexpr const char* kMonthBarNotification =
    "getReportPointsPrFromServerWithBeginTimeAndEndTimeAndSubjectIDNotification";

// One month's bar of the subject chart: the filled part up to the rank and the value over it.
class PRView : public platform::View {
 public:
  PRView();
  std::string typeName() const override { return "PRView"; }
  void setprValue(const std::optional<std::string>& value);
  // A tap posts the month-bar notification with this bar as its object.
  void addGesWithSelected();

  std::shared_ptr<platform::View> prView;
  std::shared_ptr<platform::Label> valueLabel;
  std::optional<std::string> year;
  std::string month;

  std::string displayText() const override;

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;
};

// The six-month chart row of a subject page: the scale "牛值" 100 to 0, the grid and six bars.
class ReportSubjectInfoCell : public platform::TableViewCell {
 public:
  explicit ReportSubjectInfoCell(const std::string& reuseIdentifier);
  std::string typeName() const override { return "ReportSubjectInfoCell"; }
  void setPrViewValueWithArrayPr(const std::vector<nlohmann::ordered_json>& months);
  // The row's height.
  static double rowHeight();

  std::vector<std::shared_ptr<PRView>> bars;
  std::vector<std::shared_ptr<platform::Label>> monthLabels;
};

}  // namespace zorbe
