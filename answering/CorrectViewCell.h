#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace zorbe {

// One reason of the error-report form: its check picture and its text; `choose` is whether it is
// ticked, and the picture follows it whenever the row is laid out.
class CorrectViewCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "correct";
  // A row from the table's reuse queue, or a new one; either way not ticked.
  static std::shared_ptr<CorrectViewCell> cellWithTableView(platform::TableView& tableView);

  CorrectViewCell();
  std::string typeName() const override { return "CorrectViewCell"; }

  bool isChosen() const { return choose; }

  std::shared_ptr<platform::Label> titleLable;
  std::shared_ptr<platform::ImageView> leftImageView;
  bool choose = false;

 protected:
  void layoutSubviews() override;
};

}  // namespace zorbe
