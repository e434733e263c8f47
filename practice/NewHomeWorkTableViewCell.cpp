/*
 * Builds a table row in code: fromLayout places six views in a 320 by 60 cell, points the cell's
 * outlets at them and then runs awakeFromNib, which makes the selected background. A cell made by
 * the constructor alone has empty outlets and lacks that background, so code that fills a row must
 * check each outlet.
 */
#include "practice/NewHomeWorkTableViewCell.h"

namespace zorbe {

using namespace platform;

NewHomeWorkTableViewCell::NewHomeWorkTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<NewHomeWorkTableViewCell> NewHomeWorkTableViewCell::fromLayout(
    const std::string& reuseIdentifier) {
  auto cell = std::make_shared<NewHomeWorkTableViewCell>(reuseIdentifier);
  cell->setFrame({0, 0, 320, 60});
  auto content = cell->contentView();
  // The layout's views; the view tree owns them, the cell's outlets point at them.
  auto icon = std::make_shared<ImageView>(Rect{20, 10, 40, 40});
  icon->setImage(Picture::named(kDefaultIcon));
  auto title = std::make_shared<Label>(Rect{75, 8, 170, 24});
  title->font = Font::system(17);
  title->textColor = Color::rgb255(51, 51, 51);
  auto subtitle = std::make_shared<Label>(Rect{75, 32, 170, 20});
  subtitle->font = Font::system(13);
  subtitle->textColor = Color::rgb255(153, 153, 153);
  auto state = std::make_shared<ImageView>(Rect{250, 22, 16, 16});
  auto time = std::make_shared<Label>(Rect{220, 15, 70, 30});
  time->font = Font::system(15);
  time->textAlignment = TextAlignment::Right;
  auto trailing = std::make_shared<ImageView>(Rect{296, 23, 8, 14});
  // The outlets are weak, so each view has to be added here; one left out would be destroyed when
  // this function returns.
  for (const std::shared_ptr<View>& view :
       std::initializer_list<std::shared_ptr<View>>{icon, title, subtitle, state, time, trailing})
    content->addSubview(view);
  cell->subectIV = icon;
  cell->tittleLabel = title;
  cell->SubTittleLabel = subtitle;
  cell->StateIv = state;
  cell->timeLabel = time;
  cell->outimage = trailing;
  // Comes after setFrame because the selected background takes its size from bounds(), 320 by 60
  // here.
  cell->awakeFromNib();
  return cell;
}

void NewHomeWorkTableViewCell::awakeFromNib() {
  auto selected = std::make_shared<View>(bounds());
  selected->setBackgroundColor(selectedBackgroundColor());
  setSelectedBackgroundView(selected);
}

}  // namespace zorbe
