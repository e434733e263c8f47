/*
 * Supplies table rows with a tick picture and a text, reusing queued rows where possible. The
 * picture is chosen only during layout, so a caller that changes choose on a visible row needs
 * another layout pass.
 */
#include "answering/CorrectViewCell.h"

namespace zorbe {

std::shared_ptr<CorrectViewCell> CorrectViewCell::cellWithTableView(platform::TableView& tableView) {
  auto cell = std::dynamic_pointer_cast<CorrectViewCell>(
      tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
  // The cast yields null for an empty queue and for a cell of another type; both get a new row.
  if (!cell) cell = std::make_shared<CorrectViewCell>();
  // A reused row still carries its previous tick.
  cell->choose = false;
  return cell;
}

CorrectViewCell::CorrectViewCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
  leftImageView = std::make_shared<platform::ImageView>();
  contentView()->addSubview(leftImageView);
  titleLable = std::make_shared<platform::Label>();
  titleLable->textColor = platform::Color::black();
  titleLable->font = platform::Font::system(18);
  titleLable->setBackgroundColor(platform::Color::clear());
  contentView()->addSubview(titleLable);
}

void CorrectViewCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  leftImageView->setFrame({10, 13, 19, 19});
  leftImageView->setImage(platform::Picture::named(choose ? "checkbox_s" : "checkbox_n"));
  titleLable->setFrame({39, 0, 250, 42});
}

}  // namespace zorbe
