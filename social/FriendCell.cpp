/*
 * Lays out a row once, in fixed frames, and refills it for each user shown. A row comes from
 * cellWithTableView, recycled or new, and setDatalist must follow before display, since a recycled
 * row still carries the last user's name.
 */
#include "social/FriendCell.h"

#include "app/ApplicationFont.h"
#include "app/PictureAddress.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageDownloadCache.h"

namespace zorbe {

using namespace platform;

FriendCell::FriendCell() : TableViewCell(TableViewCellStyle::Default, kReuseIdentifier) {
  const double width = Screen::mainScreen().bounds().width();
  iconImageView = std::make_shared<ImageView>(Rect{15, 5, 40, 40});
  iconImageView->layer.cornerRadius = 3;
  iconImageView->layer.masksToBounds = true;
  // The label starts 10 past the picture's right edge (15 + 40 = 55) and ends 5 short of the
  // screen: 320 wide gives 65 to 315.
  nameLabe = std::make_shared<Label>(Rect{65, 0, width - 70, 49});
  nameLabe->textColor = Color{0.325, 0.325, 0.325, 1};
  nameLabe->font = applicationFont(16);
  seperateLine = std::make_shared<View>(Rect{15, 49, width - 15, 0.5});
  seperateLine->setBackgroundColor(Color{0.937, 0.937, 0.937, 1});
  contentView()->addSubview(iconImageView);
  contentView()->addSubview(nameLabe);
  contentView()->addSubview(seperateLine);
}

std::shared_ptr<FriendCell> FriendCell::cellWithTableView(TableView& table) {
  // With nothing to dequeue the cast gives null too, so both cases reach the new row below.
  if (auto cell =
          std::dynamic_pointer_cast<FriendCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
    return cell;
  return std::make_shared<FriendCell>();
}

void FriendCell::setDatalist(const DataList& user) {
  nameLabe->text = user.realName;
  ImageDownloadCache::shared().setImage(iconImageView, pictureAddress(user.picture).value_or(""),
                                        Picture::named("user"));
}

}  // namespace zorbe
