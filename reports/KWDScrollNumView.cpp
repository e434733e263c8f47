/*
 * Shows a number as up to three rolling digits, index 0 being the ones. didConfigFinishWithReport
 * builds the digit views to suit a score; setNumber then prepares a column for each digit that has
 * to roll and slides them together in one animation.
 */
#include "reports/KWDScrollNumView.h"

#include <algorithm>

namespace zorbe {

std::uint64_t KWDScrollNumView::digitFromNum(std::uint64_t number, std::uint64_t index) {
  // Digits beyond the number's length come out as 0: index 1 of 305 is 0, and so is index 2 of 7.
  for (std::uint64_t i = 0; i < index && number > 0; ++i) number /= 10;
  return number % 10;
}

void KWDScrollNumView::didConfigFinishWithReport(float score) {
  numberSize = score >= 10 && score < 100 ? 2 : score == 100 ? 3 : 1;
  // Places run from right to left, matching the digit index: ones, tens, hundreds.
  static constexpr double kX[] = {41, 13, -8};
  for (const auto& view : numberViews) view->removeFromSuperview();
  numberViews.clear();
  for (std::uint64_t i = 0; i < numberSize; ++i) {
    auto view = std::make_shared<KWDScrollDigitView>(platform::Rect{kX[i], 5, 35, 50});
    // The font must be set before didConfigFinish, which measures it, and the colour after, once
    // the label exists.
    view->digitFont = digitFont;
    view->didConfigFinish();
    view->setDigitAndCommit(digitIndex(i));
    if (digitColor && view->label()) view->label()->textColor = *digitColor;
    numberViews.push_back(view);
    addSubview(view);
  }
}

void KWDScrollNumView::setNumber(std::uint64_t number, int type, double seconds) {
  if (number >= 100) {
    numberSize = 3;
  } else if (number >= 10) {
    numberSize = 2;
  }
  // The size may have grown past the views built, so the smaller count keeps the index in range.
  const std::uint64_t shown = std::min<std::uint64_t>(numberSize, numberViews.size());
  for (std::uint64_t i = 0; i < shown; ++i) {
    const std::uint64_t digit = digitFromNum(number, i);
    // Random rolls even when the digit stays the same.
    if (type != Random && digit == digitIndex(i)) continue;
    auto& view = *numberViews[i];
    switch (type) {
      case FromZero:
        view.setDigit(digit, 0);
        break;
      case FromLast:
        view.setDigitFromLast(digit);
        break;
      case Random:
        view.setRandomScrollDigit(digit, randomLength, *random);
        break;
      case Fast:
        view.setDigitFast(digit);
        break;
      default:
        view.setDigit(digit, digit);
        break;
    }
  }
  if (!numberViews.empty()) {
    platform::View::animate(seconds, [&] {
      // Skipped digits are committed too, which leaves them where they are.
      for (const auto& view : numberViews) view->commitChange();
    });
  }
  numberValue_ = number;
}

}  // namespace zorbe
