/*
 * Converts PNG and JPEG data to RGBA pixels and back, and turns, edits and blends those pixels.
 * decode picks a decoder from the leading bytes; the decoder checks the header's dimensions before
 * allocating, then lets the library write directly into the new image's buffer. The pixel code
 * shares one tightly packed buffer, four bytes a pixel with colour not premultiplied, addressed in
 * stored coordinates. Orientation matters only to size, upright and draw, and draw calls upright
 * before it samples.
 */
#include "platform/image/Image.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>

#include "platform/store/Sandbox.h"

namespace zorbe::platform {

namespace {

// Pictures larger than this are refused when decoding (256 MB of pixels), so that a hostile header
// cannot make us allocate without bound.
constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t{1} << 26;

// The negated test also sends NaN to 0, which a plain "component <= 0" would let through to the
// rounding. 0.5 becomes 127.5 and rounds to 128.
std::uint8_t toByte(double component) {
  if (!(component > 0)) return 0;
  return static_cast<std::uint8_t>(std::lround(std::min(component, 1.0) * 255.0));
}

// The callers pass dimensions of at most 32 bits, so the 64-bit product cannot wrap. 8192 × 8192
// is exactly the limit and passes; passing also means that each side fits in an int.
bool fitsLimit(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxDecodedPixels;
}

// These four include a quarter turn, so the displayed width is the stored height and the reverse.
bool isSideways(ImageOrientation o) {
  return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
         o == ImageOrientation::RightMirrored;
}

// The stored pixel shown at (u, v) of the displayed picture, for a stored bitmap of w × h pixels.
// Right is the stored bitmap turned 90° clockwise (a phone photo taken upright), Left 90°
// counterclockwise; the mirrored forms are flipped left to right before turning.
std::pair<int, int> storedPixel(ImageOrientation o, int w, int h, int u, int v) {
  // For a stored bitmap of 4 × 3 turned Right, the display is 3 × 4 and its top left (0, 0) comes
  // from (0, 2), the stored bottom left. LeftMirrored reduces to swapping the two coordinates.
  switch (o) {
    case ImageOrientation::Up:
      return {u, v};
    case ImageOrientation::Down:
      return {w - 1 - u, h - 1 - v};
    case ImageOrientation::Left:
      return {w - 1 - v, u};
    case ImageOrientation::Right:
      return {v, h - 1 - u};
    case ImageOrientation::UpMirrored:
      return {w - 1 - u, v};
    case ImageOrientation::DownMirrored:
      return {u, h - 1 - v};
    case ImageOrientation::LeftMirrored:
      return {v, u};
    case ImageOrientation::RightMirrored:
      return {w - 1 - v, h - 1 - u};
  }
  return {u, v};
}

// The read has two stages: the first parses the header, and the second converts the pixels to the
// format set in between.
std::optional<Image> decodePNG(const std::string& bytes, double scale) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
  if (!fitsLimit(png.width, png.height)) {
    // A read that has begun holds libpng memory until it is finished or freed, so giving up here
    // must release it.
    png_image_free(&png);
    return std::nullopt;
  }
  // Replaces the file's own format, which the first stage stored here, so that palette, grey and
  // 16-bit pictures also arrive as 8-bit RGBA.
  png.format = PNG_FORMAT_RGBA;
  Image image(static_cast<int>(png.width), static_cast<int>(png.height), scale);
  // A row stride of 0 means tightly packed rows, which is how the image's buffer is laid out.
  if (!png_image_finish_read(&png, nullptr, image.rgba().data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

// Owns the handle so that each early return releases it. Copying is disabled because two owners
// would destroy it twice.
struct TurboJpegHandle {
  tjhandle handle;
  explicit TurboJpegHandle(tjhandle h) : handle(h) {}
  ~TurboJpegHandle() {
    if (handle) tjDestroy(handle);
  }
  TurboJpegHandle(const TurboJpegHandle&) = delete;
  TurboJpegHandle& operator=(const TurboJpegHandle&) = delete;
};

std::optional<Image> decodeJPEG(const std::string& bytes, double scale) {
  TurboJpegHandle tj(tjInitDecompress());
  if (!tj.handle) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  // The header is read first because the destination buffer must have its full size before
  // decompression starts.
  if (tjDecompressHeader3(tj.handle, data, bytes.size(), &width, &height, &subsampling, &colorspace) != 0) {
    return std::nullopt;
  }
  if (width <= 0 || height <= 0 ||
      !fitsLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
    return std::nullopt;
  }
  Image image(width, height, scale);
  // Warnings (a slightly damaged stream) still give a picture; only fatal errors fail.
  if (tjDecompress2(tj.handle, data, bytes.size(), image.rgba().data(), width, 0, height, TJPF_RGBA,
                    TJFLAG_ACCURATEDCT) != 0 &&
      tjGetErrorCode(tj.handle) == TJERR_FATAL) {
    return std::nullopt;
  }
  return image;
}

}  // namespace

// Negative sides become 0, and a scale that is zero, negative or NaN becomes 1, so size() can
// divide by it.
Image::Image(int pixelWidth, int pixelHeight, double scale, Color fill)
    : width_(std::max(pixelWidth, 0)), height_(std::max(pixelHeight, 0)), scale_(scale > 0 ? scale : 1) {
  // If one side is zero both become zero, so a null image has no pixels and no leftover width or
  // height.
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  const std::array<std::uint8_t, 4> bytes{toByte(fill.red), toByte(fill.green), toByte(fill.blue),
                                          toByte(fill.alpha)};
  rgba_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  for (std::size_t i = 0; i < rgba_.size(); i += 4) std::copy(bytes.begin(), bytes.end(), rgba_.begin() + i);
}

std::optional<Image> Image::decode(const std::string& bytes, double scale) {
  static constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The length is tested first, so the comparison never reads past the end of short data.
  if (bytes.size() >= sizeof kPngSignature &&
      std::equal(std::begin(kPngSignature), std::end(kPngSignature), data)) {
    return decodePNG(bytes, scale);
  }
  if (bytes.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    return decodeJPEG(bytes, scale);
  return std::nullopt;
}

std::optional<Image> Image::readFile(const std::filesystem::path& path, double scale) {
  // The qualification is needed: inside this class a plain readFile would name the member itself.
  const auto bytes = platform::readFile(path);
  if (!bytes) return std::nullopt;
  return decode(*bytes, scale);
}

// Encoding writes the stored pixels; the orientation is not recorded (turn the picture upright first
// where the reader must see it as displayed).
std::string Image::encodePNG() const {
  if (isNull()) return {};
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width_);
  png.height = static_cast<png_uint_32>(height_);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no output buffer this call only reports the size needed; the second call writes the data
  // and sets size to the bytes used, to which the string is then cut.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba_.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgba_.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::string Image::encodeJPEG(int quality) const {
  if (isNull()) return {};
  TurboJpegHandle tj(tjInitCompress());
  if (!tj.handle) return {};
  // Starting from null makes TurboJPEG allocate the output buffer itself. It must be released with
  // tjFree, so ownership is taken before the result is checked and a failed call cannot leak it.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // JPEG has no alpha: the colour of each pixel is written as stored.
  const int result = tjCompress2(tj.handle, rgba_.data(), width_, 0, height_, TJPF_RGBA, &jpeg, &size,
                                 TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
  std::unique_ptr<unsigned char, decltype(&tjFree)> owned(jpeg, &tjFree);
  if (result != 0 || !jpeg) return {};
  return std::string(reinterpret_cast<const char*>(jpeg), size);
}

// A 4032 × 3024 bitmap at scale 2 measures 2016 × 1512 points, or 1512 × 2016 when the orientation
// is sideways.
Size Image::size() const {
  const double w = width_ / scale_, h = height_ / scale_;
  return isSideways(orientation_) ? Size{h, w} : Size{w, h};
}

// Coordinates are stored pixels, before orientation and scale. Outside the bitmap the result is
// clear, and setPixel ignores such positions.
Color Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

void Image::setPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = toByte(c.red);
  p[1] = toByte(c.green);
  p[2] = toByte(c.blue);
  p[3] = toByte(c.alpha);
}

// Loops over the destination and looks up the source of each pixel, so every output pixel is
// written exactly once. The new image starts with orientation Up, so calling this again changes
// nothing.
Image Image::upright() const {
  if (orientation_ == ImageOrientation::Up) return *this;
  const bool sideways = isSideways(orientation_);
  Image out(sideways ? height_ : width_, sideways ? width_ : height_, scale_);
  for (int v = 0; v < out.height_; ++v) {
    for (int u = 0; u < out.width_; ++u) {
      const auto [x, y] = storedPixel(orientation_, width_, height_, u, v);
      std::copy_n(&rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4], 4,
                  &out.rgba_[(static_cast<std::size_t>(v) * out.width_ + u) * 4]);
    }
  }
  return out;
}

// Scaling samples the source bilinearly (premultiplied, edges clamped) at the centre of every
// destination pixel whose centre lies in the destination; the sample is laid over the pixel with
// source-over blending. The source is drawn as displayed, its orientation applied.
void Image::draw(const Image& source, Rect destination) {
  if (isNull() || source.isNull()) return;
  // Holds the turned copy for the whole call, because shown may refer to it.
  std::optional<Image> turned;
  if (source.orientation() != ImageOrientation::Up) turned = source.upright();
  const Image& shown = turned ? *turned : source;
  const double left = destination.x() * scale_, top = destination.y() * scale_;
  const double width = destination.width() * scale_, height = destination.height() * scale_;
  // Written as negations so that a NaN size is rejected as well as an empty or negative one.
  if (!(width > 0) || !(height > 0)) return;

  // Pixel px is covered when its centre px + 0.5 is at or after the left edge and before the right
  // one. Edges at 10.3 and 12.5 give 10 up to but not including 12, so rectangles that share an
  // edge do not both paint a pixel.
  const int x0 = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
  const int y0 = std::max(0, static_cast<int>(std::ceil(top - 0.5)));
  const int x1 = std::min(width_, static_cast<int>(std::ceil(left + width - 0.5)));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(top + height - 0.5)));

  // Premultiplied components (0..255) of a shown pixel, clamped to the edges.
  auto premultiplied = [&](int x, int y, std::array<double, 4>& sum, double weight) {
    x = std::clamp(x, 0, shown.width_ - 1);
    y = std::clamp(y, 0, shown.height_ - 1);
    const std::uint8_t* p = &shown.rgba_[(static_cast<std::size_t>(y) * shown.width_ + x) * 4];
    const double alpha = p[3] / 255.0;
    // Weighting colour by alpha keeps the hidden colour of transparent pixels from bleeding into
    // their neighbours.
    for (int i = 0; i < 3; ++i) sum[i] += weight * p[i] * alpha;
    sum[3] += weight * p[3];
  };

  for (int py = y0; py < y1; ++py) {
    // Converts the pixel's centre to a source row, where whole numbers are row centres. Stretching
    // 2 rows over 4 gives -0.25 for the first pixel and 0.25 for the second, which mixes 75% of
    // row 0 with 25% of row 1. Negative results need floor, since a cast alone would round them
    // towards zero.
    const double sy = (py + 0.5 - top) / height * shown.height_ - 0.5;
    const int iy = static_cast<int>(std::floor(sy));
    const double fy = sy - iy;
    for (int px = x0; px < x1; ++px) {
      const double sx = (px + 0.5 - left) / width * shown.width_ - 0.5;
      const int ix = static_cast<int>(std::floor(sx));
      const double fx = sx - ix;
      std::array<double, 4> s{};  // premultiplied colour, alpha on 0..255
      // The four weights add up to 1. With fx 0.25 and fy 0.5 they are 0.375, 0.125, 0.375 and
      // 0.125.
      premultiplied(ix, iy, s, (1 - fx) * (1 - fy));
      premultiplied(ix + 1, iy, s, fx * (1 - fy));
      premultiplied(ix, iy + 1, s, (1 - fx) * fy);
      premultiplied(ix + 1, iy + 1, s, fx * fy);

      std::uint8_t* d = &rgba_[(static_cast<std::size_t>(py) * width_ + px) * 4];
      const double sourceAlpha = s[3] / 255.0, destinationAlpha = d[3] / 255.0;
      const double alpha = sourceAlpha + destinationAlpha * (1 - sourceAlpha);
      // Nothing is visible here, and the division below would be by zero.
      if (alpha <= 0) {
        std::fill_n(d, 4, 0);
        continue;
      }
      for (int i = 0; i < 3; ++i) {
        // Dividing by the result's alpha returns to the stored, non-premultiplied form. A
        // premultiplied 100 at half alpha over an opaque 50 gives (100 + 50 × 0.5) / 1 = 125.
        const double value = (s[i] + d[i] * destinationAlpha * (1 - sourceAlpha)) / alpha;
        d[i] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
      }
      d[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255.0), 0L, 255L));
    }
  }
}

}  // namespace zorbe::platform
