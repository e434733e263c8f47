/*
 * Measures, wraps and describes a label's text, leaving glyph sizes to TextMetrics. Attributed
 * runs and the plain `text` are stored side by side: setting runs rewrites `text`, while a later
 * change of `text` leaves the runs behind, so textSize compares the two before it uses them. The
 * other methods work from `text` and the label's own font alone.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ui/TextMetrics.h"

namespace zorbe::platform {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setAttributedRuns(std::vector<TextRun> runs) {
  runs_ = std::move(runs);
  text.clear();
  for (const auto& run : runs_) text += run.text;
}

Size Label::textSize(Size maxSize) const {
  if (text.empty()) return {0, 0};
  // Runs measure in their own fonts (one line: the sum of their widths, as high as the highest);
  // wrapped, the text is measured in the largest of their fonts. Runs that no longer make up the
  // text (it was set since) are not used.
  Font measuredFont = font;
  if (!runs_.empty()) {
    std::string joined;
    for (const auto& run : runs_) joined += run.text;
    if (joined == text) {
      measuredFont = runs_.front().font;
      double width = 0, height = 0;
      for (const auto& run : runs_) {
        width += TextMetrics::width(run.text, run.font);
        height = std::max(height, TextMetrics::lineHeight(run.font));
        if (run.font.size > measuredFont.size) measuredFont = run.font;
      }
      // The sum of the widths is the answer when the runs stay on one line. Runs of 80.4 and 40
      // within 200 give 121, rounded up; a one-line label limited to 100 gives 100. Otherwise the
      // text has to wrap and is measured below.
      if (numberOfLines == 1 || maxSize.width <= 0 || width <= maxSize.width)
        return {std::ceil(maxSize.width > 0 ? std::min(width, maxSize.width) : width), height};
    }
  }
  const Font& font = measuredFont;
  double lineHeight = TextMetrics::lineHeight(font);
  double width = numberOfLines == 1 ? 0 : maxSize.width;
  double maxHeight = maxSize.height;
  if (numberOfLines > 0) {
    // The line limit becomes a height limit, and the smaller one holds: 3 lines of 20 under a
    // maximum of 50 give 50, and with no maximum 60.
    double byLines = numberOfLines * lineHeight;
    maxHeight = maxHeight > 0 ? std::min(maxHeight, byLines) : byLines;
  }
  Size measured = TextMetrics::measure(text, font, {width, maxHeight});
  if (numberOfLines == 1 && maxSize.width > 0) measured.width = std::min(measured.width, maxSize.width);
  if (lineSpacing > 0 && measured.height > lineHeight) {
    // The number of lines is recovered from the height: 60 at a line height of 20 is 3 lines, so a
    // spacing of 4 adds 2 gaps, 8 in all.
    double lines = std::round(measured.height / lineHeight);
    measured.height += (lines - 1) * lineSpacing;
  }
  return measured;
}

// The height offered is ignored, so the answer is the height the text needs at that width, up to
// `numberOfLines`.
Size Label::sizeThatFits(Size size) const { return textSize({size.width, 0}); }

std::vector<std::string> Label::lines() const {
  auto all = TextMetrics::wrap(text, font, numberOfLines == 1 ? 0 : bounds().width());
  if (numberOfLines > 0 && static_cast<int>(all.size()) > numberOfLines) all.resize(numberOfLines);
  return all;
}

double Label::displayedFontSize() const {
  if (!adjustsFontSizeToFitWidth || numberOfLines != 1 || bounds().width() <= 0) return font.size;
  double width = TextMetrics::width(text, font);
  if (width <= bounds().width()) return font.size;
  double minimum = font.size * minimumScaleFactor;
  // A text 150 wide at size 20 in a label 100 wide gives 13, rounded down so that it fits; a
  // minimum scale of 0.8 would hold it at 16.
  return std::max(minimum, std::floor(font.size * bounds().width() / width));
}

void Label::describeProperties(nlohmann::ordered_json& out) const {
  out["text"] = text;
  out["font"] = font.name + " " + std::to_string(static_cast<int>(font.size));
  out["textColor"] = textColor.describe();
  // Alignment, line count and shadow are written only when they differ from their defaults.
  if (textAlignment != TextAlignment::Left) out["alignment"] = static_cast<int>(textAlignment);
  if (numberOfLines != 1) out["lines"] = numberOfLines;
  if (shadowColor.alpha > 0) out["shadowColor"] = shadowColor.describe();
}

}  // namespace zorbe::platform
