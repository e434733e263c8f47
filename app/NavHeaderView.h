#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zorbe {

// The 64-point header bar that screens show in place of the platform's navigation bar: the
// background picture, the title, a left button (as a rule the back button) and a right button.
// From system version 7 the content sits 20 points lower; the bar stays 64 high.
class NavHeaderView : public platform::View {
 public:
  NavHeaderView();                               // init: builds the header
  explicit NavHeaderView(platform::Rect frame);  // initWithFrame: adds nothing of its own
  std::string typeName() const override { return "NavHeaderView"; }

  std::shared_ptr<platform::Label> titleLabel;
  std::shared_ptr<platform::Button> leftButton;
  std::shared_ptr<platform::Button> rightButon;
  std::shared_ptr<platform::ImageView> backIV;
};

}  // namespace zorbe
