#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace zorbe::platform {

// The one font-metric model of the project: deterministic, the same for every font name, so frames
// that depend on text are exact in tests. The rule (documented in TextMetrics.cpp):
//   - a wide character (East Asian Wide or Fullwidth, and emoji) advances 1.0 × size;
//   - every other character advances 0.5 × size; a line break advances nothing;
//   - the line height is ceil(1.2 × size);
//   - wrapping breaks after a space or between two wide characters, and inside a word only when the
//     word alone is wider than the line; "\n" always breaks.
// Sizes are rounded up to whole points, as the platform's bounding-rect measuring returns them.
class TextMetrics {
 public:
  static double advance(char32_t character, const Font& font);
  static double lineHeight(const Font& font);
  static double width(std::string_view text, const Font& font);  // one line, no wrapping
  // The lines of `text` wrapped within maxWidth (<= 0: no limit).
  static std::vector<std::string> wrap(std::string_view text, const Font& font, double maxWidth);
  // The bounding size of the wrapped text, at most maxSize.height tall (whole lines only; a
  // non-positive height is no limit).
  static Size measure(std::string_view text, const Font& font, Size maxSize);

  // The most of a message that a dialog or an overlay lays out, in UTF-16 units. Their texts are
  // cut to it (text::shortenedTo) before layout: a reply of megabytes would otherwise hold the main
  // thread for seconds while it is wrapped.
  static constexpr std::size_t kShownMessageLimit = 1000;
};

}  // namespace zorbe::platform
