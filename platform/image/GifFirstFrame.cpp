// The first frame of a GIF (still or animated) through giflib: the frame drawn on the logical
// screen, transparent where the frame leaves it uncovered or marks its transparent index.
#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "platform/image/Image.h"

namespace zorbe::platform {

namespace {

// Applies to the logical screen and again to the frame's own raster, since each is declared
// separately and each sizes an allocation. The 64-bit type keeps the products from wrapping before
// they are compared.
constexpr std::uint64_t kMaxGifPixels = 40'000'000;

// The string is borrowed, so it must outlive the giflib handle. The read callback keeps at no
// greater than the string's size, so its subtraction cannot wrap.
struct MemoryReader {
  const std::string* bytes;
  std::size_t at = 0;
};

// Hands over what is left when giflib asks for more; the short count tells giflib that the data
// has ended, and the decoding call then fails.
int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t left = reader->bytes->size() - reader->at;
  const std::size_t count = std::min<std::size_t>(left, static_cast<std::size_t>(length < 0 ? 0 : length));
  std::memcpy(out, reader->bytes->data() + reader->at, count);
  reader->at += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

}  // namespace

// Walks the GIF records in file order and returns at the first image descriptor, so later frames
// are not decoded. The handle's deleter closes it on every return path.
std::optional<Image> Image::decodeGIFFirstFrame(const std::string& bytes, double scale) {
  MemoryReader reader{&bytes};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, &readFromMemory, &error));
  if (!gif) return std::nullopt;
  const auto screenWidth = static_cast<std::uint64_t>(gif->SWidth > 0 ? gif->SWidth : 0);
  const auto screenHeight = static_cast<std::uint64_t>(gif->SHeight > 0 ? gif->SHeight : 0);
  if (screenWidth == 0 || screenHeight == 0 || screenWidth * screenHeight > kMaxGifPixels)
    return std::nullopt;
  // This constant is negative, so without a graphics control extension no colour index matches it
  // and nothing is treated as transparent.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return std::nullopt;
    if (type == TERMINATE_RECORD_TYPE) return std::nullopt;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return std::nullopt;
      // The first byte of an extension block is its length, and the payload starts one byte later.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
          transparent = control.TransparentColor;
      }
      // The remaining sub-blocks must be consumed up to the null block, or the next record type
      // would be read from the middle of the extension.
      while (block) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return std::nullopt;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return std::nullopt;
    const GifImageDesc& frame = gif->Image;
    // A frame's own palette takes precedence over the screen's shared one.
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors || frame.Width <= 0 || frame.Height <= 0 ||
        static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height) > kMaxGifPixels) {
      return std::nullopt;
    }
    std::vector<GifPixelType> raster(static_cast<std::size_t>(frame.Width) *
                                     static_cast<std::size_t>(frame.Height));
    // Interlaced frames come in four passes of rows.
    static constexpr int kOffsets[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    // With 8 interlaced rows the passes deliver row 0, then 4, then 2 and 6, then 1, 3, 5 and 7.
    // Each line is written straight to its final row.
    for (int pass = 0; pass < passes; ++pass) {
      const int first = frame.Interlace ? kOffsets[pass] : 0, step = frame.Interlace ? kSteps[pass] : 1;
      for (int row = first; row < frame.Height; row += step) {
        if (DGifGetLine(gif.get(), raster.data() + static_cast<std::size_t>(row) * frame.Width,
                        frame.Width) == GIF_ERROR) {
          return std::nullopt;
        }
      }
    }
    Image image(static_cast<int>(screenWidth), static_cast<int>(screenHeight), scale);
    for (int y = 0; y < frame.Height; ++y) {
      const int screenY = frame.Top + y;
      // A frame may reach past the screen, so the overhanging rows and columns are dropped. The
      // sign is tested first because the cast would turn a negative into a huge value.
      if (screenY < 0 || static_cast<std::uint64_t>(screenY) >= screenHeight) continue;
      for (int x = 0; x < frame.Width; ++x) {
        const int screenX = frame.Left + x;
        if (screenX < 0 || static_cast<std::uint64_t>(screenX) >= screenWidth) continue;
        const int index = raster[static_cast<std::size_t>(y) * frame.Width + x];
        // Skipped pixels keep the clear fill the image was created with. An index beyond the
        // palette is treated the same way, which keeps the lookup in bounds.
        if (index == transparent || index >= colors->ColorCount) continue;
        const GifColorType& c = colors->Colors[index];
        image.setPixel(screenX, screenY, Color::rgb255(c.Red, c.Green, c.Blue));
      }
    }
    return image;
  }
}

}  // namespace zorbe::platform
