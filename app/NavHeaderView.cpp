/*
 * Builds the header bar once in the default constructor: the frame is set first because the
 * background picture takes its size from bounds(), and the title and buttons are added after it so
 * that they lie on top.
 */
#include "app/NavHeaderView.h"

#include "app/ApplicationFont.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"

namespace zorbe {

using platform::Rect;

// Leaves titleLabel, leftButton, rightButon and backIV null.
NavHeaderView::NavHeaderView(Rect frame) : View(frame) {}

NavHeaderView::NavHeaderView() {
  double width = platform::Screen::mainScreen().bounds().width();
  setBackgroundColor(platform::Color::clear());
  setFrame({0, 0, width, 64});

  backIV = std::make_shared<platform::ImageView>(bounds());
  backIV->setImage(platform::Picture::named("nav"));
  addSubview(backIV);

  // Version "6.1" gives 0 and "7.0" gives 20; the 44-high buttons then end at 64, the bar's lower
  // edge.
  double top = platform::text::doubleValue(platform::Device::currentDevice().systemVersion) >= 7 ? 20 : 0;

  titleLabel = std::make_shared<platform::Label>(Rect{0, top, width, 40});
  titleLabel->text = "e卓禾";
  titleLabel->setBackgroundColor(platform::Color::clear());
  titleLabel->textColor = platform::Color::white();
  titleLabel->textAlignment = platform::TextAlignment::Center;
  titleLabel->font = applicationFont(24);
  addSubview(titleLabel);

  leftButton = std::make_shared<platform::Button>(Rect{0, top, 48, 44});
  addSubview(leftButton);
  rightButon = std::make_shared<platform::Button>(Rect{width - 48, top, 48, 44});
  addSubview(rightButon);
}

}  // namespace zorbe
