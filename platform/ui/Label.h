#pragma once

#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace zorbe::platform {

enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// A stretch of a label's text in its own font and colour.
struct TextRun {
  std::string text;
  Font font;
  Color color;
  bool operator==(const TextRun&) const = default;
};

// A text on screen. Sizes come from TextMetrics. Takes no touches by default.
class Label : public View {
 public:
  Label();
  explicit Label(Rect frame);
  std::string typeName() const override { return "Label"; }

  std::string text;
  Font font = Font::system(17);
  Color textColor = Color::black();
  Color highlightedTextColor = Color::white();
  bool highlighted = false;
  TextAlignment textAlignment = TextAlignment::Left;
  int numberOfLines = 1;  // 0: no limit
  LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
  bool adjustsFontSizeToFitWidth = false;
  double minimumScaleFactor = 0;
  // The colour of the text's shadow; none (clear) by default.
  Color shadowColor = Color::clear();
  // Extra space between lines (the attributed text's paragraph line spacing).
  double lineSpacing = 0;

  // The lines the text wraps into within the label's width.
  std::vector<std::string> lines() const;
  // The font size used after shrinking to fit the width (adjustsFontSizeToFitWidth).
  double displayedFontSize() const;
  Size sizeThatFits(Size size) const override;
  // The size of the text within `maxSize` (<= 0: no limit) in this label's font and spacing.
  Size textSize(Size maxSize) const;

  // The text in runs of their own font and colour (an attributed text); `text` becomes their
  // concatenation. Empty: the whole text is in `font` and `textColor`.
  const std::vector<TextRun>& attributedRuns() const { return runs_; }
  void setAttributedRuns(std::vector<TextRun> runs);

  std::string displayText() const override { return text; }

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  std::vector<TextRun> runs_;
};

using LabelPtr = std::shared_ptr<Label>;

}  // namespace zorbe::platform
