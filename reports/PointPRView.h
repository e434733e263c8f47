#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace zorbe::platform {
class Label;
class ViewController;
}  // namespace zorbe::platform

namespace zorbe {

// One percentile bar: a 0-100 scale (gold upper half, red lower half) with a marker at the rank, the
// value on the marker's left end and a title under the bar.
class PointPRView : public platform::View {
 public:
  PointPRView(platform::Rect frame, double prValue, const std::string& title);
  std::string typeName() const override { return "PointPRView"; }

  void setPrValue(const std::string& title, double prValue);
  // Makes a tap open the subject report of `subjectID` (a positive integer) on the report tab's stack.
  void addGesToReportMonthWithSubjectID(const std::string& subjectID);

  std::shared_ptr<platform::View> prValueView, prValueViewC;
  std::shared_ptr<platform::Label> prValueLabel, prTitleLabel;
  std::string currentSid;
  double prValue = 0;

  std::string displayText() const override;

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;
};

}  // namespace zorbe
