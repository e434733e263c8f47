/*
 * Paints views in software into images, either all windows of the application or one view. Sizes
 * are checked first, then layout runs, then TreePainter walks the tree and hands down a map to
 * device pixels, a clip and an opacity. Within a view the order is background, own content,
 * subviews, border. Text is wrapped by the TextMetrics model but drawn with glyphs from
 * GlyphRenderer, and where the two widths disagree the line is cut or condensed.
 */
#include "platform/ui/ViewRasteriser.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GlyphRenderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageHost.h"
#include "platform/ui/RasterSurface.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace zorbe::platform {
namespace {

// The most of a page's text that its placeholder lays out, in UTF-16 units.
constexpr std::size_t kPageTextLimit = 4000;
// The densest canvas drawn for a turned or scaled view, in pixels per point.
constexpr double kDensestCanvas = 8;
// A text is condensed to fit its box by at most this much; past it, it runs over.
constexpr double kNarrowest = 0.6;
const Color kPlaceholderGrey{0.7, 0.7, 0.74, 1};
const Color kPageText{0.2, 0.2, 0.2, 1};

AffineTransform translation(double x, double y) { return AffineTransform::translation(x, y); }

// The map from a subview's bounds coordinates into its superview's bounds coordinates.
AffineTransform placement(const View& view) {
  const Rect b = view.bounds();
  const Point c = view.center();
  // Applied from the innermost map outwards: the centre of the bounds goes to the origin, the
  // view's transform acts there, and the result moves to the view's centre. With bounds 100 by 50
  // at the origin, centre (60, 45) and no transform, the point (0, 0) lands on (10, 20). A bounds
  // origin other than zero shifts the content the opposite way, which is how scrolling shows.
  return concat(translation(c.x, c.y),
                concat(view.transform(), translation(-b.x() - b.width() / 2, -b.y() - b.height() / 2)));
}

// Mirrored maps have a negative a or d and count as not aligned, so they take the same path as
// turned ones.
bool isAxisAligned(const AffineTransform& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0; }

// The square root of the area factor, so one number serves for uneven scales too: 2 across and 8
// down give 4. A pure turn leaves it at 1.
double pixelsPerPoint(const AffineTransform& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

// The device pixels whose centres the mapped rectangle covers (bounding box for turned maps).
RasterClip::Shape shapeOf(const AffineTransform& toDevice, Rect rect, double radius) {
  // The inverse map lets a device point be taken back into the rectangle's own coordinates. A map
  // without an inverse, such as a scale by zero, gives the identity here.
  return {inverse(toDevice).value_or(AffineTransform{}), rect, radius, pixelsPerPoint(toDevice)};
}

// The extremes start reversed at infinity, so the first corner sets them. All four corners are
// mapped because after a turn a different one may be the outermost on each side.
void deviceBox(const AffineTransform& m, Rect r, double& minX, double& minY, double& maxX, double& maxY) {
  minX = minY = HUGE_VAL;
  maxX = maxY = -HUGE_VAL;
  for (Point corner : {r.origin, Point{r.maxX(), r.y()}, Point{r.x(), r.maxY()}, Point{r.maxX(), r.maxY()}}) {
    const Point p = m.apply(corner);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
}

// Converting a double outside the range of int is undefined behaviour, so the value is limited
// first to a range that fits.
int clampToInt(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

// The clip narrowed to what `rect` (with its corner radius) covers under `toDevice`.
RasterClip clipTo(const RasterClip& clip, const AffineTransform& toDevice, Rect rect, double radius) {
  RasterClip out = clip;
  double minX, minY, maxX, maxY;
  deviceBox(toDevice, rect, minX, minY, maxX, maxY);
  // The sum is not finite as soon as one of the four is infinite or not a number, so one test
  // covers them all. Equal x0 and x1 leave a clip without pixels.
  if (!std::isfinite(minX + minY + maxX + maxY)) {
    out.x1 = out.x0;
    return out;
  }
  // A pixel belongs to an upright rectangle when its centre is inside.
  out.x0 = std::max(out.x0, clampToInt(std::ceil(minX - 0.5)));
  // Pixel i has its centre at i + 0.5, so an edge at 10.4 starts at pixel 10 and one at 10.6
  // starts at pixel 11. The end is found with the same formula, so two rectangles that share an
  // edge neither overlap nor leave a gap.
  out.y0 = std::max(out.y0, clampToInt(std::ceil(minY - 0.5)));
  out.x1 = std::min(out.x1, clampToInt(std::ceil(maxX - 0.5)));
  out.y1 = std::min(out.y1, clampToInt(std::ceil(maxY - 0.5)));
  // Going by centres would drop the partly covered pixels along a turned or rounded edge. The
  // limits are therefore worked out again from the incoming clip, rounded outwards, and the
  // outline itself is added as a shape.
  if (!isAxisAligned(toDevice) || radius > 0) {
    // The box holds the whole outline; its pixels along the edges are weighed by the outline.
    out.x0 = std::max(clip.x0, clampToInt(std::floor(minX)));
    out.y0 = std::max(clip.y0, clampToInt(std::floor(minY)));
    out.x1 = std::min(clip.x1, clampToInt(std::ceil(maxX)));
    out.y1 = std::min(clip.y1, clampToInt(std::ceil(maxY)));
    out.shapes.push_back(shapeOf(toDevice, rect, radius));
  }
  return out;
}

// Tests the bounding box alone. A turned rectangle can pass although it misses the clip, which
// costs some work but loses nothing; a rectangle that just touches the clip's edge does not pass.
bool intersects(const RasterClip& clip, const AffineTransform& toDevice, Rect rect) {
  double minX, minY, maxX, maxY;
  deviceBox(toDevice, rect, minX, minY, maxX, maxY);
  return maxX > clip.x0 && minX < clip.x1 && maxY > clip.y0 && minY < clip.y1;
}

// Bilinear samples of a straight-alpha bitmap's region, premultiplied, clamped to the region.
struct BitmapSampler {
  // Held by reference, so the image must outlive the sampler.
  const Image& image;
  int rx0, ry0, rx1, ry1;  // the region in pixels, end exclusive

  Premultiplied at(double u, double v) const {
    // Pixel centres lie at half coordinates. At u = 2.5 the shift gives exactly 2 and pixel 2 has
    // the full weight; at u = 3.0 it gives 2.5, half of pixel 2 and half of pixel 3.
    u -= 0.5, v -= 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
    const float wu = static_cast<float>(u - fu), wv = static_cast<float>(v - fv);
    Premultiplied sum;
    auto add = [&](int x, int y, float w) {
      if (w <= 0) return;
      // Neighbours outside the region repeat its edge pixel, so one slice of a stretchable picture
      // does not pick up colour from the slice beside it.
      x = std::clamp(x, rx0, rx1 - 1);
      y = std::clamp(y, ry0, ry1 - 1);
      const std::uint8_t* p = &image.rgba()[(static_cast<std::size_t>(y) * image.pixelWidth() + x) * 4];
      // Colour is weighted by alpha before it is summed, so the hidden colour of a transparent
      // pixel does not tint its neighbours.
      const float a = p[3] / 255.0f * w;
      sum.r += p[0] / 255.0f * a, sum.g += p[1] / 255.0f * a, sum.b += p[2] / 255.0f * a, sum.a += a;
    };
    add(iu, iv, (1 - wu) * (1 - wv));
    add(iu + 1, iv, wu * (1 - wv));
    add(iu, iv + 1, (1 - wu) * wv);
    add(iu + 1, iv + 1, wu * wv);
    return sum;
  }
};

// Control characters (tabs, carriage returns) take no room and leave no ink.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// One code point of a line together with its style, so that a line can mix fonts and be cut
// between characters without going back to byte offsets.
struct Character {
  char32_t code;
  std::string bytes;
  std::size_t style;  // index into the line's styles
};

struct Style {
  Font font;
  Color colour;
};

using TextLine = std::vector<Character>;

std::vector<Character> charactersOf(const std::string& text, std::size_t begin, std::size_t end,
                                    std::size_t style) {
  std::vector<Character> out;
  const auto n = static_cast<int32_t>(end);
  for (auto i = static_cast<int32_t>(begin); i < n;) {
    const int32_t start = i;
    UChar32 c;
    // U8_NEXT moves i past what it read and gives a negative value for malformed bytes. Those
    // become the replacement character, so the loop moves forward on broken UTF-8 as well.
    U8_NEXT(text.data(), i, n, c);
    if (c < 0) c = 0xFFFD;
    out.push_back({static_cast<char32_t>(c), text.substr(start, i - start), style});
  }
  return out;
}

// The layout's idea of the line's width. TreePainter::drawnWidth gives the width of the real
// glyphs, and the two can differ.
double modelWidth(const TextLine& line, const std::vector<Style>& styles) {
  double width = 0;
  for (const auto& c : line) width += TextMetrics::advance(c.code, styles[c.style].font);
  return width;
}

// Cuts the line to `width` with an ellipsis where the mode puts one: the last line shown of a text
// that goes on, or a line too wide both by the layouts' font-metric model and by its glyphs
// (`advance`: one character's, in points). A line that the model fits is condensed when drawn instead
// (paintLine).
void truncate(TextLine& line, const std::vector<Style>& styles, double width, LineBreakMode mode,
              bool textFollows, const std::function<double(const Character&)>& advance) {
  if (mode != LineBreakMode::TruncateTail && mode != LineBreakMode::TruncateHead &&
      mode != LineBreakMode::TruncateMiddle)
    return;
  if (line.empty()) return;
  std::vector<double> widths;
  double total = 0;
  // emplace_back returns the new element, so this fills `widths` and adds up the total in one
  // pass.
  for (const auto& c : line) total += widths.emplace_back(advance(c));
  // The small tolerance absorbs rounding in the sums, so a line exactly as wide as the box is left
  // whole.
  if (!textFollows && (modelWidth(line, styles) <= width + 1e-9 || total <= width + 1e-9)) return;
  const std::size_t ellipsisStyle =
      mode == LineBreakMode::TruncateHead ? line.front().style : line.back().style;
  const Character ellipsis{U'…', "…", ellipsisStyle};
  // What remains beside the ellipsis. In a very narrow box this is negative and the loop below
  // keeps no character.
  const double room = width - advance(ellipsis) + 1e-9;
  // The characters kept: `front` from the start and `back` from the end, as many as fit.
  const std::size_t n = line.size();
  std::size_t front = 0, back = 0;
  double used = 0;
  for (std::size_t kept = 0; kept < n; ++kept) {
    // The middle mode takes characters in turn from the start and the end, beginning at the start.
    // Six characters of 10 points in a width of 45 with a 10-point ellipsis leave room for 35: the
    // first, the last and the second are kept, the fourth would make 40. The tail mode takes from
    // the start alone, the head mode from the end alone.
    const bool fromFront =
        mode == LineBreakMode::TruncateTail || (mode == LineBreakMode::TruncateMiddle && front <= back);
    const double w = fromFront ? widths[front] : widths[n - 1 - back];
    if (used + w > room) break;
    used += w;
    (fromFront ? front : back) += 1;
  }
  // An ellipsis alone says less than the text: that is drawn condensed instead.
  if (front + back == 0 && !textFollows) return;
  TextLine out(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(front));
  out.push_back(ellipsis);
  out.insert(out.end(), line.end() - static_cast<std::ptrdiff_t>(back), line.end());
  line = std::move(out);
}

// The start of a text that fills `lines` lines of `width` points in a font of `smallestSize` or
// more and goes on past them (every character advances at least half the size), so that a text of
// megabytes is not wrapped whole; shorter texts as they are.
std::string prefixThatFills(const std::string& text, std::size_t lines, double width, double smallestSize) {
  constexpr std::size_t kAlwaysWhole = 2000;
  // Without a positive size or a finite width no bound can be worked out, so the text is returned
  // whole.
  if (text.size() <= kAlwaysWhole || !(smallestSize > 0) || !std::isfinite(width)) return text;
  // With 300 points and a smallest size of 10, a line is allowed 300 / 5 + 2 = 62, and five lines
  // come to 5 * 62 + 16 = 326.
  const double perLine = std::ceil(std::max(width, 0.0) / (smallestSize / 2)) + 2;
  const double most = perLine * static_cast<double>(std::max<std::size_t>(lines, 1)) + 16;
  if (most >= static_cast<double>(text.size())) return text;
  return text::prefixOfWholeCharacters(text, static_cast<std::size_t>(most));
}

// The lines of `text` in `styles` (byte ranges: style i runs to ends[i]) wrapped within `width`
// (<= 0: only at line breaks) in `measureFont`, at most `maxLines` of them (0: no limit).
std::vector<TextLine> wrapLines(const std::string& text, const std::vector<std::size_t>& ends,
                                const Font& measureFont, double width, std::size_t maxLines,
                                bool* textFollows) {
  auto wrapped = TextMetrics::wrap(text, measureFont, width);
  *textFollows = maxLines > 0 && wrapped.size() > maxLines;
  // The caller learns through `textFollows` that lines were dropped, which is what makes the last
  // line shown end in an ellipsis.
  if (*textFollows) wrapped.resize(maxLines);
  std::vector<TextLine> out;
  std::size_t cursor = 0;
  for (const auto& piece : wrapped) {
    // The wrapped pieces come as text without positions, so each is looked up from the end of the
    // one before. In "ab\nab" the first piece is found at 0 and the second, searched from 2, at 3,
    // so equal lines do not fall on the same place. An empty piece, or one that is not found, is
    // placed at the cursor.
    std::size_t at = piece.empty() ? cursor : text.find(piece, cursor);
    if (at == std::string::npos) at = cursor;
    const std::size_t end = std::min(text.size(), at + piece.size());
    TextLine line;
    for (std::size_t begin = at, style = 0; begin < end;) {
      while (style + 1 < ends.size() && ends[style] <= begin) ++style;
      // A line that crosses from one style into the next is split there. With ends at 3 and 8, a
      // line over bytes 0 to 8 gives bytes 0 to 3 in style 0 and 3 to 8 in style 1.
      const std::size_t stop = std::min(end, ends[style]);
      auto part = charactersOf(text, begin, stop, style);
      line.insert(line.end(), part.begin(), part.end());
      // When the styles end before the text does, `stop` no longer moves forward, and without this
      // exit the loop would not finish.
      if (stop <= begin) break;
      begin = stop;
    }
    out.push_back(std::move(line));
    cursor = end;
  }
  return out;
}

// Paints one view tree into a surface.
class TreePainter {
 public:
  TreePainter(RasterSurface& surface, GlyphRenderer& glyphs) : surface_(surface), glyphs_(glyphs) {}

  void draw(View& view, const AffineTransform& toDevice, const RasterClip& clip, float opacity) {
    drawInto(surface_, view, toDevice, clip, opacity);
  }

 private:
  void drawInto(RasterSurface& surface, View& view, const AffineTransform& toDevice, const RasterClip& clip,
                float opacity) {
    // A view this faint counts as hidden, and its whole subtree is skipped with it.
    if (view.isHidden() || view.alpha() < 0.01 || clip.isEmpty()) return;
    const Rect b = view.bounds();
    // Applied to clipping views alone: without clipping, subviews may lie outside the bounds and
    // still be in sight.
    if (view.clipsToBounds() && !intersects(clip, toDevice, b)) return;
    const float alpha = static_cast<float>(std::clamp(view.alpha(), 0.0, 1.0)) * opacity;
    // Painting a half-transparent view and its subviews one by one would let the view show through
    // its own subviews. A view with no visible subviews does not need the extra surface and takes
    // its alpha directly.
    const bool group = view.alpha() < 0.999 &&
                       std::any_of(view.subviews().begin(), view.subviews().end(), [](const auto& child) {
                         return !child->isHidden() && child->alpha() >= 0.01;
                       });
    if (group) {
      // The view and its subviews are painted opaque and then laid over at the view's alpha.
      const RasterClip area =
          view.clipsToBounds() ? clipTo(clip, toDevice, b, view.layer.cornerRadius) : clip;
      if (area.isEmpty()) return;
      // The layer covers just the area that can show and keeps the device coordinates, so the same
      // map and clip serve for both surfaces.
      RasterSurface layer(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
      // Painted at full opacity because `alpha`, which already includes what was handed down from
      // above, is applied once in the composite.
      paintView(layer, view, toDevice, clip, 1);
      surface.composite(layer, alpha, clip);
      return;
    }
    paintView(surface, view, toDevice, clip, alpha);
  }

  void paintView(RasterSurface& surface, View& view, const AffineTransform& toDevice, const RasterClip& clip,
                 float opacity) {
    const Rect b = view.bounds();
    const Layer& layer = view.layer;
    const double ppp = pixelsPerPoint(toDevice);
    if (view.backgroundColor().alpha > 0 && intersects(clip, toDevice, b)) {
      const Premultiplied colour = Premultiplied::of(view.backgroundColor());
      const double radius = layer.cornerRadius;
      surface.paint(toDevice, b, clip, opacity,
                    [&](Point p) { return colour.times(roundedRectCoverage(b, radius, p, ppp)); });
    }
    // The narrowed clip holds for content and subviews. Background and border follow the rounded
    // outline by their own coverage and keep the outer clip.
    const RasterClip inner = view.clipsToBounds() ? clipTo(clip, toDevice, b, layer.cornerRadius) : clip;
    if (intersects(inner, toDevice, b)) paintContent(surface, view, toDevice, inner, opacity);
    // Subviews are visited even when the view's own content is out of the clip, since they may
    // reach past its bounds. Later ones are painted over earlier ones.
    for (const auto& child : view.subviews()) {
      drawInto(surface, *child, concat(toDevice, placement(*child)), inner, opacity);
    }
    if (layer.borderWidth > 0 && layer.borderColor.alpha > 0) {
      const Premultiplied colour = Premultiplied::of(layer.borderColor);
      // Limited to half the shorter side, so that the hole has no negative size: a border of 3 on
      // a view of 10 by 4 becomes 2 and leaves a hole of 6 by 0.
      const double w = std::min(layer.borderWidth, std::min(b.width(), b.height()) / 2);
      const Rect hole{b.x() + w, b.y() + w, b.width() - 2 * w, b.height() - 2 * w};
      const double outer = layer.cornerRadius, innerRadius = std::max(0.0, layer.cornerRadius - w);
      surface.paint(toDevice, b, clip, opacity, [&](Point p) {
        // The ring is the outer outline less the hole. Reducing the inner radius by the border's
        // width keeps the ring equally thick around the corners, and the limit at zero below
        // catches small negative differences.
        const float c =
            roundedRectCoverage(b, outer, p, ppp) - roundedRectCoverage(hole, innerRadius, p, ppp);
        return colour.times(std::max(0.0f, c));
      });
    }
  }

  void paintContent(RasterSurface& surface, View& view, const AffineTransform& toDevice,
                    const RasterClip& clip, float opacity) {
    const Rect b = view.bounds();
    // A view's own drawing goes beneath the picture or text that its class adds. The casts below
    // are tried in order and the first match paints.
    if (view.drawsContent()) paintCanvas(surface, view.displayedCanvas(), b.size, toDevice, clip, opacity);
    if (auto image = dynamic_cast<ImageView*>(&view)) {
      paintPicture(surface, image->currentPicture(), pictureRect(*image), toDevice, clip, opacity);
    } else if (auto label = dynamic_cast<Label*>(&view)) {
      paintLabel(surface, *label, toDevice, clip, opacity);
    } else if (auto field = dynamic_cast<TextField*>(&view)) {
      paintField(surface, *field, toDevice, clip, opacity);
    } else if (auto textView = dynamic_cast<TextView*>(&view)) {
      paintTextView(surface, *textView, toDevice, clip, opacity);
    } else if (auto web = dynamic_cast<WebView*>(&view)) {
      paintPage(surface, *web, toDevice, clip, opacity);
    }
  }

  // Where an image view shows its picture, by its content mode.
  static Rect pictureRect(const ImageView& view) {
    const Rect b = view.bounds();
    const Size size = view.currentPicture().size();
    // An empty picture would divide by zero in the scales below.
    if (size.width <= 0 || size.height <= 0) return b;
    auto centred = [&](double w, double h) { return Rect{b.midX() - w / 2, b.midY() - h / 2, w, h}; };
    switch (view.contentMode) {
      case ContentMode::ScaleAspectFit: {
        // The smaller ratio keeps the whole picture inside: 200 by 100 in a box of 100 by 100 is
        // scaled by 0.5 to 100 by 50, centred.
        const double s = std::min(b.width() / size.width, b.height() / size.height);
        return centred(size.width * s, size.height * s);
      }
      case ContentMode::ScaleAspectFill: {
        // The larger ratio covers the whole box: the same picture keeps its 200 by 100 and runs 50
        // points over on either side. That surplus is cut only where the view clips to its bounds.
        const double s = std::max(b.width() / size.width, b.height() / size.height);
        return centred(size.width * s, size.height * s);
      }
      case ContentMode::Center:
        return centred(size.width, size.height);
      case ContentMode::Top:
        return {b.midX() - size.width / 2, b.y(), size.width, size.height};
      case ContentMode::Bottom:
        return {b.midX() - size.width / 2, b.maxY() - size.height, size.width, size.height};
      case ContentMode::Left:
        return {b.x(), b.midY() - size.height / 2, size.width, size.height};
      case ContentMode::Right:
        return {b.maxX() - size.width, b.midY() - size.height / 2, size.width, size.height};
      case ContentMode::ScaleToFill:
      case ContentMode::Redraw:
        break;
    }
    return b;
  }

  // A bitmap's pixel region stretched over `destination` (points).
  void paintRegion(RasterSurface& surface, const Image& image, int rx0, int ry0, int rx1, int ry1,
                   Rect destination, const AffineTransform& toDevice, const RasterClip& clip, float opacity) {
    // Empty regions are expected here, as paintPicture hands over slices of zero width or height.
    // The negated comparisons turn away sizes that are not numbers as well.
    if (rx1 <= rx0 || ry1 <= ry0 || !(destination.width() > 0) || !(destination.height() > 0)) return;
    const BitmapSampler sampler{image, rx0, ry0, rx1, ry1};
    const double ppp = pixelsPerPoint(toDevice);
    // Bitmap pixels per point of the destination: a region 100 pixels wide over 50 points gives 2.
    const double su = (rx1 - rx0) / destination.width(), sv = (ry1 - ry0) / destination.height();
    surface.paint(toDevice, destination, clip, opacity, [&](Point p) {
      // Fades the picture along a turned edge; where nothing is covered, the sampling is spared.
      const float edge = roundedRectCoverage(destination, 0, p, ppp);
      if (edge <= 0) return Premultiplied{};
      return sampler.at(rx0 + (p.x - destination.x()) * su, ry0 + (p.y - destination.y()) * sv).times(edge);
    });
  }

  void paintPicture(RasterSurface& surface, const Picture& picture, Rect destination,
                    const AffineTransform& toDevice, const RasterClip& clip, float opacity) {
    if (!picture.bitmap() || picture.bitmap()->isNull()) return;
    std::optional<Image> turned;
    // Turned upright first, so that the regions and cap insets below refer to the picture as it is
    // seen. `turned` owns the copy that `image` refers to and has to stay in scope as long.
    if (picture.bitmap()->orientation() != ImageOrientation::Up) turned = picture.bitmap()->upright();
    const Image& image = turned ? *turned : *picture.bitmap();
    const int w = image.pixelWidth(), h = image.pixelHeight();
    const EdgeInsets caps = picture.capInsets();
    if (caps.top <= 0 && caps.left <= 0 && caps.bottom <= 0 && caps.right <= 0) {
      paintRegion(surface, image, 0, 0, w, h, destination, toDevice, clip, opacity);
      return;
    }
    // A stretchable picture: the caps keep their size, the middle stretches.
    const double scale = image.scale() > 0 ? image.scale() : 1;
    auto pixels = [&](double points, int limit) {
      return std::clamp(static_cast<int>(std::lround(points * scale)), 0, limit);
    };
    // The second cap gets at most what the first one leaves, so the middle is never negative: caps
    // of 7 and 6 pixels in a width of 10 become 7 and 3.
    const int left = pixels(caps.left, w), right = pixels(caps.right, w - left);
    const int top = pixels(caps.top, h), bottom = pixels(caps.bottom, h - top);
    // Caps that together exceed the destination shrink in proportion: 10 and 30 points in a width
    // of 20 get the factor 0.5 and become 5 and 15, with no middle left.
    auto fit = [](double first, double last, double size) {
      const double total = first + last;
      return total > size && total > 0 ? size / total : 1.0;
    };
    const double fx = fit(left / scale, right / scale, destination.width());
    const double fy = fit(top / scale, bottom / scale, destination.height());
    const double xs[4] = {destination.x(), destination.x() + left / scale * fx,
                          destination.maxX() - right / scale * fx, destination.maxX()};
    const double ys[4] = {destination.y(), destination.y() + top / scale * fy,
                          destination.maxY() - bottom / scale * fy, destination.maxY()};
    // The same four edges as in xs and ys, but in bitmap pixels. Slice i runs from edge i to edge
    // i + 1 in both, so the two sets must keep the same order.
    const int us[4] = {0, left, w - right, w};
    const int vs[4] = {0, top, h - bottom, h};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        paintRegion(surface, image, us[column], vs[row], us[column + 1], vs[row + 1],
                    {xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]}, toDevice, clip,
                    opacity);
  }

  void paintCanvas(RasterSurface& surface, const Canvas& canvas, Size size, const AffineTransform& toDevice,
                   const RasterClip& clip, float opacity) {
    if (canvas.commands().empty() || !(size.width > 0) || !(size.height > 0)) return;
    // A view scaled up twentyfold is drawn at this density and then enlarged, which bounds the
    // size of the bitmap.
    const double density = std::min(pixelsPerPoint(toDevice), kDensestCanvas);
    if (size.width * density * size.height * density > static_cast<double>(ViewRasteriser::kLargestPixels))
      return;
    const Image image = canvas.rasterise(size, density);
    // The destination is worked back from the bitmap's pixel count, so each pixel covers 1 /
    // density points even if the bitmap's size was rounded.
    paintRegion(surface, image, 0, 0, image.pixelWidth(), image.pixelHeight(),
                {0, 0, image.pixelWidth() / density, image.pixelHeight() / density}, toDevice, clip, opacity);
    // Text commands are painted after the bitmap with the same glyphs as labels, so they lie above
    // the canvas's other drawing.
    for (const auto& command : canvas.commands()) {
      if (command.op != "text" || command.text.empty()) continue;
      const std::vector<Style> styles{{command.font, command.color}};
      bool follows = false;
      auto lines =
          wrapLines(command.text, {command.text.size()}, command.font, command.rect.width(), 0, &follows);
      paintLines(surface, lines, styles, command.rect, TextAlignment::Left, false, 0, Color::clear(),
                 toDevice, clip, opacity);
    }
  }

  void paintLabel(RasterSurface& surface, const Label& label, const AffineTransform& toDevice,
                  const RasterClip& clip, float opacity) {
    const Rect b = label.bounds();
    if (label.text.empty() || !(b.width() > 0) || !(b.height() > 0)) return;
    std::vector<Style> styles;
    std::vector<std::size_t> ends;
    Font measure = label.font;
    std::string joined;
    for (const auto& run : label.attributedRuns()) joined += run.text;
    // The runs count only while their joined text is still the label's text. Otherwise their byte
    // ranges would not fit it, and the label's single font and colour are used.
    if (!label.attributedRuns().empty() && joined == label.text) {
      std::size_t end = 0;
      measure = label.attributedRuns().front().font;
      for (const auto& run : label.attributedRuns()) {
        styles.push_back({run.font, run.color});
        // Running byte ends: runs of 2 and 3 bytes give 2 and 5.
        ends.push_back(end += run.text.size());
        // Wrapping takes one font for the whole text. The largest is chosen, so that lines holding
        // the biggest characters are not measured too narrow.
        if (run.font.size > measure.size) measure = run.font;
      }
    } else {
      Font font = label.font;
      font.size = label.displayedFontSize();
      measure = font;
      styles.push_back({font, label.highlighted ? label.highlightedTextColor : label.textColor});
      ends.push_back(label.text.size());
    }
    double lineHeight = 0;
    for (const auto& s : styles) lineHeight = std::max(lineHeight, TextMetrics::lineHeight(s.font));
    // The lines that fit the height (at least one), and no more than the label shows.
    const double step = lineHeight + label.lineSpacing;
    // The last line has no spacing after it, so one spacing is added to the height before
    // dividing. A height of 50 with lines of 16 and a spacing of 2 gives 52 / 18, so two lines
    // fit; three would need 52.
    std::size_t fitting =
        step > 0
            ? static_cast<std::size_t>(std::max(1.0, std::floor((b.height() + label.lineSpacing) / step)))
            : 1;
    // Zero lines means no limit of the label's own, and the height alone decides.
    if (label.numberOfLines > 0) fitting = std::min(fitting, static_cast<std::size_t>(label.numberOfLines));
    // The smallest font puts the most characters on a line, so the prefix taken with it is long
    // enough for the other styles too.
    double smallest = measure.size;
    for (const auto& style : styles) smallest = std::min(smallest, style.font.size);
    const std::string shown = prefixThatFills(label.text, fitting, b.width(), smallest);
    bool follows = false;
    // A one-line label breaks at line breaks alone, so truncate gets the full line and not its
    // first wrapped piece. `ends` still refers to the whole text, and wrapLines stops at the end
    // of `shown`.
    auto lines = wrapLines(shown, ends, measure, label.numberOfLines == 1 ? 0 : b.width(), fitting, &follows);
    const double ppp = pixelsPerPoint(toDevice);
    // Measures with the glyphs at the device's scale, so the cut matches what will be painted.
    const auto glyphWidth = [&](const Character& c) { return drawnWidth({c}, styles, ppp); };
    // Text left over below marks the last line alone; the other lines are cut only for being too
    // wide.
    for (std::size_t i = 0; i < lines.size(); ++i)
      truncate(lines[i], styles, b.width(), label.lineBreakMode, follows && i + 1 == lines.size(),
               glyphWidth);
    paintLines(surface, lines, styles, b, label.textAlignment, true, label.lineSpacing, label.shadowColor,
               toDevice, clip, opacity);
  }

  void paintField(RasterSurface& surface, const TextField& field, const AffineTransform& toDevice,
                  const RasterClip& clip, float opacity) {
    const Rect b = field.bounds();
    const std::string shown = prefixThatFills(field.displayText(), 1, b.width(), field.font.size);
    if (shown.empty()) return;
    // The colour goes by the field's own text, not by the text shown: an empty field that still
    // has something to show gets the placeholder's grey.
    const std::vector<Style> styles{{field.font, field.text().empty() ? kPlaceholderGrey : field.textColor}};
    bool follows = false;
    auto lines = wrapLines(shown, {shown.size()}, field.font, 0, 1, &follows);
    // A field shows its text on one line, cut at its edges.
    const RasterClip inside = clipTo(clip, toDevice, b, 0);
    paintLines(surface, lines, styles, b, field.textAlignment, true, 0, Color::clear(), toDevice, inside,
               opacity);
  }

  void paintTextView(RasterSurface& surface, const TextView& view, const AffineTransform& toDevice,
                     const RasterClip& clip, float opacity) {
    if (view.text().empty()) return;
    // The platform's text container: 8 points above and below, 5 points of padding each side.
    const Rect b = view.bounds();
    // The box is fixed in content coordinates and not at the bounds' origin, so scrolling moves
    // the text through the map. The text starts from the top, so the box's height is not used and
    // just has to be finite.
    const Rect box{5, 8, std::max(0.0, b.width() - 10), std::numeric_limits<double>::max() / 4};
    const std::vector<Style> styles{{view.font, view.textColor}};
    const std::string text = text::shortenedTo(view.text(), kPageTextLimit * 4);
    // Counts lines from the top of the content down to the lower edge in sight, including those
    // scrolled away above. With bounds from 100 to 192 and lines of 20, (192 - 8) / 20 = 9.2 gives
    // 10, so a line that is partly in sight is drawn too.
    const auto visibleLines = static_cast<std::size_t>(
        std::max(1.0, std::ceil((b.maxY() - 8) / std::max(1.0, TextMetrics::lineHeight(view.font)))));
    bool follows = false;
    auto lines = wrapLines(text, {text.size()}, view.font, box.width(), visibleLines, &follows);
    paintLines(surface, lines, styles, box, view.textAlignment, false, 0, Color::clear(), toDevice, clip,
               opacity);
  }

  void paintPage(RasterSurface& surface, WebView& web, const AffineTransform& toDevice,
                 const RasterClip& clip, float opacity) {
    const Rect b = web.bounds();
    const RasterClip inside = clipTo(clip, toDevice, b, 0);
    const Picture snapshot = web.pageHost().snapshotPicture();
    if (snapshot.bitmap()) {
      const Size size = snapshot.size();
      // A snapshot is placed at the top left in its own size and not stretched to the view; the
      // clip cuts what runs over.
      paintPicture(surface, snapshot, {b.x(), b.y(), size.width, size.height}, toDevice, inside, opacity);
      return;
    }
    if (!web.pageHost().isPageLoaded()) return;
    // A headless page on white: what its page script reported it shows, else its text.
    const Premultiplied white = Premultiplied::of(Color::white());
    surface.paint(toDevice, b, inside, opacity, [&](Point) { return white; });
    // Shortened before wrapping, because wrapLines wraps all of the text it is given before it
    // drops lines.
    const std::string text = text::shortenedTo(pageText(web), kPageTextLimit);
    if (text.empty()) return;
    const Font font = Font::system(14);
    const std::vector<Style> styles{{font, kPageText}};
    const Rect box{b.x() + 8, b.y() + 8, std::max(0.0, b.width() - 16), std::max(0.0, b.height() - 16)};
    // Rounded down, unlike in a text view, so that only lines that fit in full are shown, but at
    // least one.
    const auto visibleLines =
        static_cast<std::size_t>(std::max(1.0, std::floor(box.height() / TextMetrics::lineHeight(font))));
    bool follows = false;
    auto lines = wrapLines(text, {text.size()}, font, box.width(), visibleLines, &follows);
    paintLines(surface, lines, styles, box, TextAlignment::Left, false, 0, Color::clear(), toDevice, inside,
               opacity);
  }

  // A page's state as "name: value" lines (texts as they are, other values as JSON), else the
  // document's visible text or its title.
  static std::string pageText(const WebView& web) {
    // Kept in a local because items() merely refers to the object while the loop runs. A state of
    // {"ready": true, "title": "Home"} gives the lines "ready: true" and "title: Home".
    const auto state = web.pageState();
    if (state.is_object()) {
      std::string out;
      for (const auto& [name, value] : state.items())
        out += name + ": " + (value.is_string() ? value.get<std::string>() : value.dump()) + "\n";
      return out;
    }
    if (!state.is_null()) return state.dump();
    return web.text().empty() ? web.title() : web.text();
  }

  // Lines of text in `box`: each one aligned, and the block centred in the box's height or from its
  // top. A shadow colour paints the text once more a point higher, beneath.
  void paintLines(RasterSurface& surface, const std::vector<TextLine>& lines,
                  const std::vector<Style>& styles, Rect box, TextAlignment alignment, bool centred,
                  double lineSpacing, Color shadow, const AffineTransform& toDevice, const RasterClip& clip,
                  float opacity) {
    // Besides sparing work, this protects lines.size() - 1 below, which would wrap around for an
    // empty list.
    if (lines.empty()) return;
    double lineHeight = 0, ascender = 0, descender = 0;
    // Every line gets the height and baseline of the largest style in the block, whether or not it
    // uses that style, so the lines stay evenly spaced.
    for (const auto& s : styles) {
      lineHeight = std::max(lineHeight, TextMetrics::lineHeight(s.font));
      const auto m = glyphs_.metrics(s.font.size);
      ascender = std::max(ascender, m.ascender);
      descender = std::max(descender, m.descender);
    }
    const double blockHeight = lines.size() * lineHeight + (lines.size() - 1) * lineSpacing;
    // A centred block taller than its box starts above it: 60 points in a box of 40 begin 10
    // points higher and end 10 points lower.
    double top = centred ? box.y() + (box.height() - blockHeight) / 2 : box.y();
    for (const auto& line : lines) {
      // Centres the font's own height within the line. With a line height of 20, an ascender of 12
      // and a descender of 4, the baseline lies 2 + 12 = 14 points below the top.
      const double baseline = top + (lineHeight - (ascender + descender)) / 2 + ascender;
      if (shadow.alpha > 0)
        paintLine(surface, line, styles, box, alignment, baseline - 1, &shadow, toDevice, clip, opacity);
      paintLine(surface, line, styles, box, alignment, baseline, nullptr, toDevice, clip, opacity);
      top += lineHeight + lineSpacing;
    }
  }

  void paintLine(RasterSurface& surface, const TextLine& line, const std::vector<Style>& styles, Rect box,
                 TextAlignment alignment, double baseline, const Color* colour,
                 const AffineTransform& toDevice, const RasterClip& clip, float opacity) {
    if (line.empty()) return;
    const double ppp = pixelsPerPoint(toDevice);
    // The positions below are divided by this scale.
    if (!(ppp > 0)) return;
    // The drawn width, condensed to the box when the glyphs are wider than the layout's model
    // (which measured the box) allows.
    const double width = drawnWidth(line, styles, ppp);
    double condense = 1;
    // A line of 125 points in a box of 100 is condensed to 0.8. One of 200 would need 0.5, is held
    // at the limit of 0.6, and runs 20 points over.
    if (width > box.width() && box.width() > 0) condense = std::max(kNarrowest, box.width() / width);
    // Alignment goes by the condensed width, so a centred line that still runs over does so
    // equally on both sides.
    const double drawn = width * condense;
    double pen = box.x();
    if (alignment == TextAlignment::Center)
      pen += (box.width() - drawn) / 2;
    else if (alignment == TextAlignment::Right)
      pen += box.width() - drawn;
    const bool upright = isAxisAligned(toDevice);
    const auto toLocal = inverse(toDevice);
    if (!toLocal) return;
    for (const auto& c : line) {
      if (isControl(c.code)) continue;
      const auto& style = styles[c.style];
      // Glyphs are made at their size in device pixels, so their offsets and advances are pixels
      // and are divided by ppp to get points.
      auto glyph = glyphs_.glyph(c.code, style.font.size * ppp, style.font.bold, condense);
      if (!glyph) return;
      if (glyph->width > 0 && glyph->height > 0) {
        Point origin{pen + glyph->left / ppp, baseline - glyph->top / ppp};
        if (upright) {
          // On whole device pixels, so that the coverage is copied rather than resampled.
          Point device = toDevice.apply({pen, baseline});
          // Only the drawing position is rounded. The pen keeps its exact value, so rounding does
          // not add up along the line. The glyph's top is measured upwards from the baseline and
          // is therefore subtracted.
          device = {std::round(device.x) + glyph->left, std::round(device.y) - glyph->top};
          origin = toLocal->apply(device);
        }
        const Rect area{origin.x, origin.y, glyph->width / ppp, glyph->height / ppp};
        const Premultiplied ink = Premultiplied::of(colour ? *colour : style.colour);
        const Glyph& g = *glyph;
        surface.paint(toDevice, area, clip, opacity, [&](Point p) {
          // From points to pixels of the glyph's bitmap, whose centres lie at half coordinates. On
          // whole device pixels the weights come to 0 or 1, up to rounding.
          const double u = (p.x - area.x()) * ppp - 0.5, v = (p.y - area.y()) * ppp - 0.5;
          const double fu = std::floor(u), fv = std::floor(v);
          const int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
          const float wu = static_cast<float>(u - fu), wv = static_cast<float>(v - fv);
          auto at = [&](int x, int y) -> float {
            // Outside the bitmap there is no ink, so edges fade out; BitmapSampler repeats the
            // edge pixel instead.
            if (x < 0 || y < 0 || x >= g.width || y >= g.height) return 0;
            return g.coverage[static_cast<std::size_t>(y) * g.width + x] / 255.0f;
          };
          const float coverage = at(iu, iv) * (1 - wu) * (1 - wv) + at(iu + 1, iv) * wu * (1 - wv) +
                                 at(iu, iv + 1) * (1 - wu) * wv + at(iu + 1, iv + 1) * wu * wv;
          return ink.times(coverage);
        });
      }
      // Glyphs without ink, such as spaces, move the pen as well.
      pen += glyph->advance / ppp;
    }
  }

  // The width of the line's glyphs in points, at `ppp` pixels a point.
  double drawnWidth(const TextLine& line, const std::vector<Style>& styles, double ppp) {
    double width = 0;
    if (!(ppp > 0)) return width;
    // Skips the same control characters as paintLine, so that the measured and the drawn width
    // agree. The glyphs are asked for without condensing, because paintLine derives that factor
    // from this width.
    for (const auto& c : line) {
      if (isControl(c.code)) continue;
      const auto& font = styles[c.style].font;
      if (auto g = glyphs_.glyph(c.code, font.size * ppp, font.bold)) width += g->advance / ppp;
    }
    return width;
  }

  using Glyph = GlyphRenderer::Glyph;
  RasterSurface& surface_;
  GlyphRenderer& glyphs_;
};

}  // namespace

ViewRasteriser::ViewRasteriser(GlyphRenderer& glyphs) : glyphs_(glyphs) {}

std::optional<std::string> ViewRasteriser::check(double width, double height, double scale) {
  // Written as a negated comparison so that a scale that is not a number is refused too.
  if (!(scale > 0) || !std::isfinite(scale)) return "the scale is not a positive number";
  // Kept as doubles so that huge sizes can be compared with the limit without overflowing. Parts
  // of a pixel round up, so a view of half a point at scale 1 still gives one pixel.
  const double w = std::ceil(width * scale), h = std::ceil(height * scale);
  if (!(w >= 1) || !(h >= 1)) return "there is nothing to draw (the size is empty)";
  if (w * h > static_cast<double>(kLargestPixels))
    return "the picture would be " + std::to_string(static_cast<long long>(w)) + "x" +
           std::to_string(static_cast<long long>(h)) + " pixels, more than a shot holds";
  // A missing font is reported before anything is drawn, so no picture comes out with its texts
  // left off.
  if (auto error = glyphs_.fontError()) return "no font for the texts: " + *error;
  return std::nullopt;
}

ViewRasteriser::Result ViewRasteriser::screen(double scale) {
  const Size size = Screen::mainScreen().bounds().size;
  // Has to pass before the sizes are converted to int, as it rules out values that int could not
  // hold.
  if (auto error = check(size.width, size.height, scale)) return {std::nullopt, *error};
  const int w = static_cast<int>(std::ceil(size.width * scale)),
            h = static_cast<int>(std::ceil(size.height * scale));
  RasterSurface surface(0, 0, w, h);
  // Black shows wherever no window covers the screen.
  surface.fill(Color::black());
  TreePainter painter(surface, glyphs_);
  const RasterClip clip{0, 0, w, h, {}};
  for (const auto& window : Application::shared().windows()) {
    // Brings the frames up to date, since painting reads them as they stand. Windows are painted
    // in list order, so later ones cover earlier ones.
    window->layoutIfNeeded();
    painter.draw(*window, concat(AffineTransform::scale(scale, scale), placement(*window)), clip, 1);
  }
  return {surface.image(scale), {}};
}

ViewRasteriser::Result ViewRasteriser::view(View& view, double scale) {
  const Rect b = view.bounds();
  if (auto error = check(b.width(), b.height(), scale)) return {std::nullopt, *error};
  const int w = static_cast<int>(std::ceil(b.width() * scale)),
            h = static_cast<int>(std::ceil(b.height() * scale));
  view.layoutIfNeeded();
  RasterSurface surface(0, 0, w, h);
  TreePainter painter(surface, glyphs_);
  // The view's bounds origin goes to the picture's corner, and its own centre and transform are
  // left out, so a turned or moved view comes out upright. Unlike for a screen, no backdrop is
  // filled in beneath.
  painter.draw(view, concat(AffineTransform::scale(scale, scale), translation(-b.x(), -b.y())),
               {0, 0, w, h, {}}, 1);
  return {surface.image(scale), {}};
}

}  // namespace zorbe::platform
