#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/image/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace zorbe::platform {

// The affine map `outer` after `inner`.
inline AffineTransform concat(const AffineTransform& outer, const AffineTransform& inner) {
  return {outer.a * inner.a + outer.c * inner.b,
          outer.b * inner.a + outer.d * inner.b,
          outer.a * inner.c + outer.c * inner.d,
          outer.b * inner.c + outer.d * inner.d,
          outer.a * inner.tx + outer.c * inner.ty + outer.tx,
          outer.b * inner.tx + outer.d * inner.ty + outer.ty};
}

// Nullopt for a map that flattens the plane.
inline std::optional<AffineTransform> inverse(const AffineTransform& m) {
  const double det = m.a * m.d - m.b * m.c;
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
  AffineTransform out{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
  out.tx = -(out.a * m.tx + out.c * m.ty);
  out.ty = -(out.b * m.tx + out.d * m.ty);
  return out;
}

// How much of a pixel around `p` (its size 1 / pixelsPerPoint) lies inside the rounded rectangle:
// 0..1, from the signed distance to its outline.
inline float roundedRectCoverage(const Rect& rect, double radius, Point p, double pixelsPerPoint) {
  const double hw = rect.width() / 2, hh = rect.height() / 2;
  if (!(hw > 0) || !(hh > 0)) return 0;
  const double r = std::clamp(radius, 0.0, std::min(hw, hh));
  const double qx = std::abs(p.x - rect.midX()) - (hw - r), qy = std::abs(p.y - rect.midY()) - (hh - r);
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  const double outside = std::sqrt(ox * ox + oy * oy);
  const double distance = outside + std::min(std::max(qx, qy), 0.0) - r;
  return static_cast<float>(std::clamp(0.5 - distance * pixelsPerPoint, 0.0, 1.0));
}

// A colour with its components multiplied by its alpha.
struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;
  static Premultiplied of(Color c, float coverage = 1) {
    const float a = static_cast<float>(std::clamp(c.alpha, 0.0, 1.0)) * coverage;
    auto part = [a](double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)) * a; };
    return {part(c.red), part(c.green), part(c.blue), a};
  }
  Premultiplied times(float f) const { return {r * f, g * f, b * f, a * f}; }
};

// Where drawing may land: a rectangle of device pixels and the outlines of the clipping views
// that are turned or rounded (each with the map from device pixels into its own points).
struct RasterClip {
  struct Shape {
    AffineTransform toLocal;
    Rect rect;
    double radius = 0;
    double pixelsPerPoint = 1;
  };
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<Shape> shapes;
  bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
  float coverage(double x, double y) const {
    float c = 1;
    for (const auto& s : shapes)
      c *= roundedRectCoverage(s.rect, s.radius, s.toLocal.apply({x, y}), s.pixelsPerPoint);
    return c;
  }
};

// A region of device pixels in premultiplied floating-point RGBA, painted source-over.
class RasterSurface {
 public:
  RasterSurface(int left, int top, int width, int height)
      : left_(left),
        top_(top),
        width_(std::max(0, width)),
        height_(std::max(0, height)),
        pixels_(static_cast<std::size_t>(width_) * height_ * 4, 0.0f) {}

  int left() const { return left_; }
  int top() const { return top_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Paints `source` over `area` (in the points that `toDevice` maps to device pixels): for every
  // pixel that the mapped area touches within the clip, source(p) at the pixel's centre p in
  // points, a premultiplied colour that already holds the area's own coverage.
  template <typename Source>
  void paint(const AffineTransform& toDevice, Rect area, const RasterClip& clip, float opacity,
             Source&& source) {
    if (opacity <= 0 || clip.isEmpty()) return;
    const auto toLocal = inverse(toDevice);
    if (!toLocal) return;
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (Point corner : {area.origin, Point{area.maxX(), area.y()}, Point{area.x(), area.maxY()},
                         Point{area.maxX(), area.maxY()}}) {
      const Point p = toDevice.apply(corner);
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
    const int x0 = std::max({clip.x0, left_, static_cast<int>(std::max(std::floor(minX), -1e9))});
    const int x1 = std::min({clip.x1, left_ + width_, static_cast<int>(std::min(std::ceil(maxX), 1e9))});
    const int y0 = std::max({clip.y0, top_, static_cast<int>(std::max(std::floor(minY), -1e9))});
    const int y1 = std::min({clip.y1, top_ + height_, static_cast<int>(std::min(std::ceil(maxY), 1e9))});
    const bool shaped = !clip.shapes.empty();
    for (int y = y0; y < y1; ++y) {
      float* row = &pixels_[(static_cast<std::size_t>(y - top_) * width_ + (x0 - left_)) * 4];
      Point p = toLocal->apply({x0 + 0.5, y + 0.5});
      for (int x = x0; x < x1; ++x, row += 4, p.x += toLocal->a, p.y += toLocal->b) {
        Premultiplied s = source(p);
        if (s.a <= 0) continue;
        float f = opacity;
        if (shaped) f *= clip.coverage(x + 0.5, y + 0.5);
        if (f <= 0) continue;
        if (f < 1) s = s.times(f);
        const float keep = 1 - s.a;
        row[0] = s.r + row[0] * keep;
        row[1] = s.g + row[1] * keep;
        row[2] = s.b + row[2] * keep;
        row[3] = s.a + row[3] * keep;
      }
    }
  }

  // Paints another surface of the same device pixels over this one at `opacity`, within the clip.
  void composite(const RasterSurface& layer, float opacity, const RasterClip& clip) {
    const int x0 = std::max({clip.x0, left_, layer.left_}),
              x1 = std::min({clip.x1, left_ + width_, layer.left_ + layer.width_});
    const int y0 = std::max({clip.y0, top_, layer.top_}),
              y1 = std::min({clip.y1, top_ + height_, layer.top_ + layer.height_});
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const float* s = layer.at(x, y);
        float* d = &pixels_[(static_cast<std::size_t>(y - top_) * width_ + (x - left_)) * 4];
        const float a = s[3] * opacity;
        if (a <= 0) continue;
        const float keep = 1 - a;
        for (int i = 0; i < 4; ++i) d[i] = s[i] * opacity + d[i] * keep;
      }
  }

  void fill(Color colour) {
    const Premultiplied c = Premultiplied::of(colour);
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
      pixels_[i] = c.r, pixels_[i + 1] = c.g, pixels_[i + 2] = c.b, pixels_[i + 3] = c.a;
    }
  }

  // The pixels as an image (straight alpha, 8 bits) at `scale`.
  Image image(double scale) const {
    Image out(width_, height_, scale);
    auto& bytes = out.rgba();
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
      const float a = std::clamp(pixels_[i + 3], 0.0f, 1.0f);
      for (int k = 0; k < 3; ++k) {
        const float v = a > 0 ? std::clamp(pixels_[i + k] / a, 0.0f, 1.0f) : 0.0f;
        bytes[i + k] = static_cast<std::uint8_t>(std::lround(v * 255));
      }
      bytes[i + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
    }
    return out;
  }

 private:
  const float* at(int x, int y) const {
    return &pixels_[(static_cast<std::size_t>(y - top_) * width_ + (x - left_)) * 4];
  }

  int left_, top_, width_, height_;
  std::vector<float> pixels_;
};

}  // namespace zorbe::platform
