#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/RandomSource.h"
#include "reports/KWDScrollDigitView.h"

namespace zorbe {

// A whole number of up to three rolling digits (KWDScrollDigitView), ones on the right.
class KWDScrollNumView : public platform::View {
 public:
  using platform::View::View;
  std::string typeName() const override { return "KWDScrollNumView"; }

  // How a new number rolls in.
  enum AnimationType : int { Settle = 0, FromZero = 1, FromLast = 2, Random = 3, Fast = 4 };

  std::vector<std::shared_ptr<KWDScrollDigitView>> numberViews;  // 0 the ones, 1 the tens, 2 the hundreds
  std::uint64_t numberSize = 1;
  std::uint64_t numberValue() const { return numberValue_; }
  platform::Font digitFont = platform::Font::system(9);
  std::optional<platform::Color> digitColor;
  std::uint64_t randomLength = 10;
  // Where random rolls draw their digits.
  std::shared_ptr<platform::RandomSource> random = platform::RandomSource::shared();

  static std::uint64_t digitFromNum(std::uint64_t number, std::uint64_t index);
  std::uint64_t digitIndex(std::uint64_t index) const { return digitFromNum(numberValue_, index); }

  // Creates the digit views for a score of 0..100 showing the digits of numberValue.
  void didConfigFinishWithReport(float score);
  // Shows `number`, the digits that change rolling in the way of `type` over `seconds`. Only digit
  // views that exist are touched; before there are any only numberValue changes.
  void setNumber(std::uint64_t number, int type, double seconds);

 private:
  std::uint64_t numberValue_ = 0;
};

}  // namespace zorbe
