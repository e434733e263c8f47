/*
 * A font as a plain value compared member by member, with helpers that pair the name with the bold
 * flag.
 */
#pragma once

#include <string>

namespace zorbe::platform {

struct Font {
  std::string name = "Helvetica";
  double size = 17;
  bool bold = false;
  bool operator==(const Font&) const = default;
  static Font system(double size) { return {"Helvetica", size, false}; }
  static Font boldSystem(double size) { return {"Helvetica-Bold", size, true}; }
};

}  // namespace zorbe::platform
