/*
 * Checks fixOrientation on a six-pixel bitmap whose pixels carry letters, so that a turned or
 * mirrored result can be read as rows of text. One parameterised test covers the eight
 * orientations against the rows a viewer should see; two more cover the image that needs no
 * redrawing and the empty one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image/FixOrientation.h"

namespace zorbe::platform {
namespace {

// Six pixels told apart by their red component: the letter's code.
Color letterColor(char letter) { return Color::rgb255(letter, 0, 0); }

// The stored 3 x 2 bitmap   A B C
//                           D E F
Image storedBitmap(ImageOrientation orientation, double scale = 1) {
  Image image(3, 2, scale);
  const std::string letters = "ABCDEF";
  // Index i goes to column i % 3 and row i / 3: i = 4 puts E at column 1, row 1.
  for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, letterColor(letters[i]));
  image.setOrientation(orientation);
  return image;
}

// Turns each pixel's red value back into its letter, top row first, the reverse of letterColor.
std::vector<std::string> rowsOf(const Image& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.pixelHeight(); ++y) {
    std::string row;
    for (int x = 0; x < image.pixelWidth(); ++x) row += static_cast<char>(image.pixel(x, y).red255());
    rows.push_back(row);
  }
  return rows;
}

struct OrientationCase {
  const char* name;
  ImageOrientation orientation;
  std::vector<std::string> upright;  // what a person sees, row by row
  // GoogleTest finds this by argument lookup and prints the case's name in a failure.
  friend void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }
};

class FixOrientationTest : public testing::TestWithParam<OrientationCase> {};

TEST_P(FixOrientationTest, RedrawsThePixelsAsDisplayedWithOrientationUp) {
  const auto& [name, orientation, upright] = GetParam();
  const Image stored = storedBitmap(orientation, 2);
  // The size the stored image reports with its orientation applied; the redrawn one must report
  // the same with orientation Up. Scale 2 shows that the scale is carried over rather than reset
  // to 1.
  const Size displayed = stored.size();

  const Image fixed = fixOrientation(stored);

  EXPECT_EQ(rowsOf(fixed), upright);
  EXPECT_EQ(fixed.orientation(), ImageOrientation::Up);
  EXPECT_EQ(fixed.size(), displayed);
  EXPECT_EQ(fixed.scale(), 2);
}

// Right is a quarter turn clockwise: the stored columns, each read from the bottom up, become the
// rows DA, EB, FC. Left reads them from the last column, top down: CF, BE, AD. These four sideways
// cases, mirrored ones included, turn 3 x 2 pixels into 2 x 3.
INSTANTIATE_TEST_SUITE_P(
    EveryOrientation, FixOrientationTest,
    testing::Values(OrientationCase{"Up", ImageOrientation::Up, {"ABC", "DEF"}},
                    OrientationCase{"Down", ImageOrientation::Down, {"FED", "CBA"}},
                    OrientationCase{"Left", ImageOrientation::Left, {"CF", "BE", "AD"}},
                    OrientationCase{"Right", ImageOrientation::Right, {"DA", "EB", "FC"}},
                    OrientationCase{"UpMirrored", ImageOrientation::UpMirrored, {"CBA", "FED"}},
                    OrientationCase{"DownMirrored", ImageOrientation::DownMirrored, {"DEF", "ABC"}},
                    OrientationCase{"LeftMirrored", ImageOrientation::LeftMirrored, {"AD", "BE", "CF"}},
                    OrientationCase{"RightMirrored", ImageOrientation::RightMirrored, {"FC", "EB", "DA"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixOrientationTest, UprightPhotoComesBackWithoutBeingRedrawn) {
  Image photo = storedBitmap(ImageOrientation::Up);
  // Taken before the move, as photo must not be relied on afterwards. The same address in the
  // result shows that the pixel buffer was handed through, not copied.
  const auto* pixels = photo.rgba().data();

  const Image fixed = fixOrientation(std::move(photo));

  EXPECT_EQ(fixed.rgba().data(), pixels);
  EXPECT_EQ(rowsOf(fixed), (std::vector<std::string>{"ABC", "DEF"}));
}

TEST(FixOrientationTest, EmptyImageStaysEmpty) {
  Image empty;
  // A sideways orientation keeps this off the upright case: even with no pixels to redraw, the
  // result must report Up.
  empty.setOrientation(ImageOrientation::Right);
  const Image fixed = fixOrientation(empty);
  EXPECT_TRUE(fixed.isNull());
  EXPECT_EQ(fixed.orientation(), ImageOrientation::Up);
}

}  // namespace
}  // namespace zorbe::platform
