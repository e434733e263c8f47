#include <gtest/gtest.h>

#include "app/StringExtension.h"

namespace zorbe {
namespace {

// Font size 10: a wide character advances 10, a narrow one 5, a line is 12 high.
TEST(StringExtensionTest, SizeWrapsWithinTheMaximumWidth) {
  const platform::Font font = platform::Font::system(10);
  EXPECT_EQ(sizeWithFont("你好", font, {100, 100}), (platform::Size{20, 12}));
  EXPECT_EQ(sizeWithFont("你好世界", font, {25, 100}), (platform::Size{20, 24}));
  EXPECT_EQ(sizeWithFont("你好世界", font, {25, 12}), (platform::Size{20, 12}));
  EXPECT_EQ(sizeWithFont("ab cd", font, {100, 100}), (platform::Size{25, 12}));
  EXPECT_EQ(sizeWithFont("", font, {100, 100}), (platform::Size{0, 0}));
}

}  // namespace
}  // namespace zorbe
