#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace zorbe::platform {
class Label;
}

namespace zorbe {

// A horizontal strip of outline bars: "(count)\nname" under each.
class PointPrScrollView : public platform::ScrollView {
 public:
  using ScrollView::ScrollView;
  std::string typeName() const override { return "PointPrScrollView"; }
  void setValueWithArray(const std::vector<nlohmann::ordered_json>& outlines, const std::string& subjectID);
};

// A row of outlines of a subject page: a title over a strip of bars.
class GoodPointCell : public platform::TableViewCell {
 public:
  GoodPointCell(const std::string& reuseIdentifier, const std::string& title);
  std::string typeName() const override { return "GoodPointCell"; }
  void setPointPrViewWithArray(const std::vector<nlohmann::ordered_json>& outlines,
                               const std::string& subjectID);

  std::shared_ptr<PointPrScrollView> prScrollView;
  std::shared_ptr<platform::Label> titleLabel;
};

}  // namespace zorbe
