/*
 * Records drawing calls as a list of commands that can be written out as JSON or painted into an
 * image. Path calls collect points in a pending path, which a fill or stroke moves into its
 * command together with the colour and line width of that moment. Curves are flattened to points
 * when added, and a NaN point separates subpaths. Painting walks the list in order, so later
 * commands cover earlier ones, and scales coordinates to pixels only at that stage.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace zorbe::platform {
namespace {

// Marks a break between subpaths. NaN compares unequal even to itself, so it has to be tested with
// isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
bool isBreak(Point p) { return std::isnan(p.x); }

// Splits a flattened path into its subpaths.
std::vector<std::vector<Point>> subpaths(const std::vector<Point>& points) {
  // Starts with one open subpath, and empty ones are not kept: A, B, break, C gives {A, B} and
  // {C}, and an empty path gives no subpaths.
  std::vector<std::vector<Point>> out(1);
  for (Point p : points) {
    if (isBreak(p)) {
      if (!out.back().empty()) out.emplace_back();
    } else {
      out.back().push_back(p);
    }
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

// Puts a colour over the pixel, weighted by alpha; pixels outside the image are ignored. Red 1 at
// alpha 0.5 over opaque red 0 gives alpha 1 and red 0.5.
void blend(Image& image, int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= image.pixelWidth() || y >= image.pixelHeight()) return;
  Color under = image.pixel(x, y);
  double a = c.alpha + under.alpha * (1 - c.alpha);
  // Two fully transparent colours would make mix divide by zero.
  if (a <= 0) return image.setPixel(x, y, Color::clear());
  auto mix = [&](double top, double bottom) {
    return (top * c.alpha + bottom * under.alpha * (1 - c.alpha)) / a;
  };
  image.setPixel(x, y, {mix(c.red, under.red), mix(c.green, under.green), mix(c.blue, under.blue), a});
}

// Even-odd scanline fill of polygons given in pixels; a pixel is filled when its centre is inside.
void fillPolygons(Image& image, const std::vector<std::vector<Point>>& polygons, Color color) {
  for (int y = 0; y < image.pixelHeight(); ++y) {
    double cy = y + 0.5;
    std::vector<double> crossings;
    for (const auto& poly : polygons)
      for (std::size_t i = 0; i < poly.size(); ++i) {
        // The modulo joins the last point to the first, so polygons need not be closed explicitly.
        Point a = poly[i], b = poly[(i + 1) % poly.size()];
        // Counting only one end as inclusive makes a corner lying exactly on the scanline count
        // once for edges passing through it, and skips horizontal edges, whose height of zero
        // would be the divisor.
        if ((a.y <= cy) != (b.y <= cy)) crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    std::sort(crossings.begin(), crossings.end());
    // Crossings pair up as entry and exit. For 2.3 and 5.5 the start is ceil(1.8) = 2 and pixel 5
    // fails because its centre is not below 5.5, so pixels 2 to 4 are filled.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
      for (int x = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5)));
           x < image.pixelWidth() && x + 0.5 < crossings[i + 1]; ++x)
        blend(image, x, y, color);
  }
}

}  // namespace

// Starts a new subpath. The separator is skipped on an empty path, so there is no break before the
// first point.
void Canvas::moveTo(Point p) {
  if (!path_.empty()) path_.push_back({kNaN, kNaN});
  path_.push_back(p);
}

void Canvas::lineTo(Point p) { path_.push_back(p); }

void Canvas::addArc(Point c, double radius, double start, double end, bool clockwise) {
  // The platform's "clockwise" in flipped screen coordinates means increasing angles.
  double sweep = end - start;
  // Whole turns are added until the sweep has the sign of the direction: from 0 to -pi/2 clockwise
  // becomes 3pi/2, the long way round.
  if (clockwise) {
    while (sweep < 0) sweep += 2 * M_PI;
  } else {
    while (sweep > 0) sweep -= 2 * M_PI;
  }
  // Aims at segments about 2 units long, with at least two of them. A full circle of radius 10 is
  // 62.8 long and gets 32 steps.
  int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) * std::max(radius, 1.0) / 2)));
  // No separator is added, so an arc on a non-empty path is joined to the previous point by a
  // straight line.
  for (int i = 0; i <= steps; ++i) {
    double a = start + sweep * i / steps;
    Point p{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    if (i == 0 && path_.empty())
      path_.push_back(p);
    else
      path_.push_back(p);
  }
}

void Canvas::addRect(Rect r) {
  moveTo(r.origin);
  lineTo({r.maxX(), r.y()});
  lineTo({r.maxX(), r.maxY()});
  lineTo({r.x(), r.maxY()});
  closePath();
}

// Walks back to the first point of the last subpath, the one preceded by a break or by nothing,
// and appends a copy of it. An empty path is left alone. The subpath stays open for more points,
// which continue from that corner.
void Canvas::closePath() {
  for (auto it = path_.rbegin(); it != path_.rend(); ++it)
    if (it + 1 == path_.rend() || isBreak(*(it + 1))) {
      path_.push_back(*it);
      // Must leave at once, as push_back may have invalidated the iterators.
      return;
    }
}

void Canvas::fillPath() {
  commands_.push_back({"fill", std::move(path_), {}, fill_, lineWidth_, {}, {}, {}, {}, false});
  // A moved-from vector has no guaranteed content, so clearing it makes sure the next path starts
  // empty.
  path_.clear();
}

void Canvas::strokePath() {
  commands_.push_back({"stroke", std::move(path_), {}, stroke_, lineWidth_, {}, {}, {}, {}, false});
  path_.clear();
}

void Canvas::fillRect(Rect rect) {
  commands_.push_back({"fillRect", {}, rect, fill_, lineWidth_, {}, {}, {}, {}, false});
}

void Canvas::clearRect(Rect rect) {
  commands_.push_back({"clear", {}, rect, Color::clear(), 0, {}, {}, {}, {}, false});
}

void Canvas::drawText(const std::string& text, Rect rect, const Font& font, Color color) {
  commands_.push_back({"text", {}, rect, color, 0, text, font, {}, {}, false});
}

void Canvas::drawPicture(const Picture& picture, Rect rect) {
  commands_.push_back({"image", {}, rect, {}, 0, {}, {}, picture, {}, false});
}

// The rectangle is reused here: its origin holds the centre and its width the radius, which is how
// describe and rasterise read it back.
void Canvas::drawRadialGradient(Point center, Color startColor, double radius, Color endColor,
                                bool extendsAfterEnd) {
  Command c{
      "radialGradient", {}, Rect{center.x, center.y, radius, radius}, startColor, 0, {}, {}, {}, {}, false};
  c.endColor = endColor;
  c.extends = extendsAfterEnd;
  commands_.push_back(std::move(c));
}

// Coordinates are written unscaled. Breaks are left out, so the points of several subpaths appear
// as one list.
nlohmann::ordered_json Canvas::describe() const {
  auto out = nlohmann::ordered_json::array();
  for (const auto& c : commands_) {
    nlohmann::ordered_json item{{"op", c.op}};
    if (!c.points.empty()) {
      auto& points = item["points"] = nlohmann::ordered_json::array();
      for (Point p : c.points)
        if (!isBreak(p)) points.push_back({p.x, p.y});
    }
    if (c.op == "fillRect" || c.op == "clear" || c.op == "text" || c.op == "image")
      item["rect"] = {c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height()};
    if (c.op != "image" && c.op != "clear") item["color"] = c.color.describe();
    if (c.op == "stroke") item["lineWidth"] = c.lineWidth;
    if (c.op == "text") item["text"] = c.text;
    if (c.op == "image") item["image"] = c.picture.name();
    if (c.op == "radialGradient") {
      item["center"] = {c.rect.x(), c.rect.y()};
      item["radius"] = c.rect.width();
      item["endColor"] = c.endColor.describe();
      item["extends"] = c.extends;
    }
    out.push_back(std::move(item));
  }
  return out;
}

Image Canvas::rasterise(Size size, double scale, Color background) const {
  // Rounds up so a partly covered last pixel is kept: 10.2 wide at scale 2 is 20.4 and gives 21
  // pixels.
  Image image(static_cast<int>(std::ceil(size.width * scale)),
              static_cast<int>(std::ceil(size.height * scale)), scale, background);
  auto toPixels = [scale](Point p) { return Point{p.x * scale, p.y * scale}; };
  for (const auto& c : commands_) {
    if (c.op == "fillRect" || c.op == "clear") {
      // Edges are rounded to whole pixels, so rectangles that share an edge meet without a gap or
      // overlap. Clearing writes the pixel directly, because blending a transparent colour would
      // change nothing.
      for (int y = std::max(0, static_cast<int>(std::round(c.rect.y() * scale)));
           y < std::min(image.pixelHeight(), static_cast<int>(std::round(c.rect.maxY() * scale))); ++y)
        for (int x = std::max(0, static_cast<int>(std::round(c.rect.x() * scale)));
             x < std::min(image.pixelWidth(), static_cast<int>(std::round(c.rect.maxX() * scale))); ++x)
          c.op == "clear" ? image.setPixel(x, y, Color::clear()) : blend(image, x, y, c.color);
    } else if (c.op == "fill") {
      auto polys = subpaths(c.points);
      for (auto& poly : polys)
        for (auto& p : poly) p = toPixels(p);
      // All subpaths go in together, so the even-odd rule leaves a hole where one lies inside
      // another.
      fillPolygons(image, polys, c.color);
    } else if (c.op == "stroke") {
      // Each segment becomes a rectangle of the line width; the union is painted once.
      double half = c.lineWidth * scale / 2;
      std::vector<std::vector<Point>> quads;
      for (const auto& poly : subpaths(c.points))
        for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
          Point a = toPixels(poly[i]), b = toPixels(poly[i + 1]);
          double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
          // Repeated points have no direction, and the next line would divide by zero.
          if (len == 0) continue;
          // The segment's normal, scaled to half the line width. From (0, 0) to (10, 0) with half
          // = 1 it is (0, 1), so the quad spans y from -1 to 1.
          double nx = -dy / len * half, ny = dx / len * half;
          quads.push_back(
              {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
        }
      // Collecting the quads in a mask paints each pixel once; blending them directly would darken
      // a translucent line where segments overlap.
      Image mask(image.pixelWidth(), image.pixelHeight(), 1, Color::clear());
      // Each quad is filled by itself, since even-odd filling of all of them together would cancel
      // their overlaps.
      for (const auto& quad : quads) fillPolygons(mask, {quad}, Color::white());
      for (int y = 0; y < mask.pixelHeight(); ++y)
        for (int x = 0; x < mask.pixelWidth(); ++x)
          if (mask.pixel(x, y).alpha > 0) blend(image, x, y, c.color);
    } else if (c.op == "radialGradient") {
      double radius = c.rect.width() * scale;
      for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
          double t = radius > 0
                         ? std::hypot(x + 0.5 - c.rect.x() * scale, y + 0.5 - c.rect.y() * scale) / radius
                         : 1;
          // Beyond the radius pixels are left alone unless the gradient extends; then t is held at
          // 1, which gives the end colour.
          if (t > 1 && !c.extends) continue;
          t = std::min(t, 1.0);
          auto mix = [t](double a, double b) { return a + (b - a) * t; };
          blend(image, x, y,
                {mix(c.color.red, c.endColor.red), mix(c.color.green, c.endColor.green),
                 mix(c.color.blue, c.endColor.blue), mix(c.color.alpha, c.endColor.alpha)});
        }
    } else if (c.op == "image" && c.picture.bitmap()) {
      image.draw(*c.picture.bitmap(), c.rect);
    }
  }
  return image;
}

}  // namespace zorbe::platform
