/*
 * Draws small pictures into a temporary bundle, points the sandbox at it, and checks the helpers
 * that look a picture up by name: caps for stretching, a picture cut to a circle with a ring, and
 * a watermark. Results are checked by size, insets and single pixels, read in points through the
 * fixture's at().
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/store/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/PictureHelpers.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::platform {
namespace {

// A sandbox whose bundle holds the pictures a test draws.
class PictureHelpersTest : public testing::Test {
 protected:
  PictureHelpersTest() {
    const auto bundle = sandbox.root() / "test-bundle";
    std::filesystem::create_directories(bundle / "images");
    addPicture(bundle, "bubble_test", Image(31, 41, 1, Color::white()));
    addPicture(bundle, "avatar_test", Image(10, 10, 1, Color::rgb255(255, 0, 0)));
    addPicture(bundle, "background_test", Image(40, 30, 1, Color::white()));
    addPicture(bundle, "logo_test", Image(10, 10, 1, Color::black()));
    Sandbox::setRoot(sandbox.root() / "root", bundle);
    // Pictures are cached, so one kept from an earlier bundle could otherwise answer for a name
    // written here.
    Picture::clearCache();
  }
  ~PictureHelpersTest() override { Picture::clearCache(); }

  static void addPicture(const std::filesystem::path& bundle, const std::string& name, const Image& image) {
    // A failed ASSERT_TRUE leaves only this function; the constructor goes on with the next
    // picture.
    ASSERT_TRUE(writeFileAtomically(bundle / "images" / (name + ".png"), image.encodePNG()));
  }
  // The pixel of `image` under the point (x, y).
  static Color at(const Image& image, double x, double y) {
    // Points become pixels by the scale and are cut to whole numbers: at scale 2, 24.5 reads pixel
    // 49.
    return image.pixel(static_cast<int>(x * image.scale()), static_cast<int>(y * image.scale()));
  }

  TestSandbox sandbox;
};

TEST_F(PictureHelpersTest, StretchableAndResizableCapsComeFromHalfTheSize) {
  const Picture stretchable = resizedImageWithName("bubble_test");
  ASSERT_TRUE(stretchable.found());
  EXPECT_EQ(stretchable.size(), (Size{31, 41}));
  // Left 15 and top 20 (halves cut towards zero); the one point after each cap stretches.
  EXPECT_EQ(stretchable.capInsets(), (EdgeInsets{20, 15, 20, 15}));

  // Here the halves keep their fraction: 20.5 twice is the full 41, leaving no middle between the
  // caps.
  EXPECT_EQ(resizableImage("bubble_test").capInsets(), (EdgeInsets{20.5, 15.5, 20.5, 15.5}));

  const Picture missing = resizedImageWithName("no_such_picture");
  EXPECT_FALSE(missing.found());
  EXPECT_EQ(missing.name(), "no_such_picture");
}

TEST_F(PictureHelpersTest, CircleShowsThePictureInsideARing) {
  const Picture circle = circleImageWithName("avatar_test", 2, Color::rgb255(0, 0, 255));
  ASSERT_TRUE(circle.found());
  const Image& image = *circle.bitmap();
  // The ring of 2 adds to both sides: 10 + 2 + 2 = 14.
  EXPECT_EQ(circle.size(), (Size{14, 14}));
  EXPECT_EQ(image.scale(), Screen::mainScreen().scale);
  EXPECT_EQ(at(image, 7, 7), Color::rgb255(255, 0, 0));    // the picture at the centre
  EXPECT_EQ(at(image, 7, 0.5), Color::rgb255(0, 0, 255));  // the ring at the top
  EXPECT_EQ(at(image, 0.5, 0.5).alpha, 0);                 // outside the circle
}

TEST_F(PictureHelpersTest, WatermarkSitsFivePointsFromTheBottomRightCorner) {
  // The logo's left edge is 40 - 5 - 10 = 25 and its top 30 - 5 - 10 = 15.
  const Picture marked = waterImageWithBg("background_test", "logo_test");
  ASSERT_TRUE(marked.found());
  const Image& image = *marked.bitmap();
  EXPECT_EQ(marked.size(), (Size{40, 30}));
  // The logo covers (25, 15) to (35, 25).
  EXPECT_EQ(at(image, 25.5, 15.5), Color::black());
  EXPECT_EQ(at(image, 34.5, 24.5), Color::black());
  EXPECT_EQ(at(image, 35.5, 25.5), Color::white());
  EXPECT_EQ(at(image, 24.5, 15.5), Color::white());
}

}  // namespace
}  // namespace zorbe::platform
