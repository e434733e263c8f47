#pragma once

#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace zorbe {

// The bounding size of `text` drawn in `font` on lines that wrap within maxSize.width, at most
// maxSize.height tall, by the platform's text metrics.
platform::Size sizeWithFont(std::string_view text, const platform::Font& font, platform::Size maxSize);

}  // namespace zorbe
