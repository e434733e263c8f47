/*
 * Turns characters into coverage bitmaps with FreeType and caches them. A request first opens the
 * font if that has not been tried, then looks up the rounded size, weight and condensing, and only
 * on a miss sets the size on the face, loads, thickens and renders. The face, its current size and
 * the cache are shared and change along the way, so `glyph` and `metrics` hold the mutex
 * throughout, and `ensureFace` and `setSize` rely on their caller holding it.
 */
#include "platform/ui/GlyphRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#ifndef ZORBE_FONT_FILE
#define ZORBE_FONT_FILE "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace zorbe::platform {
namespace {

// Glyphs kept between texts; past this many the cache starts again.
constexpr std::size_t kCachedGlyphs = 8192;
// Sizes beyond this are drawn at it (a hostile font size must not make megapixel glyphs).
constexpr double kLargestPixelSize = 1024;

// FreeType's 26.6 fixed point counts 64ths of a pixel: 12.5 becomes 800.
long to26dot6(double value) { return std::lround(value * 64); }

}  // namespace

struct GlyphRenderer::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  long size = -1;  // the size set on the face, 26.6
  using Key = std::tuple<char32_t, long, bool, long>;
  std::map<Key, std::shared_ptr<const Glyph>> glyphs;
  // The face must go before the library it belongs to; either is null when opening stopped
  // half-way.
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

GlyphRenderer& GlyphRenderer::shared() {
  static GlyphRenderer renderer;
  return renderer;
}

std::filesystem::path GlyphRenderer::defaultFontPath() {
  if (const char* chosen = std::getenv("ZORBE_FONT"); chosen && *chosen) return chosen;
  return ZORBE_FONT_FILE;
}

GlyphRenderer::GlyphRenderer() : path_(defaultFontPath()) {}

GlyphRenderer::~GlyphRenderer() = default;

void GlyphRenderer::setFontPath(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
  // Dropping the face drops its cached glyphs too, and clearing `tried_` lets the next request
  // open the new file.
  face_.reset();
  error_.reset();
  tried_ = false;
}

std::filesystem::path GlyphRenderer::fontPath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

std::optional<std::string> GlyphRenderer::fontError() {
  std::lock_guard lock(mutex_);
  ensureFace();
  return error_;
}

bool GlyphRenderer::ensureFace() {
  // One attempt per path: a failure is remembered with its error, so a font file put there later
  // goes unnoticed until `setFontPath` is called.
  if (tried_) return face_ != nullptr;
  tried_ = true;
  const std::string advice = " (set ZORBE_FONT to a TrueType or OpenType font file)";
  std::error_code code;
  if (!std::filesystem::is_regular_file(path_, code)) {
    error_ = "the font " + path_.string() + " is not there" + advice;
    return false;
  }
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) {
    face->library = nullptr;
    error_ = "FreeType did not start";
    return false;
  }
  // The first face of a collection (the proportional one of the CJK font).
  if (FT_New_Face(face->library, path_.c_str(), 0, &face->face) != 0) {
    face->face = nullptr;
    error_ = "the font " + path_.string() + " cannot be read" + advice;
    return false;
  }
  if (!FT_IS_SCALABLE(face->face)) {
    error_ = "the font " + path_.string() + " has no outlines" + advice;
    return false;
  }
  FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
  face_ = std::move(face);
  return true;
}

bool GlyphRenderer::setSize(double pixelSize) {
  const long size = to26dot6(std::clamp(pixelSize, 1.0, kLargestPixelSize));
  if (size == face_->size) return true;
  // At 72 dots per inch one point is one pixel, so the size can be given in pixels.
  if (FT_Set_Char_Size(face_->face, 0, size, 72, 72) != 0) return false;
  face_->size = size;
  return true;
}

std::shared_ptr<const GlyphRenderer::Glyph> GlyphRenderer::glyph(char32_t character, double pixelSize,
                                                                 bool bold, double xScale) {
  if (!std::isfinite(pixelSize) || !std::isfinite(xScale)) return nullptr;
  xScale = std::clamp(xScale, 0.1, 1.0);
  std::lock_guard lock(mutex_);
  if (!ensureFace()) return nullptr;
  // The size is clamped and rounded as in `setSize`, so requests for 2000 and 1024 pixels share
  // one entry; `xScale` is keyed in steps of 1/1024.
  const Face::Key key{character, to26dot6(std::clamp(pixelSize, 1.0, kLargestPixelSize)), bold,
                      std::lround(xScale * 1024)};
  if (auto it = face_->glyphs.find(key); it != face_->glyphs.end()) return it->second;
  if (!setSize(pixelSize)) return nullptr;

  // 16.16 fixed point, where 0x10000 is 1: an `xScale` of 0.5 gives 32768, and the height is left
  // alone.
  FT_Matrix condense{static_cast<FT_Fixed>(std::lround(xScale * 0x10000)), 0, 0, 0x10000};
  FT_Set_Transform(face_->face, &condense, nullptr);
  const FT_UInt index = FT_Get_Char_Index(face_->face, character);
  auto out = std::make_shared<Glyph>();
  if (FT_Load_Glyph(face_->face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0) {
    FT_GlyphSlot slot = face_->face->glyph;
    FT_Pos extra = 0;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // The font has one weight; bold outlines are thickened by a 24th of the size.
      extra = face_->size / 24;
      // At 24 pixels the size is 1536, so `extra` is 64, one pixel, which also widens the advance.
      FT_Outline_Embolden(&slot->outline, extra);
    }
    out->advance = static_cast<double>(slot->advance.x + extra) / 64;
    // Anti-aliased coverage, rows top to bottom (the renderer's normal output).
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY &&
        slot->bitmap.pitch >= static_cast<int>(slot->bitmap.width)) {
      const FT_Bitmap& bitmap = slot->bitmap;
      out->width = static_cast<int>(bitmap.width);
      out->height = static_cast<int>(bitmap.rows);
      out->left = slot->bitmap_left;
      out->top = slot->bitmap_top;
      out->coverage.resize(static_cast<std::size_t>(out->width) * out->height);
      // Copied row by row because `pitch` may exceed the width, while `coverage` has no padding.
      for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x)
          out->coverage[static_cast<std::size_t>(y) * out->width + x] =
              bitmap.buffer[static_cast<std::ptrdiff_t>(y) * bitmap.pitch + x];
    }
  }
  // A transform stays on the face until it is replaced, so it is reset here.
  FT_Set_Transform(face_->face, nullptr, nullptr);
  // Emptying the cache leaves glyphs still held by callers alive through their shared pointers.
  if (face_->glyphs.size() >= kCachedGlyphs) face_->glyphs.clear();
  // A glyph that failed to load is cached as well, empty and with a zero advance, so it is not
  // loaded again at each request.
  face_->glyphs.emplace(key, out);
  return out;
}

GlyphRenderer::Metrics GlyphRenderer::metrics(double pixelSize) {
  if (!std::isfinite(pixelSize)) return {};
  std::lock_guard lock(mutex_);
  if (!ensureFace()) return {};
  const FT_Face face = face_->face;
  // Font units to pixels: with 2048 units to the em and a size of 16, an ascender of 1900 gives
  // about 14.8. FreeType counts the descender as negative below the baseline, hence the sign
  // change in the result.
  const double perUnit = std::clamp(pixelSize, 1.0, kLargestPixelSize) / face->units_per_EM;
  return {face->ascender * perUnit, -face->descender * perUnit};
}

}  // namespace zorbe::platform
