#pragma once

#include <memory>

#include "platform/ui/Button.h"

namespace zorbe {

// A tappable title: the caption on the left, right-aligned, and a 20-point picture on the right.
class VBTitleButton : public platform::Button {
 public:
  VBTitleButton();
  explicit VBTitleButton(platform::Rect frame);  // initWithFrame:
  static std::shared_ptr<VBTitleButton> titleButton();
  std::string typeName() const override { return "VBTitleButton"; }

  platform::Rect imageRectForContentRect(platform::Rect content) const override;
  platform::Rect titleRectForContentRect(platform::Rect content) const override;
};

}  // namespace zorbe
