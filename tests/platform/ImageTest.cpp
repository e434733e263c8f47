/*
 * Checks Image on pictures small enough to work out by hand: encoding and decoding, drawing with
 * scaling, clipping and blending, and turning by orientation. A 2 × 2 picture with four different
 * colours feeds several tests, since any flip or turn of it can be told from the others. Pixel
 * access counts in pixels, while sizes and drawing rectangles are in points, with the image's
 * scale linking the two. PNG results are compared exactly and JPEG ones within a tolerance.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/image/Image.h"

namespace zorbe::platform {
namespace {

const Color kRed = Color::rgb255(255, 0, 0), kGreen = Color::rgb255(0, 255, 0),
            kBlue = Color::rgb255(0, 0, 255);

// A 2 × 2 picture: red green / blue white.
Image quad() {
  Image image(2, 2);
  image.setPixel(0, 0, kRed);
  image.setPixel(1, 0, kGreen);
  image.setPixel(0, 1, kBlue);
  image.setPixel(1, 1, Color::white());
  return image;
}

std::string rgbaText(const Image& image, int x, int y) {
  const Color c = image.pixel(x, y);
  // Alpha is a fraction and is rounded to the nearest byte: 0.5 * 255 + 0.5 is 128, so half opaque
  // prints as 128.
  return std::to_string(c.red255()) + "," + std::to_string(c.green255()) + "," + std::to_string(c.blue255()) +
         "," + std::to_string(static_cast<int>(c.alpha * 255 + 0.5));
}

TEST(ImageTest, PngRoundTripKeepsEveryByte) {
  Image image = quad();
  // A half-transparent pixel with small colour values would show any loss from multiplying the
  // colours by alpha and dividing again.
  image.setPixel(1, 1, Color::rgb255(10, 20, 30, 0.5));
  const auto decoded = Image::decode(image.encodePNG(), 2);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixelWidth(), 2);
  EXPECT_EQ(decoded->scale(), 2);
  EXPECT_EQ(decoded->rgba(), image.rgba());
  // Two pixels at scale 2 make one point. The scale comes from the argument to decode.
  EXPECT_EQ(decoded->size(), (Size{1, 1}));
}

TEST(ImageTest, JpegRoundTripIsCloseAndOpaque) {
  Image image(32, 16, 1, kBlue);
  // A single red pixel stretched over the left half leaves red in columns 0 to 15 and blue from 16
  // on.
  image.draw(Image(1, 1, 1, kRed), Rect(0, 0, 16, 16));
  const std::string jpeg = image.encodeJPEG(90);
  ASSERT_FALSE(jpeg.empty());
  const auto decoded = Image::decode(jpeg);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->pixelWidth(), 32);
  ASSERT_EQ(decoded->pixelHeight(), 16);
  const struct {
    int x, y;
    Color expected;
  } probes[] = {{4, 8, kRed}, {27, 8, kBlue}};
  // JPEG smears colours near an edge, so the probes sit eleven columns away from it, at 4 and 27,
  // and still allow a difference of 8.
  for (const auto& p : probes) {
    const Color c = decoded->pixel(p.x, p.y);
    EXPECT_NEAR(c.red255(), p.expected.red255(), 8) << p.x;
    EXPECT_NEAR(c.green255(), p.expected.green255(), 8) << p.x;
    EXPECT_NEAR(c.blue255(), p.expected.blue255(), 8) << p.x;
    EXPECT_EQ(c.alpha, 1);
  }
  EXPECT_LT(image.encodeJPEG(10).size(), jpeg.size());
}

TEST(ImageTest, DecodingRefusesWhatIsNotAPicture) {
  const std::string png = quad().encodePNG();
  // Nothing at all, a bare signature, a PNG cut in half, and a JPEG start followed by junk. The
  // last has its length spelled out: 4 marker bytes and 7 letters make 11.
  for (const std::string& bad : {std::string(), std::string("GIF89a"), png.substr(0, png.size() / 2),
                                 std::string("\xFF\xD8\xFF\xE0garbage", 11)}) {
    EXPECT_FALSE(Image::decode(bad)) << bad.size();
  }
  EXPECT_FALSE(Image::readFile("/nonexistent/picture.png"));
  EXPECT_EQ(Image().encodePNG(), "");
  EXPECT_EQ(Image().encodeJPEG(), "");
}

TEST(ImageTest, DrawScalesBilinearly) {
  Image canvas(4, 4);
  canvas.draw(quad(), Rect(0, 0, 4, 4));
  // The corner pixels' centres fall outside the outermost source centres, so the nearest source
  // pixel is used unmixed.
  EXPECT_EQ(rgbaText(canvas, 0, 0), "255,0,0,255");
  EXPECT_EQ(rgbaText(canvas, 3, 0), "0,255,0,255");
  EXPECT_EQ(rgbaText(canvas, 0, 3), "0,0,255,255");
  EXPECT_EQ(rgbaText(canvas, 3, 3), "255,255,255,255");
  // The centre of canvas pixel 1 lies at 1.5 / 2 = 0.75 in the source, a quarter of the way from
  // red's centre at 0.5 to green's at 1.5. That gives 255 * 0.75 = 191 and 255 * 0.25 = 64.
  EXPECT_EQ(rgbaText(canvas, 1, 0), "191,64,0,255");  // three quarters red, a quarter green

  // Unscaled at an offset, the pixels are copied exactly and the rest is left alone.
  Image copy(4, 4);
  copy.draw(quad(), Rect(1, 1, 2, 2));
  EXPECT_EQ(copy.pixel(1, 1), kRed);
  EXPECT_EQ(copy.pixel(2, 2), Color::white());
  EXPECT_EQ(copy.pixel(0, 0), Color::clear());
  EXPECT_EQ(copy.pixel(3, 3), Color::clear());

  // Destination rectangles are in points; parts outside the canvas are clipped.
  Image retina(4, 4, 2);
  // At scale 2 the point (1, 1) is pixel (2, 2), and 5 points would run on to pixel 12, far past
  // the canvas edge at 4.
  retina.draw(Image(1, 1, 1, kBlue), Rect(1, 1, 5, 5));
  EXPECT_EQ(retina.pixel(1, 1), Color::clear());
  EXPECT_EQ(retina.pixel(2, 2), kBlue);
  EXPECT_EQ(retina.pixel(3, 3), kBlue);
}

TEST(ImageTest, DrawBlendsSourceOver) {
  const Image halfRed(1, 1, 1, Color{1, 0, 0, 0.5});
  // Half alpha is stored as 128 of 255. Over white, green becomes 255 * 127 / 255 = 127. Over
  // half-opaque blue, the alpha is 128 + 128 * 127 / 255, about 192, and red is 255 * 128 /
  // 191.75, about 170: colours are divided by the resulting alpha, not kept multiplied.
  const struct {
    Color under;
    std::string result;
  } cases[] = {
      {Color::white(), "255,127,127,255"},
      {Color::clear(), "255,0,0,128"},
      {Color{0, 0, 1, 0.5}, "170,0,85,192"},
  };
  for (const auto& c : cases) {
    Image canvas(1, 1, 1, c.under);
    canvas.draw(halfRed, Rect(0, 0, 1, 1));
    EXPECT_EQ(rgbaText(canvas, 0, 0), c.result) << c.under.describe();
  }
  Image canvas(1, 1, 1, kGreen);
  canvas.draw(Image(1, 1), Rect(0, 0, 1, 1));  // fully transparent: nothing changes
  EXPECT_EQ(canvas.pixel(0, 0), kGreen);
}

TEST(ImageTest, OrientationTurnsTheDisplayedPicture) {
  // The stored quad is  R G / B W ; each row lists the displayed picture in reading order.
  const struct {
    ImageOrientation orientation;
    const char* shown;
  } cases[] = {
      {ImageOrientation::Up, "RGBW"},           {ImageOrientation::Down, "WBGR"},
      {ImageOrientation::UpMirrored, "GRWB"},   {ImageOrientation::DownMirrored, "BWRG"},
      {ImageOrientation::Right, "BRWG"},        {ImageOrientation::Left, "GWRB"},
      {ImageOrientation::LeftMirrored, "RBGW"}, {ImageOrientation::RightMirrored, "WGBR"},
  };
  // Any other colour becomes '?', so a blended or misplaced pixel fails the comparison instead of
  // passing for a near match.
  auto letter = [](Color c) {
    return c == kRed ? 'R' : c == kGreen ? 'G' : c == kBlue ? 'B' : c == Color::white() ? 'W' : '?';
  };
  for (const auto& c : cases) {
    Image image = quad();
    image.setOrientation(c.orientation);
    const Image up = image.upright();
    EXPECT_EQ(up.orientation(), ImageOrientation::Up);
    const std::string shown{letter(up.pixel(0, 0)), letter(up.pixel(1, 0)), letter(up.pixel(0, 1)),
                            letter(up.pixel(1, 1))};
    EXPECT_EQ(shown, c.shown) << static_cast<int>(c.orientation);

    Image canvas(2, 2);
    canvas.draw(image, Rect(0, 0, 2, 2));
    // Drawing must apply the orientation just as upright() does. Source and canvas have the same
    // size, so no blending occurs and the bytes can be compared.
    EXPECT_EQ(canvas.rgba(), up.rgba()) << static_cast<int>(c.orientation);
  }
}

TEST(ImageTest, SizeIsInPointsAndTurnsSideways) {
  const struct {
    ImageOrientation orientation;
    Size size;
  } cases[] = {
      {ImageOrientation::Up, {3, 1}},
      {ImageOrientation::Down, {3, 1}},
      {ImageOrientation::Left, {1, 3}},
      {ImageOrientation::Right, {1, 3}},
      {ImageOrientation::UpMirrored, {3, 1}},
      {ImageOrientation::LeftMirrored, {1, 3}},
      {ImageOrientation::RightMirrored, {1, 3}},
  };
  for (const auto& c : cases) {
    // 6 × 2 pixels at scale 2 are 3 × 1 points; the sideways orientations swap that to 1 × 3.
    Image photo(6, 2, 2);
    photo.setOrientation(c.orientation);
    EXPECT_EQ(photo.size(), c.size) << static_cast<int>(c.orientation);
    const Image up = photo.upright();
    EXPECT_EQ(up.size(), c.size);
    EXPECT_EQ(up.scale(), 2);
  }
  EXPECT_TRUE(Image(0, 5).isNull());
  // A negative side gives a null image with no pixels, so it is not turned into a huge buffer
  // size.
  EXPECT_TRUE(Image(-3, 5).isNull());
  EXPECT_EQ(Image(-3, 5).rgba().size(), 0u);
}

}  // namespace
}  // namespace zorbe::platform
