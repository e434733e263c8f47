/*
 * Checks Regex on mixed Chinese, emoji and ASCII text: matching, groups, flags, replacement, whole
 * matches and bad patterns. Text goes in as UTF-8, while locations and lengths come back in UTF-16
 * units, so they cannot be used as byte offsets into the std::string.
 */
#include <gtest/gtest.h>

#include "platform/text/Regex.h"

namespace zorbe::platform {
namespace {

TEST(RegexTest, PictureSizesInQuestionHtml) {
  const std::string html = R"(<p>如图所示😀：<IMG SRC="a.png" WIDTH="120.5" HEIGHT="80"></p>)"
                           R"(<p>第二图<IMG WIDTH="64" HEIGHT="7"> <IMG WIDTH="300.25" HEIGHT="200.75"></p>)";
  const Regex regex(R"re(WIDTH="(\d+.?\d+)" HEIGHT="(\d+.?\d+)")re");
  ASSERT_TRUE(regex.isValid());
  const auto found = regex.matches(html);
  // "7" is a single digit, which the pattern needs at least two of.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].groups[1], "120.5");
  EXPECT_EQ(found[0].groups[2], "80");
  EXPECT_EQ(found[1].groups[1], "300.25");
  EXPECT_EQ(found[1].groups[2], "200.75");
  // "<p>如图所示😀：<IMG SRC=\"a.png\" " is 3 + 4 + 2 + 1 + 17 UTF-16 units.
  EXPECT_EQ(found[0].location, 27u);
  // The matched part is pure ASCII, so its byte count equals its UTF-16 length.
  EXPECT_EQ(found[0].length, std::string(R"(WIDTH="120.5" HEIGHT="80")").size());
}

// A Chinese character here is one unit and an emoji two, so the character after two emoji sits at
// 4. In the last case the lone 卷 at 1 is too short for {2}, and the match starts at 3.
TEST(RegexTest, LocationsAndLengthsAreUtf16Units) {
  const struct {
    std::string pattern, text;
    std::size_t location, length;
    std::string match;
  } cases[] = {
      {"文+", "中文文字", 1, 2, "文文"},
      {"字", "😀😀字", 4, 1, "字"},
      {".", "😀", 0, 2, "😀"},  // one code point, two units
      {"[\\u4e00-\\u9fa5]+", "abc选择题123", 3, 3, "选择题"},
      {"\\p{Han}{2}", "A卷B试卷", 3, 2, "试卷"},
  };
  for (const auto& c : cases) {
    const auto m = Regex(c.pattern).firstMatch(c.text);
    ASSERT_TRUE(m) << c.pattern;
    EXPECT_EQ(m->location, c.location) << c.pattern;
    EXPECT_EQ(m->length, c.length) << c.pattern;
    EXPECT_EQ(m->text(), c.match) << c.pattern;
  }
}

TEST(RegexTest, GroupsThatTookNoPartAreEmpty) {
  const auto m = Regex("(a)|(b)").firstMatch("xb");
  ASSERT_TRUE(m);
  // Group 0 is the whole match, so two groups in the pattern give three entries.
  ASSERT_EQ(m->groups.size(), 3u);
  // An unused group is nullopt, which keeps it apart from a group that matched an empty string.
  EXPECT_EQ(m->groups[1], std::nullopt);
  EXPECT_EQ(m->groups[2], "b");
}

TEST(RegexTest, FlagsSearchAndReplace) {
  EXPECT_FALSE(Regex("<img").search("<IMG src>"));
  EXPECT_TRUE(Regex("<img", Regex::CaseInsensitive).search("<IMG src>"));
  EXPECT_FALSE(Regex("a.b").search("a\nb"));
  EXPECT_TRUE(Regex("a.b", Regex::DotAll).search("a\nb"));
  EXPECT_EQ(Regex("^选", Regex::Multiline).matches("选A\n选B").size(), 2u);
  EXPECT_EQ(Regex("^选").matches("选A\n选B").size(), 1u);

  EXPECT_EQ(Regex("(\\d+)分").replaceAll("得分：90分，满分100分", "[$1]"), "得分：[90]，满分[100]");
  // The pattern matches the empty string before, between and after the two characters. The search
  // must step over whole characters, as a step of one byte would put a dash inside a character.
  EXPECT_EQ(Regex("x*").replaceAll("中文", "-"), "-中-文-");
  // A replacement naming a missing group leaves the text alone.
  EXPECT_EQ(Regex("(a)").replaceAll("abc", "$2"), "abc");
}

// A "$" also matches before a final newline, so a whole match cannot be built by adding "$" to the
// pattern. An invalid pattern gives false.
TEST(RegexTest, WholeMatchAllowsNothingAfterTheEnd) {
  const struct {
    const char* pattern;
    const char* text;
    bool whole;
  } cases[] = {
      {"\\d{3}", "123", true},   {"\\d{3}", "123\n", false}, {"\\d{3}$", "123\n", false},
      {"\\d{3}", "1234", false}, {"\\d{3}", "x123", false},  {"中文", "中文", true},
      {"(", "(", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Regex(c.pattern).matchesWhole(c.text), c.whole) << c.pattern << " " << c.text;
  EXPECT_TRUE(Regex("\\d{3}$").search("123\n"));  // what "$" lets through in a search
}

TEST(RegexTest, InvalidPatternMatchesNothing) {
  Regex bad("(unclosed");
  EXPECT_FALSE(bad.isValid());
  EXPECT_TRUE(bad.matches("(unclosed").empty());
  EXPECT_FALSE(bad.firstMatch("(unclosed"));
  EXPECT_FALSE(bad.search("anything"));
  EXPECT_EQ(bad.replaceAll("text", "x"), "text");

  Regex good("a");
  Regex moved = std::move(good);
  EXPECT_TRUE(moved.search("a"));
  EXPECT_FALSE(good.isValid());  // NOLINT(bugprone-use-after-move): a moved-from Regex matches nothing
  EXPECT_FALSE(good.search("a"));
}

}  // namespace
}  // namespace zorbe::platform
