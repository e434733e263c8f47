#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorbe::platform {

// Standard Base64 (RFC 4648, with padding) through libsodium.
class Base64 {
 public:
  static std::string encode(std::string_view bytes);
  // The bytes of a well-formed text; nullopt for anything else (other characters, a missing or
  // stray padding, white space).
  static std::optional<std::string> decode(std::string_view text);
};

}  // namespace zorbe::platform
