#pragma once

#include <cstdint>
#include <string>

namespace zorbe::platform {

// An RGBA colour with components in 0..1, as the phone platform keeps them.
struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;

  static Color rgb255(double r, double g, double b, double a = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
  }
  static Color white() { return {1, 1, 1, 1}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }

  // Components on the 0..255 scale, rounded.
  int red255() const { return static_cast<int>(red * 255.0 + 0.5); }
  int green255() const { return static_cast<int>(green * 255.0 + 0.5); }
  int blue255() const { return static_cast<int>(blue * 255.0 + 0.5); }
  std::string describe() const;  // "#RRGGBBAA"
  bool operator==(const Color&) const = default;
};

}  // namespace zorbe::platform
