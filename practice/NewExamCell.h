#pragma once

#include <memory>
#include <string>

#include "content/OutLineInfo.h"
#include "platform/ui/TableView.h"

namespace zorbe {

// One outline of the new-practice list: "name(N题)", the count in light grey, and the pupil's rank on
// the outline as a bar on the right (none for a rank of "0").
class NewExamCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "newExamCell";
  NewExamCell();
  std::string typeName() const override { return "NewExamCell"; }

  // A reused row of the table, or a new one.
  static std::shared_ptr<NewExamCell> cellWithTableView(platform::TableView& table);
  void setOutLineInfo(std::shared_ptr<OutLineInfo> outline);

  std::shared_ptr<OutLineInfo> outLineInfo;
  std::weak_ptr<platform::Label> titleView;
  std::weak_ptr<platform::View> prBgView, separateLine;
  // The rank bar's fill (inside prBgView).
  std::weak_ptr<platform::View> prFillView;
};

}  // namespace zorbe
