/*
 * Works out the text an edit would leave in a password field and decides whether the edit may
 * happen.
 */
#include "accounts/PasswordTypingRule.h"

#include <algorithm>
#include <memory>

#include "platform/text/Text.h"
#include "platform/ui/ButtonPopup.h"

namespace zorbe {

namespace text = platform::text;

std::u16string PasswordTypingRule::resultOf(const platform::TextField& field, platform::TextRange range,
                                            const std::string& replacement) {
  std::u16string composed = text::toUtf16(field.text());
  // Both ends of the range are clamped, as replace throws for a start past the end. With 5 units
  // and a range of 7 plus 3, the start becomes 5 and the length 0, so the replacement is appended.
  const std::size_t location = std::min(range.location, composed.size());
  composed.replace(location, std::min(range.length, composed.size() - location), text::toUtf16(replacement));
  return composed;
}

PasswordTypingRule::Verdict PasswordTypingRule::judge(const std::u16string& result, Order order) {
  const bool space = !result.empty() && result.back() == u' ';
  const bool tooLong = result.size() > kLongest;
  // The order matters only when both faults occur: 17 units ending in a space alert under
  // SpaceFirst but are refused silently under LengthFirst.
  if (order == Order::LengthFirst && tooLong) return Verdict::TooLong;
  if (space) return Verdict::TrailingSpace;
  if (tooLong) return Verdict::TooLong;
  return Verdict::Allowed;
}

bool PasswordTypingRule::allows(const platform::TextField& field, platform::TextRange range,
                                const std::string& replacement, Order order) {
  switch (judge(resultOf(field, range, replacement), order)) {
    case Verdict::TrailingSpace:
      std::make_shared<platform::AlertView>("温馨提示", "密码不能含有空格", "确定")->show();
      return false;
    case Verdict::TooLong:
      return false;
    case Verdict::Allowed:
      break;
  }
  return true;
}

}  // namespace zorbe
