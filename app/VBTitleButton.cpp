/*
 * Sets up a borderless row: white right-aligned text beside a centred picture. The two rect
 * overrides split the content between them.
 */
#include "app/VBTitleButton.h"

#include "app/ApplicationFont.h"

namespace zorbe {

using platform::Rect;

VBTitleButton::VBTitleButton() : VBTitleButton(Rect{}) {}

VBTitleButton::VBTitleButton(Rect frame) : Button(frame, platform::ButtonType::Custom) {
  adjustsImageWhenHighlighted = false;
  titleLabel()->font = applicationFont(20);
  imageView()->contentMode = platform::ContentMode::Center;
  titleLabel()->textAlignment = platform::TextAlignment::Right;
  setTitleColor(platform::Color::white());
}

std::shared_ptr<VBTitleButton> VBTitleButton::titleButton() { return std::make_shared<VBTitleButton>(); }

// The 20 must match titleRectForContentRect, or the halves overlap or part: at width 100 the title
// gets 0–80, the picture 80–100.
Rect VBTitleButton::imageRectForContentRect(Rect content) const {
  return {content.width() - 20, 0, 20, content.height()};
}

Rect VBTitleButton::titleRectForContentRect(Rect content) const {
  return {0, 0, content.width() - 20, content.height()};
}

}  // namespace zorbe
