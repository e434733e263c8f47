#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace zorbe::platform {

enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

// A bitmap with a scale and an orientation: RGBA, 8 bits a component, rows top to bottom.
class Image {
 public:
  Image() = default;
  Image(int pixelWidth, int pixelHeight, double scale = 1, Color fill = Color::clear());

  // PNG or JPEG; decoded pictures are upright (Up). Nullopt for other or damaged data.
  static std::optional<Image> decode(const std::string& bytes, double scale = 1);
  static std::optional<Image> readFile(const std::filesystem::path& path, double scale = 1);
  // The first frame of a GIF, still or animated, on the picture's whole canvas (GifFirstFrame.cpp).
  // Nullopt for other or damaged data.
  static std::optional<Image> decodeGIFFirstFrame(const std::string& bytes, double scale = 1);
  // The stored pixels, without the orientation (use upright() first to encode what is displayed).
  // Empty for a null image.
  std::string encodePNG() const;
  std::string encodeJPEG(int quality = 90) const;  // quality 1..100

  bool isNull() const { return width_ == 0 || height_ == 0; }
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }
  double scale() const { return scale_; }
  void setScale(double scale) { scale_ = scale; }
  ImageOrientation orientation() const { return orientation_; }
  void setOrientation(ImageOrientation o) { orientation_ = o; }
  // The size in points: pixels / scale, with width and height swapped for the Left/Right orientations.
  Size size() const;

  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color c);
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::vector<std::uint8_t>& rgba() { return rgba_; }

  // The picture as displayed, its pixels turned and flipped by the orientation; orientation Up,
  // same scale and size in points.
  Image upright() const;

  // Draws `source` as displayed (orientation applied) scaled into `destination` (in this image's
  // points): bilinear sampling, source-over blending by alpha.
  void draw(const Image& source, Rect destination);

 private:
  int width_ = 0, height_ = 0;
  double scale_ = 1;
  ImageOrientation orientation_ = ImageOrientation::Up;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace zorbe::platform
