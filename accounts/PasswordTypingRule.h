#pragma once

#include <string>

#include "platform/ui/TextField.h"

namespace zorbe {

// The typing rule of the password forms: the text an edit would produce may not end with a space
// (the alert "密码不能含有空格") and may hold at most 16 UTF-16 units (longer is refused silently).
class PasswordTypingRule {
 public:
  enum class Order { SpaceFirst, LengthFirst };
  enum class Verdict { Allowed, TrailingSpace, TooLong };
  static constexpr std::size_t kLongest = 16;

  // The text `field` would hold after replacing `range` with `replacement`.
  static std::u16string resultOf(const platform::TextField& field, platform::TextRange range,
                                 const std::string& replacement);
  static Verdict judge(const std::u16string& result, Order order = Order::SpaceFirst);
  // Judges the edit, shows the alert for a trailing space, and answers whether the edit is allowed.
  static bool allows(const platform::TextField& field, platform::TextRange range,
                     const std::string& replacement, Order order = Order::SpaceFirst);
};

}  // namespace zorbe
