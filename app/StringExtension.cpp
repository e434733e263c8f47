/*
 * Measures wrapped text by passing the string, font and limits unchanged to platform::TextMetrics.
 */
#include "app/StringExtension.h"

#include "platform/ui/TextMetrics.h"

namespace zorbe {

platform::Size sizeWithFont(std::string_view text, const platform::Font& font, platform::Size maxSize) {
  return platform::TextMetrics::measure(text, font, maxSize);
}

}  // namespace zorbe
