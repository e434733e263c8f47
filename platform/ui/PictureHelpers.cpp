/*
 * Builds stretchable or decorated pictures from named bundle pictures. The stretchable ones only
 * attach cap insets and share the cached bitmap; the circle and the watermark draw into a new
 * canvas at the screen's scale and return an unnamed picture that is not cached.
 */
#include "platform/ui/PictureHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/Application.h"

namespace zorbe::platform {
namespace {

// Source-over blending of one RGBA pixel onto another (straight alpha).
void blendOnto(std::uint8_t* destination, const std::uint8_t* source) {
  // Colours are weighted by alpha and divided by the resulting alpha, as the bytes are not
  // premultiplied. A source of 200 with alpha 51 (0.2) over an opaque 100 gives 200 * 0.2 + 100 *
  // 0.8 = 120.
  const double sa = source[3] / 255.0, da = destination[3] / 255.0;
  const double outAlpha = sa + da * (1 - sa);
  // Both pixels are fully transparent; dividing by outAlpha would be a division by zero.
  if (outAlpha <= 0) {
    std::fill(destination, destination + 4, 0);
    return;
  }
  for (int c = 0; c < 3; ++c) {
    const double value = (source[c] * sa + destination[c] * da * (1 - sa)) / outAlpha;
    destination[c] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
  }
  destination[3] = static_cast<std::uint8_t>(std::lround(outAlpha * 255));
}

// A transparent canvas of `size` points at the screen's scale.
Image canvasOfSize(Size size) {
  const double scale = Screen::mainScreen().scale;
  return Image(static_cast<int>(std::lround(size.width * scale)),
               static_cast<int>(std::lround(size.height * scale)), scale);
}

}  // namespace

Picture resizedImageWithName(const std::string& name) {
  const Picture picture = Picture::named(name);
  const Size size = picture.size();
  // A width of 21 gives caps of 10 and 10, a width of 20 gives 10 and 9. For a missing picture the
  // size is zero and the far caps would be -1, hence the max.
  const double left = std::trunc(size.width / 2), top = std::trunc(size.height / 2);
  return picture.resizableWithCapInsets(
      {top, left, std::max(0.0, size.height - top - 1), std::max(0.0, size.width - left - 1)});
}

Picture resizableImage(const std::string& name) {
  const Picture picture = Picture::named(name);
  const Size size = picture.size();
  // The halves are not truncated here: a width of 21 gives 10.5 on each side.
  return picture.resizableWithCapInsets({size.height / 2, size.width / 2, size.height / 2, size.width / 2});
}

Picture circleImageWithName(const std::string& name, double borderWidth, Color borderColor) {
  const Picture picture = Picture::named(name);
  if (!picture.found()) return picture;
  const Size size = picture.size();
  // A picture 40 points wide with a border of 2 gives r = 22, a canvas 44 wide and an inner circle
  // of radius 20.
  const double b = borderWidth, r = (size.width + 2 * b) / 2;
  Image canvas = canvasOfSize({size.width + 2 * b, size.height + 2 * b});
  // The picture goes into a layer of its own, so the loop below can take its pixels for the inner
  // circle only.
  Image drawn(canvas.pixelWidth(), canvas.pixelHeight(), canvas.scale());
  drawn.draw(*picture.bitmap(), Rect(b, b, size.width, size.height));
  const std::uint8_t ring[4] = {static_cast<std::uint8_t>(borderColor.red255()),
                                static_cast<std::uint8_t>(borderColor.green255()),
                                static_cast<std::uint8_t>(borderColor.blue255()),
                                static_cast<std::uint8_t>(std::lround(borderColor.alpha * 255))};
  auto& pixels = canvas.rgba();
  const auto& picturePixels = drawn.rgba();
  const double scale = canvas.scale();
  for (int y = 0; y < canvas.pixelHeight(); ++y) {
    for (int x = 0; x < canvas.pixelWidth(); ++x) {
      // Measured in points from the pixel's centre: at scale 2, pixel 0 lies at 0.25. Pixels
      // beyond r keep the canvas's transparency.
      const double distance = std::hypot((x + 0.5) / scale - r, (y + 0.5) / scale - r);
      if (distance > r) continue;
      // The ring colour fills the whole circle; the picture shows through the inner one.
      const std::size_t at = (static_cast<std::size_t>(y) * canvas.pixelWidth() + x) * 4;
      std::memcpy(&pixels[at], ring, 4);
      if (distance <= r - b) blendOnto(&pixels[at], &picturePixels[at]);
    }
  }
  return Picture::fromImage(std::move(canvas));
}

Picture waterImageWithBg(const std::string& background, const std::string& logo) {
  const Picture back = Picture::named(background), mark = Picture::named(logo);
  // Without a logo the background comes back unchanged, name included.
  if (!back.found() || !mark.found()) return back;
  const Size backSize = back.size(), logoSize = mark.size();
  Image canvas = canvasOfSize(backSize);
  canvas.draw(*back.bitmap(), Rect(0, 0, backSize.width, backSize.height));
  // On a 200 by 100 background, a 40 by 20 logo starts at (155, 75).
  canvas.draw(*mark.bitmap(), Rect(backSize.width - logoSize.width - 5, backSize.height - logoSize.height - 5,
                                   logoSize.width, logoSize.height));
  return Picture::fromImage(std::move(canvas));
}

}  // namespace zorbe::platform
