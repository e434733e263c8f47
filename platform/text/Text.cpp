/*
 * Cuts, searches, trims and parses UTF-8 text, and prints JSON values as text. Functions that take
 * or return positions or lengths count UTF-16 units, while plain comparing, replacing and
 * splitting work on the bytes. The number readers skip white space, use the longest leading part
 * that forms a number and give 0 when there is none. valueText() prints simple values itself and
 * hands arrays and objects to compactJson(), which walks them without recursion.
 */
#include "platform/text/Text.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "platform/text/IcuText.h"

namespace zorbe::platform::text {

namespace {

std::u16string fromUnicodeString(const icu::UnicodeString& s) {
  // The length is passed because ICU's buffer need not end in a zero.
  return std::u16string(s.getBuffer(), static_cast<std::size_t>(s.length()));
}

// The byte offset just past the leading white space (Unicode White_Space, line breaks included).
std::size_t skipWhiteSpace(std::string_view s, std::size_t from = 0) {
  auto i = static_cast<int32_t>(from);
  const auto n = static_cast<int32_t>(s.size());
  while (i < n) {
    // U8_NEXT moves i past the character it reads, so its start is kept for the return. A
    // malformed byte (c below 0) counts as text and ends the white space.
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s.data(), i, n, c);
    if (c < 0 || !u_isUWhiteSpace(c)) return static_cast<std::size_t>(start);
  }
  return s.size();
}

// The byte offset just before the trailing white space.
std::size_t trailingWhiteSpaceStart(std::string_view s) {
  auto i = static_cast<int32_t>(s.size());
  while (i > 0) {
    // The mirror case: U8_PREV moves i to the character's start, while the answer is the offset
    // just after it.
    const int32_t end = i;
    UChar32 c;
    U8_PREV(s.data(), 0, i, c);
    if (c < 0 || !u_isUWhiteSpace(c)) return static_cast<std::size_t>(end);
  }
  return 0;
}

// ASCII digits only, whatever the locale.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t skipDigits(std::string_view s, std::size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

}  // namespace

std::u16string toUtf16(std::string_view utf8) {
  // Malformed bytes become U+FFFD.
  return fromUnicodeString(icuString(utf8));
}

// The ICU string borrows utf16 instead of copying it; false says that no closing zero is promised.
std::string toUtf8(std::u16string_view utf16) {
  // A lone surrogate becomes U+FFFD, so the result is always well-formed UTF-8.
  return fromIcu(icu::UnicodeString(false, utf16.data(), static_cast<int32_t>(utf16.size())));
}

// U+00E9 counts 1 though it takes two bytes, and U+1F600 counts 2.
std::size_t length(std::string_view utf8) { return toUtf16(utf8).size(); }

std::string substringToIndex(std::string_view utf8, std::size_t index) {
  return substringWithRange(utf8, 0, index);
}

std::string substringFromIndex(std::string_view utf8, std::size_t index) {
  const auto u = toUtf16(utf8);
  if (index >= u.size()) return {};
  return toUtf8(std::u16string_view(u).substr(index));
}

std::string substringWithRange(std::string_view utf8, std::size_t location, std::size_t count) {
  // Cut in UTF-16 units and convert back: a cut inside a surrogate pair leaves a lone surrogate,
  // which comes out as U+FFFD rather than as broken UTF-8. Ranges past the end are clamped.
  const auto u = toUtf16(utf8);
  // substr() would throw for a start past the end, but shortens a count that is too long: "hello"
  // from 3 for 10 gives "lo".
  if (location >= u.size()) return {};
  return toUtf8(std::u16string_view(u).substr(location, count));
}

// Stops before the first code point that would pass the limit: "a" followed by U+1F600 is 3 units,
// so a limit of 2 gives "a". A combining mark is a code point of its own and may be cut from its
// base. Malformed bytes are kept as they are.
std::string prefixOfWholeCharacters(std::string_view utf8, std::size_t maxUnits) {
  const auto n = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  std::size_t units = 0;
  while (i < n) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(utf8.data(), i, n, c);
    units += c < 0 ? 1 : static_cast<std::size_t>(U16_LENGTH(c));  // a malformed byte reads as U+FFFD
    if (units > maxUnits) return std::string(utf8.substr(0, static_cast<std::size_t>(start)));
  }
  return std::string(utf8);
}

std::string shortenedTo(std::string_view utf8, std::size_t maxUnits) {
  static constexpr std::string_view kEllipsis = "\u2026";
  // Most texts are short: measuring the bytes bounds the units from above.
  if (utf8.size() <= maxUnits) return std::string(utf8);
  std::string cut = prefixOfWholeCharacters(utf8, maxUnits);
  // More bytes than units allowed can still fit: two U+00E9 take 4 bytes but only 2 units.
  if (cut.size() == utf8.size()) return cut;
  // No room even for the ellipsis, and maxUnits - 1 would wrap around.
  if (maxUnits == 0) return {};
  // Gives up one unit for the ellipsis: "abcdef" shortened to 4 is "abc" and the ellipsis.
  return prefixOfWholeCharacters(cut, maxUnits - 1).append(kEllipsis);
}

// The result is in UTF-16 units, fit for the substring functions above. An empty needle is never
// found, as in contains(), hasPrefix() and hasSuffix().
std::optional<std::size_t> indexOf(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return std::nullopt;
  const auto h = toUtf16(haystack);
  const auto pos = h.find(toUtf16(needle));
  if (pos == std::u16string::npos) return std::nullopt;
  return pos;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

bool hasPrefix(std::string_view s, std::string_view prefix) {
  return !prefix.empty() && s.substr(0, prefix.size()) == prefix;
}

bool hasSuffix(std::string_view s, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap for a suffix longer than s.
  return !suffix.empty() && s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

namespace {
std::string replace(std::string_view s, std::string_view from, std::string_view to, bool all) {
  // An empty search text would match at the same place forever.
  if (from.empty()) return std::string(s);
  std::string out;
  std::size_t start = 0;
  for (std::size_t pos; (pos = s.find(from, start)) != std::string_view::npos;) {
    out.append(s.substr(start, pos - start)).append(to);
    // Continues after the replaced piece of the source, so inserted text is not searched again:
    // "a" to "ab" turns "aa" into "abab".
    start = pos + from.size();
    if (!all) break;
  }
  out.append(s.substr(start));
  return out;
}
}  // namespace

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  return replace(s, from, to, true);
}

std::string replaceFirst(std::string_view s, std::string_view from, std::string_view to) {
  return replace(s, from, to, false);
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
  if (separator.empty()) return {std::string(s)};
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t pos; (pos = s.find(separator, start)) != std::string_view::npos;) {
    parts.emplace_back(s.substr(start, pos - start));
    start = pos + separator.size();
  }
  // The rest is added even when empty, so n separators give n + 1 parts: ",a," gives "", "a", ""
  // and an empty text gives one empty part.
  parts.emplace_back(s.substr(start));
  return parts;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

std::string trim(std::string_view s) {
  const std::size_t begin = skipWhiteSpace(s);
  // Past this test some character is not white space, so the trailing part starts after begin.
  if (begin == s.size()) return {};
  return std::string(s.substr(begin, trailingWhiteSpaceStart(s) - begin));
}

long long integerValue(std::string_view s) {
  std::size_t i = skipWhiteSpace(s);
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Accumulate negatively so that LLONG_MIN is reachable; overflow saturates.
  long long value = 0;
  bool saturated = false;
  for (; i < s.size() && isDigit(s[i]); ++i) {
    const int digit = s[i] - '0';
    if (saturated) continue;
    // Tests before multiplying, since signed overflow is undefined. The division rounds toward
    // zero: after 922337203685477580 a further 8 still fits, while a 9 saturates.
    if (value < (LLONG_MIN + digit) / 10) {
      saturated = true;
      value = LLONG_MIN;
    } else {
      value = value * 10 - digit;
    }
  }
  if (negative) return value;
  // The lowest value has no positive counterpart, so 9223372036854775808 without a minus reads as
  // LLONG_MAX.
  return value == LLONG_MIN ? LLONG_MAX : -value;
}

int intValue(std::string_view s) {
  // Clamped before narrowing: "3000000000" gives 2147483647 rather than a wrapped number.
  return static_cast<int>(std::clamp<long long>(integerValue(s), INT_MIN, INT_MAX));
}

double doubleValue(std::string_view s) {
  // [white space][sign]digits[.digits][e[sign]digits]; nothing else (no hex, no "inf").
  const std::size_t begin = skipWhiteSpace(s);
  std::size_t i = begin;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // The sign stays outside the range given to from_chars, which refuses a leading plus; a minus is
  // applied at the end.
  const std::size_t numberStart = i;
  i = skipDigits(s, i);
  bool hasDigits = i > numberStart;
  if (i < s.size() && s[i] == '.') {
    const std::size_t fraction = i + 1;
    const std::size_t end = skipDigits(s, fraction);
    // The point belongs to the number only with a digit on at least one side: "5." and ".5" are
    // read, "." is not.
    if (end > fraction || hasDigits) i = end;
    hasDigits = hasDigits || end > fraction;
  }
  if (!hasDigits) return 0;
  bool negativeExponent = false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // Looks ahead with j and moves i only if the exponent has digits, so "2e+" reads as 2.
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
    const std::size_t end = skipDigits(s, j);
    if (end > j)
      i = end;
    else
      negativeExponent = false;
  }
  double value = 0;
  // from_chars leaves the value alone when out of range; saturate like strtod does.
  if (std::from_chars(s.data() + numberStart, s.data() + i, value).ec == std::errc::result_out_of_range) {
    value = negativeExponent ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

// Decided by the first character after white space, one sign and any zeros: "007" and "yes" are
// true, "000", "no" and "0.5" are false.
bool boolValue(std::string_view s) {
  std::size_t i = skipWhiteSpace(s);
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  const char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string htmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // A single pass, so the ampersands it writes are not escaped again, but an entity already in the
  // input has its ampersand escaped. Bytes of non-ASCII characters pass through unchanged.
  for (const char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// Compact JSON text of a value, as dump() writes it (invalid UTF-8 replaced), built with a stack of
// its own so that a value nested however deep never exhausts the thread's stack.
std::string compactJson(const nlohmann::ordered_json& root) {
  using Json = nlohmann::ordered_json;
  // Used only for values without children, so dump() does not recurse here.
  const auto scalar = [](const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  // An open container and where to resume in it. It points into root, which must stay unchanged
  // during the walk.
  struct Frame {
    const Json* container;
    Json::const_iterator next;
    bool first;
  };
  std::string out;
  std::vector<Frame> open;
  // Prints a simple value at once; for a container it writes the opening bracket and leaves the
  // contents to the loop.
  const auto enter = [&](const Json& value) {
    if (value.is_object() || value.is_array()) {
      out.push_back(value.is_object() ? '{' : '[');
      open.push_back({&value, value.cbegin(), true});
    } else {
      out += scalar(value);
    }
  };
  enter(root);
  while (!open.empty()) {
    Frame& frame = open.back();
    // Also true at once for an empty container, which gives {} or [].
    if (frame.next == frame.container->cend()) {
      out.push_back(frame.container->is_object() ? '}' : ']');
      open.pop_back();
      continue;
    }
    if (!frame.first) out.push_back(',');
    frame.first = false;
    if (frame.container->is_object()) {
      // Wrapping the key in a JSON string gives it quotes and escapes.
      out += scalar(Json(frame.next.key()));
      out.push_back(':');
    }
    const Json& child = *frame.next;
    // Advanced before entering the child, so the walk resumes at the next sibling when the child's
    // frame is popped.
    ++frame.next;
    enter(child);  // may grow `open`: `frame` is not used past this point
  }
  return out;
}

}  // namespace

std::string valueText(const nlohmann::ordered_json& value) {
  using Type = nlohmann::ordered_json::value_t;
  switch (value.type()) {
    case Type::null:
      return "<null>";
    case Type::string:
      // Unquoted here, whereas a string inside an array or object is printed with quotes and
      // escapes.
      return value.get_ref<const std::string&>();
    case Type::boolean:
      return value.get<bool>() ? "1" : "0";
    case Type::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Type::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Type::number_float: {
      // Shortest text that reads back as the same double: 3.0 -> "3", 0.1 -> "0.1".
      char buffer[64];
      // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
      return std::string(buffer, result.ptr);
    }
    case Type::discarded:
      return "(null)";
    case Type::array:
    case Type::object:
      return compactJson(value);
    default:
      return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
}

std::string valueText(const nlohmann::ordered_json& object, std::string_view key) {
  if (!object.is_object()) return "(null)";
  const auto it = object.find(std::string(key));
  // An absent key reads differently from a key that holds null, which goes through the null case
  // above.
  if (it == object.end()) return "(null)";
  return valueText(*it);
}

}  // namespace zorbe::platform::text
