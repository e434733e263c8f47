#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zorbe::platform {

// The glyphs of the screen's texts, drawn by FreeType from one font file: the Debian CJK font
// (fonts-wqy-microhei) unless the environment's ZORBE_FONT names another file. The file is opened
// on first use; when it cannot be, `fontError` says why and nothing is drawn. Thread-safe.
class GlyphRenderer {
 public:
  static GlyphRenderer& shared();
  // ZORBE_FONT when set and not empty, else the build's default (ZORBE_FONT_FILE).
  static std::filesystem::path defaultFontPath();

  GlyphRenderer();
  ~GlyphRenderer();
  GlyphRenderer(const GlyphRenderer&) = delete;
  GlyphRenderer& operator=(const GlyphRenderer&) = delete;

  // Uses another font file from the next glyph on (tests; the program keeps the default).
  void setFontPath(std::filesystem::path path);
  std::filesystem::path fontPath() const;
  // Why no text can be drawn (the file is missing or FreeType cannot read it); nullopt when the
  // font is usable.
  std::optional<std::string> fontError();

  // A glyph's coverage bitmap (0..255, rows top to bottom) and its placement in pixels: the bitmap's
  // left edge and top edge relative to the pen on the baseline (top is up), and the pen's advance.
  struct Glyph {
    int width = 0, height = 0;
    int left = 0, top = 0;
    double advance = 0;
    std::vector<std::uint8_t> coverage;
  };
  // The glyph of `character` at `pixelSize` pixels to the em, condensed horizontally by `xScale`
  // (1: as designed) and emboldened for a bold font. Null when the font is not usable.
  std::shared_ptr<const Glyph> glyph(char32_t character, double pixelSize, bool bold, double xScale = 1);

  // The font's ascender and descender (below the baseline, positive) at `pixelSize`, in pixels.
  struct Metrics {
    double ascender = 0, descender = 0;
  };
  Metrics metrics(double pixelSize);

 private:
  struct Face;
  bool ensureFace();  // with mutex_ held
  bool setSize(double pixelSize);

  mutable std::mutex mutex_;
  std::filesystem::path path_;
  std::unique_ptr<Face> face_;
  std::optional<std::string> error_;
  bool tried_ = false;
};

}  // namespace zorbe::platform
