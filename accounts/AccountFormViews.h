#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace zorbe {

class NavHeaderView;

// The pieces that the registration and password forms are built of.
class AccountFormViews {
 public:
  struct FieldStyle {
    std::string identifier;  // the field's id on the screen ("#phoneField")
    std::string placeholder;
    platform::Font font = platform::Font{"Arial", 14, false};
    bool secure = false;
    platform::KeyboardType keyboard = platform::KeyboardType::Default;
  };
  // A band at `frame` (thin border, or plain white when `white`), its icon and its text field.
  static std::shared_ptr<platform::TextField> addBand(platform::View& parent, platform::Rect frame,
                                                      const std::string& icon, const FieldStyle& field,
                                                      bool white = false);
  // A button with a background picture, black (or white) title and an action.
  static std::shared_ptr<platform::Button> addButton(platform::View& parent, platform::Rect frame,
                                                     const std::string& title, const std::string& background,
                                                     const std::string& pressedBackground,
                                                     platform::Font font, platform::Color titleColor,
                                                     std::function<void()> action);
  // The header bar with its title and the back button ("back_n") running `back`.
  static std::shared_ptr<NavHeaderView> addHeader(platform::View& parent, const std::string& title,
                                                  std::function<void()> back);
};

}  // namespace zorbe
