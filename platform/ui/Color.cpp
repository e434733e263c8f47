#include "platform/ui/Color.h"

#include <algorithm>
#include <cstdio>

namespace zorbe::platform {

std::string Color::describe() const {
  // Out-of-range components (and NaN) are shown clamped to 0..255.
  auto byte = [](double component) {
    if (!(component > 0)) return 0;
    return static_cast<int>(std::min(component, 1.0) * 255.0 + 0.5);
  };
  char text[10];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
  return text;
}

}  // namespace zorbe::platform
