/*
 * Shows a picture with a message beside it. Both setters store their value and run relayout, which
 * fills the two subviews and places them from the screen's width, not the banner's own frame.
 */
#include "practice/MessageHeaderView.h"

#include "app/ApplicationFont.h"
#include "platform/ui/Application.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using platform::Rect;

MessageHeaderView::MessageHeaderView(Rect frame) : View(frame) {
  iconView = std::make_shared<platform::ImageView>();
  addSubview(iconView);
  msgLabel = std::make_shared<platform::Label>();
  msgLabel->font = applicationFont(15);
  msgLabel->setBackgroundColor(platform::Color::clear());
  addSubview(msgLabel);
}

void MessageHeaderView::setMsgContent(const std::string& text) {
  msgContent_ = text;
  relayout();
}

void MessageHeaderView::setMsgImage(const std::string& name) {
  msgImage_ = name;
  relayout();
}

void MessageHeaderView::relayout() {
  const double screenWidth = platform::Screen::mainScreen().bounds().width();
  iconView->setImage(msgImage_.empty() ? platform::Picture() : platform::Picture::named(msgImage_));
  msgLabel->text = msgContent_;
  msgLabel->numberOfLines = 2;
  iconView->setFrame({10, 5, 40, 40});
  Rect icon = iconView->frame();
  // The icon ends at x 50, so the label starts at 60; on a screen 320 wide it is 250 wide and ends
  // at 310. Its y of 10 is temporary, as the next line centres it on the icon at y 25.
  msgLabel->setFrame({icon.maxX() + 10, 10, screenWidth - 70, 60});
  msgLabel->setCenter({msgLabel->center().x, iconView->center().y});
}

}  // namespace zorbe
