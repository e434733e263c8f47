#pragma once

#include "platform/ui/TableView.h"
#include "reports/Rank.h"

namespace zorbe::platform {
class ImageView;
class Label;
}  // namespace zorbe::platform

namespace zorbe {

// One row of a ranking: the place (a picture for the first three, a badge after), the name, the
// area and the question count.
class RankTableViewCell : public platform::TableViewCell {
 public:
  RankTableViewCell();
  std::string typeName() const override { return "RankTableViewCell"; }
  static std::shared_ptr<RankTableViewCell> cellWithTableView(platform::TableView& table);

  void setRank(const Rank& rank);
  void layoutSubviews() override;

  Rank rank;
  std::shared_ptr<platform::ImageView> iconView;
  std::shared_ptr<platform::Label> nameLabel, areaLabel, rankLabel;
};

}  // namespace zorbe
