/*
 * Fixes the behavior of the text helpers, which take and return UTF-8 but count positions and
 * lengths in UTF-16 units, so a character outside the basic plane counts as two. The tables cover
 * cutting, shortening, searching, splitting, reading numbers and turning JSON values into text.
 * Much of the weight lies on edges: half a surrogate pair, malformed bytes, empty arguments and
 * numbers out of range.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"

namespace zorbe::platform::text {
namespace {

// "😀" is U+1F600: four UTF-8 bytes, a surrogate pair in UTF-16.
constexpr const char* kEmoji = "\xF0\x9F\x98\x80";
// Stands in for whatever can't be expressed in UTF-8, such as half a surrogate pair.
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(TextTest, LengthCountsUtf16Units) {
  // The mixed row adds up as three units for the first three characters, two for the emoji and two
  // for "ok", making 7.
  const struct {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"", 0}, {"abc", 3}, {"中文试卷", 4}, {kEmoji, 2}, {std::string("第1题") + kEmoji + "ok", 7}, {"é", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(length(c.text), c.length) << c.text;
}

TEST(TextTest, CutsCountUtf16UnitsAndNeverEmitBrokenUtf8) {
  const std::string mixed = std::string("中") + kEmoji + "a文";  // units: 中 | 😀 😀 | a | 文
  // Location and count are in units, and a half pair at either edge becomes U+FFFD. Location 2
  // with count 3 covers the pair's second half, "a" and the last character. A start at or past the
  // end gives empty text.
  const struct {
    std::size_t location, count;
    std::string expected;
  } cases[] = {
      {0, 1, "中"},
      {0, 3, std::string("中") + kEmoji},
      {1, 2, kEmoji},
      {3, 2, "a文"},
      {0, 2, "中" + kReplacement},   // the cut falls inside the pair
      {2, 3, kReplacement + "a文"},  // starts on the pair's second half
      {4, 99, "文"},                 // clamped at the end
      {5, 1, ""},
      {99, 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(substringWithRange(mixed, c.location, c.count), c.expected) << c.location << "+" << c.count;
  }
  EXPECT_EQ(substringToIndex(mixed, 3), std::string("中") + kEmoji);
  EXPECT_EQ(substringToIndex(mixed, 99), mixed);
  EXPECT_EQ(substringFromIndex(mixed, 3), "a文");
  EXPECT_EQ(substringFromIndex(mixed, 5), "");
}

TEST(TextTest, ShorteningKeepsWholeCharactersWithinTheLimit) {
  const std::string mixed = std::string("中") + kEmoji + "a文";  // units: 中 | 😀 😀 | a | 文
  // U+2026 takes one UTF-16 unit, though it is three bytes in UTF-8.
  const std::string ellipsis = "\xE2\x80\xA6";
  // Text over the limit gives up one unit for the ellipsis. At limit 4 three units remain, enough
  // for the first character and the emoji. At limit 3 two remain, the pair no longer fits, and the
  // result is only 2 units long. At limit 0 there is no room even for the ellipsis.
  const struct {
    std::size_t limit;
    std::string prefix, shortened;
  } cases[] = {
      {0, "", ""},
      {1, "中", ellipsis},
      {2, "中", "中" + ellipsis},  // the limit falls inside the pair: the pair stays out whole
      {3, std::string("中") + kEmoji, "中" + ellipsis},
      {4, std::string("中") + kEmoji + "a", std::string("中") + kEmoji + ellipsis},
      {5, mixed, mixed},
      {99, mixed, mixed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prefixOfWholeCharacters(mixed, c.limit), c.prefix) << c.limit;
    EXPECT_EQ(shortenedTo(mixed, c.limit), c.shortened) << c.limit;
    EXPECT_LE(length(c.shortened), c.limit) << c.limit;
  }
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(prefixOfWholeCharacters("a\xFF"
                                    "b",
                                    2),
            "a\xFF");  // a malformed byte counts as one unit
}

TEST(TextTest, Utf16ConversionsReplaceMalformedInput) {
  EXPECT_EQ(toUtf16("中a"), u"中a");
  EXPECT_EQ(toUtf8(u"中a"), "中a");
  EXPECT_EQ(toUtf16("a\xFF"), u"a\uFFFD");
  EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD83D))), kReplacement);
}

TEST(TextTest, SearchingCountsUtf16UnitsAndEmptyNeedlesFindNothing) {
  const std::string text = std::string(kEmoji) + "选择题：A";
  // The emoji fills units 0 and 1, so the characters after it start at 2 and this one sits at 4. A
  // byte offset would be larger.
  EXPECT_EQ(indexOf(text, "题"), 4u);
  EXPECT_EQ(indexOf(text, "A"), 6u);
  EXPECT_EQ(indexOf(text, "B"), std::nullopt);
  // Unlike std::string::find, which reports an empty needle at 0.
  EXPECT_EQ(indexOf(text, ""), std::nullopt);
  EXPECT_TRUE(contains(text, "选择"));
  EXPECT_FALSE(contains(text, ""));
  EXPECT_TRUE(hasPrefix(text, kEmoji));
  EXPECT_FALSE(hasPrefix(text, ""));
  EXPECT_TRUE(hasSuffix(text, "：A"));
  // The suffix is longer than the text, so subtracting the sizes without a check would wrap
  // around.
  EXPECT_FALSE(hasSuffix("A", "：A"));
}

TEST(TextTest, ReplaceSplitJoinTrim) {
  EXPECT_EQ(replaceAll("a,b,,c", ",", "，"), "a，b，，c");
  // Matches don't overlap and are taken from the left: the first two letters become "b" and the
  // third is left over.
  EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(replaceFirst("a-b-c", "-", "+"), "a+b-c");
  // Four separators always make five fields. Empty ones are kept, at the end too, so that a
  // field's position keeps its meaning.
  EXPECT_EQ(split("1|2||3|", "|"), (std::vector<std::string>{"1", "2", "", "3", ""}));
  EXPECT_EQ(split("", "|"), (std::vector<std::string>{""}));
  EXPECT_EQ(split("a||b", "||"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(join({"1", "2", "3"}, ","), "1,2,3");
  EXPECT_EQ(join({}, ","), "");
  // The ideographic space U+3000 is trimmed like ASCII white space, while the space inside the
  // text stays.
  EXPECT_EQ(trim(" \t\n中 文\r\n\u3000"), "中 文");
  EXPECT_EQ(trim(" \n "), "");
}

TEST(TextTest, NumericReadersTakeTheLeadingNumber) {
  // Leading white space is skipped and reading stops at the first character that doesn't fit, so
  // "12.5e2x" is 12 as an integer and 1250 as a real. An exponent without digits is dropped. The
  // boolean needs a nonzero digit in the whole part or a word like "Yes", which is why ".5" is
  // false although its real value isn't zero.
  const struct {
    std::string text;
    long long integer;
    double real;
    bool boolean;
  } cases[] = {
      {"", 0, 0, false},
      {"42", 42, 42, true},
      {"  -17abc", -17, -17, true},
      {"+3.75", 3, 3.75, true},
      {"\n 12.5e2x", 12, 1250, true},
      {"1e", 1, 1, true},
      {".5", 0, 0.5, false},
      {"-.", 0, 0, false},
      {"abc12", 0, 0, false},
      {"0x1F", 0, 0, false},
      {"inf", 0, 0, false},
      {"007", 7, 7, true},
      {"000", 0, 0, false},
      {"Yes", 0, 0, true},
      {"true", 0, 0, true},
      {"NO", 0, 0, false},
      {"9223372036854775807", LLONG_MAX, 9223372036854775807.0, true},
      {"99999999999999999999", LLONG_MAX, 1e20, true},
      {"-99999999999999999999", LLONG_MIN, -1e20, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(integerValue(c.text), c.integer) << c.text;
    EXPECT_DOUBLE_EQ(doubleValue(c.text), c.real) << c.text;
    EXPECT_EQ(boolValue(c.text), c.boolean) << c.text;
  }
  // This is 2^32 + 1, which would turn into 1 if merely cut to 32 bits. The reader must clamp
  // instead.
  EXPECT_EQ(intValue("4294967297"), INT_MAX);
  EXPECT_EQ(intValue("-4294967297"), INT_MIN);
  EXPECT_EQ(intValue(" 123 "), 123);
  EXPECT_EQ(doubleValue("1e999"), HUGE_VAL);
  EXPECT_EQ(doubleValue("1e-999"), 0.0);
}

TEST(TextTest, HtmlEscapeCoversMarkupAndQuotes) {
  // The raw string needs its own delimiter because the markup contains a parenthesis followed by a
  // quote. Each source character is escaped once: "<" ends as "&lt;" and its ampersand isn't
  // escaped again.
  EXPECT_EQ(htmlEscape(R"html(<b onclick="x('1')">A&B</b>)html"),
            "&lt;b onclick=&quot;x(&#39;1&#39;)&quot;&gt;A&amp;B&lt;/b&gt;");
  EXPECT_EQ(htmlEscape("我的笔记"), "我的笔记");
}

TEST(TextTest, ValueTextOfEveryJsonKind) {
  using Json = nlohmann::ordered_json;
  // The ordered JSON type keeps members as written, so "b" stays before "a" in the text of "obj".
  // The value of "big" is 2^64 - 1 and fits only an unsigned integer.
  const auto reply = Json::parse(R"({
    "id": 12, "big": 18446744073709551615, "neg": -3, "score": 87.5, "whole": 3.0, "tenth": 0.1,
    "name": "张三", "empty": "", "none": null, "yes": true, "no": false,
    "list": [1, "二"], "obj": {"b": 1, "a": 2}
  })");
  const struct {
    const char* key;
    const char* text;
  } cases[] = {
      {"id", "12"},
      {"big", "18446744073709551615"},
      {"neg", "-3"},
      {"score", "87.5"},
      {"whole", "3"},
      {"tenth", "0.1"},
      {"name", "张三"},
      {"empty", ""},
      {"none", "<null>"},
      {"yes", "1"},
      {"no", "0"},
      {"list", R"([1,"二"])"},
      {"obj", R"({"b":1,"a":2})"},
      {"missing", "(null)"},
  };
  for (const auto& c : cases) EXPECT_EQ(valueText(reply, c.key), c.text) << c.key;
  // Looking up a key in something that isn't an object reads as a missing member, not as an error.
  // A member that is present but null gives "<null>" instead.
  EXPECT_EQ(valueText(Json::array({1}), "id"), "(null)");
  EXPECT_EQ(valueText(Json(nullptr), "id"), "(null)");
  EXPECT_EQ(valueText(Json(1.0 / 3)), "0.3333333333333333");
}

// Arrays and objects read as compact JSON, the same text however deep they nest.
TEST(TextTest, ValueTextOfNestedValuesIsTheirCompactJson) {
  using Json = nlohmann::ordered_json;
  for (const char* text :
       {"[]", "{}", R"([[],{},[{}]])", R"({"z":{"y":[1,2.5,-3,null,true,"x"]},"a":{}})",
        R"({"quote\"key":"line\nbreak","tab":"\t\u0001","名":"字"})", R"([1.0,1e300,0.1])"}) {
    const Json value = Json::parse(text);
    // Inside a container numbers keep their JSON form: 1.0 stays "1.0" here, whereas a whole real
    // read on its own loses the fraction.
    EXPECT_EQ(valueText(value), value.dump()) << text;
  }
  Json broken = Json::array({std::string("a\xFF")});
  // The expected text is spelled out because dump() with its default settings throws on invalid
  // UTF-8.
  EXPECT_EQ(valueText(broken), "[\"a\xEF\xBF\xBD\"]");

  // A member nested 100,000 deep (the parser builds it without recursion; writing it out must not
  // recurse either).
  const std::size_t depth = 100'000;
  const Json deep = Json::parse(R"({"a":)" + std::string(depth, '[') + std::string(depth, ']') + "}");
  const std::string text = valueText(deep, "a");
  ASSERT_EQ(text.size(), 2 * depth);
  // The first closing bracket at index 100,000 of 200,000 characters shows that all the opening
  // ones come before it.
  EXPECT_EQ(text.find(']'), depth);
}

}  // namespace
}  // namespace zorbe::platform::text
