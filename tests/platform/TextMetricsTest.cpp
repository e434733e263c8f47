/*
 * Pins text layout to exact numbers that need no real font: a wide character is as wide as the
 * font size, a narrow one half of that, and the sum is rounded up. Wrapping and measuring build on
 * these widths, so a change to the width rule shifts the expected lines and sizes as well. The
 * last test covers the hex text of colors.
 */
#include <gtest/gtest.h>

#include "platform/ui/Color.h"
#include "platform/ui/TextMetrics.h"

namespace zorbe::platform {
namespace {

using Lines = std::vector<std::string>;

TEST(TextMetricsTest, WidthsFollowTheWideAndNarrowRule) {
  const struct {
    std::string text;
    double size, width;
  } cases[] = {
      {"abc", 16, 24},  {"中文", 16, 32}, {"abc", 17, 26},   // 25.5 rounds up
      {"a中", 10, 15},  {"😀", 10, 10},    {"，。", 10, 20},  // fullwidth punctuation
      {"ＡＢ", 10, 20}, {"ｱ", 10, 5},     {"a\nb", 10, 10}, {"", 10, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextMetrics::width(c.text, Font::system(c.size)), c.width) << c.text;
  // The values fit 1.2 times the font size rounded up: 20.4 gives 21, while 18 and 12 are exact.
  EXPECT_EQ(TextMetrics::lineHeight(Font::system(17)), 21);
  EXPECT_EQ(TextMetrics::lineHeight(Font::system(15)), 18);
  EXPECT_EQ(TextMetrics::lineHeight(Font::boldSystem(10)), 12);
  EXPECT_EQ(TextMetrics::advance(U'\n', Font::system(10)), 0);
}

TEST(TextMetricsTest, Wrapping) {
  // At size 10 a wide character takes 10 and a narrow one 5. Thus "hello world" is 55 and fits in
  // 60, and a limit of 45 holds four wide characters just as 40 does. A maxWidth of 0 means no
  // limit, so only newlines break the text.
  const struct {
    std::string text;
    double maxWidth;
    Lines lines;
  } cases[] = {
      {"这是一道很长的选择题目", 40, {"这是一道", "很长的选", "择题目"}},
      {"这是一道很长的选择题目", 45, {"这是一道", "很长的选", "择题目"}},
      {"hello world foo", 60, {"hello world", "foo"}},
      {"ab cd", 10, {"ab", "cd"}},  // the space hangs past the line
      {"abcdefghij", 20, {"abcd", "efgh", "ij"}},
      {"ab abcdefghij", 20, {"ab", "abcd", "efgh", "ij"}},
      {"中文abc", 30, {"中", "文abc"}},  // no break between a wide and a narrow character
      {"😀😀😀", 20, {"😀😀", "😀"}},
      {"第一行\n\n第三行", 0, {"第一行", "", "第三行"}},
      {"第一行很长\n短", 30, {"第一行", "很长", "短"}},
      {"中", 5, {"中"}},  // at least one character a line
      {"", 30, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextMetrics::wrap(c.text, Font::system(10), c.maxWidth), c.lines)
        << c.text << " @" << c.maxWidth;
  }
}

TEST(TextMetricsTest, MeasureKeepsWholeLinesWithinTheHeight) {
  const Font font = Font::system(10);  // lines of 12 points
  const std::string text = "这是一道很长的选择题目";
  EXPECT_EQ(TextMetrics::measure(text, font, {40, 0}), (Size{40, 36}));
  // Two lines take 24 and a third would need 36, so a height of 30 keeps two.
  EXPECT_EQ(TextMetrics::measure(text, font, {40, 30}), (Size{40, 24}));
  // The width is that of the longest line, 40, and not the 45 on offer.
  EXPECT_EQ(TextMetrics::measure(text, font, {45, 36}), (Size{40, 36}));
  // Zero leaves both directions unlimited: eleven wide characters on one line give 110 by 12.
  EXPECT_EQ(TextMetrics::measure(text, font, {0, 0}), (Size{110, 12}));
  EXPECT_EQ(TextMetrics::measure("abc", Font::system(17), {320, 1000}), (Size{26, 21}));
  EXPECT_EQ(TextMetrics::measure("", font, {100, 100}), (Size{0, 0}));
}

TEST(ColorTest, DescribeGivesHexWithAlpha) {
  EXPECT_EQ(Color::rgb255(255, 128, 0).describe(), "#FF8000FF");
  EXPECT_EQ(Color::clear().describe(), "#00000000");
  // Channels are scaled by 255 and rounded: 0.2 gives 51, hex 33, and 0.5 gives 127.5, which
  // becomes 128, hex 80.
  EXPECT_EQ((Color{0.2, 0.4, 0.6, 0.5}).describe(), "#33669980");
  // Channels outside 0 to 1 are clamped, so 2 reads as FF and -1 as 00.
  EXPECT_EQ((Color{2, -1, 0.5, 1}).describe(), "#FF0080FF");
}

}  // namespace
}  // namespace zorbe::platform
