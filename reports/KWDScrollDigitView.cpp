/*
 * Rolls a single digit by moving a tall label behind a clipping container one digit high. The set
 * methods write the lines to pass through and leave the first one showing; commitChange then moves
 * the label to its last line. didConfigFinish must run first to create the label, and the digit
 * held in digit_ is where the next roll starts.
 */
#include "reports/KWDScrollDigitView.h"

#include "platform/ui/TextMetrics.h"

namespace zorbe {

using platform::Rect;

void KWDScrollDigitView::didConfigFinish() {
  const auto size = platform::TextMetrics::measure("8", digitFont, {0, 0});
  digitHeight_ = size.height;
  // A second configuration, for instance with another font, replaces the old container instead of
  // stacking on it.
  if (container_) container_->removeFromSuperview();
  container_ = std::make_shared<platform::View>(Rect{
      (bounds().width() - size.width) / 2, (bounds().height() - size.height) / 2, size.width, size.height});
  container_->setBackgroundColor(platform::Color::clear());
  container_->setClipsToBounds(true);
  label_ = std::make_shared<platform::Label>(Rect{0, 0, size.width, size.height});
  label_->font = digitFont;
  label_->textAlignment = platform::TextAlignment::Center;
  label_->setBackgroundColor(platform::Color::clear());
  container_->addSubview(label_);
  addSubview(container_);
  setDigitAndCommit(digit_);
}

void KWDScrollDigitView::showColumn(const std::string& text, int lines, std::uint64_t digit) {
  // The digit is kept even before the label exists, so didConfigFinish can show it later.
  digit_ = digit;
  if (!label_) return;
  label_->text = text;
  label_->numberOfLines = lines;
  const Rect frame = label_->frame();
  label_->setFrame({frame.x(), 0, frame.width(), lines * digitHeight_});
}

void KWDScrollDigitView::setDigitAndCommit(std::uint64_t digit) {
  showColumn(std::to_string(digit), 1, digit);
}

void KWDScrollDigitView::setDigit(std::uint64_t digit, std::uint64_t from) {
  // Without this case the loop below would go once round through ten more digits before stopping.
  if (digit == from) {
    setDigitAndCommit(digit);
    return;
  }
  std::string text = std::to_string(from);
  int lines = 1;
  for (std::uint64_t d = (from + 1) % 10;; d = (d + 1) % 10) {
    text += "\n" + std::to_string(d);
    ++lines;
    // From 8 to 2 the column reads 8, 9, 0, 1, 2, five lines. The remainder makes the loop end
    // even for a target above 9.
    if (d == digit % 10) break;
  }
  showColumn(text, lines, digit);
}

void KWDScrollDigitView::setDigitFast(std::uint64_t digit) {
  showColumn(std::to_string(digit_) + "\n" + std::to_string(digit), 2, digit);
}

void KWDScrollDigitView::setRandomScrollDigit(std::uint64_t digit, std::uint64_t length,
                                              platform::RandomSource& random) {
  std::string text = std::to_string(digit_);
  int lines = 1;
  // Counting from 2 leaves room for the first and last lines: a length of 5 gives three random
  // digits.
  for (std::uint64_t i = 2; i < length; ++i) {
    text += "\n" + std::to_string(random.below(10));
    ++lines;
  }
  text += "\n" + std::to_string(digit);
  showColumn(text, lines + 1, digit);
}

void KWDScrollDigitView::commitChange() {
  if (!label_) return;
  const Rect frame = label_->frame();
  // Five lines of height 12 end at y = 12 - 60 = -48. A single line stays at 0, and repeating the
  // call changes nothing.
  label_->setFrame({frame.x(), digitHeight_ - frame.height(), frame.width(), frame.height()});
}

}  // namespace zorbe
