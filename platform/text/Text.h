#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Text helpers over UTF-8 that count the way the phone platform counts: in UTF-16 code units.
// Indexes and lengths below are UTF-16 units; a cut never splits a surrogate pair's UTF-8 bytes (a
// cut inside a pair leaves U+FFFD for the lone half, as the platform's conversion does). Ranges that
// run past the end are clamped. Malformed UTF-8 is read as U+FFFD.
namespace zorbe::platform::text {

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

std::size_t length(std::string_view utf8);  // UTF-16 units
std::string substringToIndex(std::string_view utf8, std::size_t index);
std::string substringFromIndex(std::string_view utf8, std::size_t index);
std::string substringWithRange(std::string_view utf8, std::size_t location, std::size_t count);
// The longest leading run of whole characters that fits in `maxUnits` UTF-16 units: unlike the
// substring helpers, a limit that falls inside a surrogate pair leaves the whole pair out. Reads
// only as far as the cut, so it is cheap on a very long text.
std::string prefixOfWholeCharacters(std::string_view utf8, std::size_t maxUnits);
// `utf8` when it is at most `maxUnits` UTF-16 units long; otherwise its leading whole characters
// followed by "…", the whole within `maxUnits` units (what a label shows of an overlong text).
std::string shortenedTo(std::string_view utf8, std::size_t maxUnits);
// UTF-16 index of the first occurrence of `needle`, or nullopt. As on the platform, an empty
// needle, prefix or suffix is never found.
std::optional<std::size_t> indexOf(std::string_view haystack, std::string_view needle);

bool contains(std::string_view haystack, std::string_view needle);
bool hasPrefix(std::string_view s, std::string_view prefix);
bool hasSuffix(std::string_view s, std::string_view suffix);
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string replaceFirst(std::string_view s, std::string_view from, std::string_view to);
std::vector<std::string> split(std::string_view s, std::string_view separator);  // keeps empty parts
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// Trims white space and line breaks (Unicode white space) at both ends.
std::string trim(std::string_view s);

// Leading numeric value as the platform's text-to-number conversions read it: leading white space
// skipped, optional sign, digits (doubleValue: a fraction and an exponent too); 0 when there are
// none. Overflow saturates; intValue clamps to 32 bits.
long long integerValue(std::string_view s);
int intValue(std::string_view s);
double doubleValue(std::string_view s);
// After white space, a sign and leading zeros: "Y"/"y"/"T"/"t" or a digit 1-9.
bool boolValue(std::string_view s);

std::string htmlEscape(std::string_view s);  // & < > " ' as &amp; &lt; &gt; &quot; &#39;

// The system's value text of a JSON value: numbers as decimal text (shortest round trip),
// texts unchanged, null as "<null>", booleans "1"/"0", arrays and objects as compact JSON.
std::string valueText(const nlohmann::ordered_json& value);
// The value text of object[key]; "(null)" when the key is missing or `object` is not an object.
std::string valueText(const nlohmann::ordered_json& object, std::string_view key);

}  // namespace zorbe::platform::text
