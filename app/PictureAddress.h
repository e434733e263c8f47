#pragma once

#include <optional>
#include <string>

namespace zorbe {

// The address a user's picture text is loaded from: a text that begins with "http" unchanged, one
// that begins with "/upload" behind the picture host (AppSettings::pictureHost); any other text
// names no picture to download (the screen shows its bundle placeholder).
std::optional<std::string> pictureAddress(const std::string& picture);

}  // namespace zorbe
