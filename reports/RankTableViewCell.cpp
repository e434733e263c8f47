/*
 * Lays out a ranking row once in the constructor and refills it through setRank for each place it
 * shows. cellWithTableView hands out a recycled row when the table has one and builds a new one
 * otherwise, so a row may still carry another entry's picture, badge and colours. setRank
 * therefore clears the icon area before it chooses between picture and badge, and sets the count's
 * colour in both branches.
 */
#include "reports/RankTableViewCell.h"

#include <fmt/format.h>

#include "app/ApplicationFont.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

RankTableViewCell::RankTableViewCell() : TableViewCell(platform::TableViewCellStyle::Default, "rankCell") {
  selectionStyle = platform::TableViewCellSelectionStyle::None;
  const double width = platform::Screen::mainScreen().bounds().width();
  iconView = std::make_shared<platform::ImageView>(Rect{0, 0, 55, 55});
  iconView->contentMode = platform::ContentMode::Center;
  contentView()->addSubview(iconView);
  nameLabel = std::make_shared<platform::Label>(Rect{55, 5, 120, 25});
  nameLabel->font = applicationFont(18);
  contentView()->addSubview(nameLabel);
  areaLabel = std::make_shared<platform::Label>(Rect{55, 30, 120, 20});
  areaLabel->font = applicationFont(15);
  areaLabel->textColor = Color::rgb255(170, 170, 170);
  contentView()->addSubview(areaLabel);
  // Measured from the right edge: 105 wide from width - 120, which leaves a 15-point margin.
  rankLabel = std::make_shared<platform::Label>(Rect{width - 120, 0, 105, 55});
  rankLabel->font = applicationFont(18);
  rankLabel->textAlignment = platform::TextAlignment::Right;
  contentView()->addSubview(rankLabel);
}

// The identifier asked for must equal the one the constructor passes to the base class, or no row
// would be reused. The cast gives null for an empty queue or another cell type, and both lead to a
// new row.
std::shared_ptr<RankTableViewCell> RankTableViewCell::cellWithTableView(platform::TableView& table) {
  if (auto cell =
          std::dynamic_pointer_cast<RankTableViewCell>(table.dequeueReusableCellWithIdentifier("rankCell")))
    return cell;
  return std::make_shared<RankTableViewCell>();
}

void RankTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Drawn a point lower and a point shorter than given: a gap between rows.
  auto frame = contentView()->frame();
  // The test on y keeps a repeated layout pass from shrinking the height again while the frame is
  // still shifted.
  if (frame.y() < 1) contentView()->setFrame({frame.x(), 1, frame.width(), frame.height() - 1});
}

void RankTableViewCell::setRank(const Rank& value) {
  rank = value;
  // Iterates over a copy, since removing a view changes the list being walked.
  for (const auto& sub : std::vector(iconView->subviews())) sub->removeFromSuperview();
  iconView->setImage({});
  if (rank.rank >= 1 && rank.rank <= 3) {
    iconView->setImage(platform::Picture::named(fmt::format("ztl_rank_{}", rank.rank)));
    rankLabel->textColor = Color::rgb255(255, 0, 0);
  } else {
    // 17.5 centres the 20-point badge in the 55-point icon area: (55 - 20) / 2. A place of zero or
    // below comes here too.
    auto badge = std::make_shared<platform::Label>(Rect{17.5, 17.5, 20, 20});
    badge->setBackgroundColor(Color::rgb255(85, 85, 85));
    badge->layer.cornerRadius = 2;
    badge->text = std::to_string(rank.rank);
    badge->textColor = Color::white();
    badge->font = applicationFont(16);
    badge->textAlignment = platform::TextAlignment::Center;
    badge->setIdentifier("rankBadge");
    iconView->addSubview(badge);
    rankLabel->textColor = Color::rgb255(85, 85, 85);
  }
  nameLabel->text = rank.userName;
  areaLabel->text = rank.area;
  rankLabel->text = rank.totalCount;
}

}  // namespace zorbe
