/*
 * Builds a fixed placeholder in its constructor, with the picture centred 40 points above
 * mid-height and the caption 40 below.
 */
#include "app/noDataView.h"

#include "app/ApplicationFont.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zorbe {

noDataView::noDataView(platform::Rect frame) : View(frame) {
  // Taken from the screen, not from frame, so the centring assumes a view that spans the screen.
  double middle = platform::Screen::mainScreen().bounds().width() / 2;
  auto picture = std::make_shared<platform::ImageView>(platform::Picture::named("empty.png"));
  picture->setCenter({middle, frame.height() / 2 - 40});
  addSubview(picture);

  auto label = std::make_shared<platform::Label>();
  label->text = "暂无数据";
  label->font = applicationFont(16);
  label->textColor = platform::Color::rgb255(153, 153, 153);
  // Sized before it is centred.
  label->sizeToFit();
  label->setCenter({middle, frame.height() / 2 + 40});
  addSubview(label);

  setBackgroundColor(platform::Color::rgb255(238, 238, 238));
}

}  // namespace zorbe
