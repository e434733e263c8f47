#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

// Conversions between UTF-8 and ICU strings for the platform's ICU-based parts. Malformed UTF-8 and
// lone surrogates become U+FFFD.
namespace zorbe::platform::text {

inline icu::UnicodeString icuString(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

inline std::string fromIcu(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace zorbe::platform::text
