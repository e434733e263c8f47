#pragma once

#include <cstdint>
#include <memory>

#include "platform/foundation/RandomSource.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace zorbe {

// One rolling digit: a column of digits, one per line, in a container that shows one digit's size.
// A preparation writes the column from the digit shown to the target (the label at y 0, so nothing
// moves yet); commitChange, inside an animation, slides it up so that its last line shows.
class KWDScrollDigitView : public platform::View {
 public:
  using platform::View::View;
  std::string typeName() const override { return "KWDScrollDigitView"; }

  std::uint64_t digit() const { return digit_; }
  platform::Font digitFont = platform::Font::system(9);

  // Builds the container and label for digitFont and shows `digit`.
  void didConfigFinish();
  void setDigitAndCommit(std::uint64_t digit);
  // A roll from `from` up to `digit`, through 9 and 0 when `from` is larger.
  void setDigit(std::uint64_t digit, std::uint64_t from);
  void setDigitFromLast(std::uint64_t digit) { setDigit(digit, digit_); }
  // A one-step roll from the digit shown to `digit`.
  void setDigitFast(std::uint64_t digit);
  // A roll of `length` lines: the digit shown, length - 2 random digits, then `digit`.
  void setRandomScrollDigit(std::uint64_t digit, std::uint64_t length, platform::RandomSource& random);
  void commitChange();

  const std::shared_ptr<platform::Label>& label() const { return label_; }
  double digitHeight() const { return digitHeight_; }

 private:
  void showColumn(const std::string& text, int lines, std::uint64_t digit);

  std::uint64_t digit_ = 0;
  double digitHeight_ = 0;
  std::shared_ptr<platform::View> container_;
  std::shared_ptr<platform::Label> label_;
};

}  // namespace zorbe
