/*
 * Draws vector shapes and describes them as JSON. A view holds its layers in the order they were
 * added, and both drawing and describing go through a copy sorted by z-position. Each layer
 * replays its path onto the canvas once for the fill and once for the stroke, the latter from a
 * copy shortened to strokeEnd. An animation is recorded on the view, while the layer itself takes
 * the final value at once.
 */
#include "platform/ui/ShapeLayer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/ui/Canvas.h"

namespace zorbe::platform {

namespace {

double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The path's outline cut at the share `end` of its length (moves are not length).
BezierPath cutAt(const BezierPath& path, double end) {
  if (end >= 1) return path;
  // The first pass only measures the outline; the second copies elements until the allowed length
  // is used up.
  double total = 0;
  Point at{}, start{};
  for (const auto& e : path.elements()) {
    using K = BezierPath::Element::Kind;
    if (e.kind == K::Move) at = start = e.point;
    if (e.kind == K::Line) total += distance(at, e.point), at = e.point;
    // Closing adds the straight way back to the start of the subpath, and the pen then stands
    // there.
    if (e.kind == K::Close) total += distance(at, start), at = start;
    if (e.kind == K::Circle) total += 2 * std::numbers::pi * e.radius;
  }
  // A closed square of side 10 has a total of 40, so an end of 0.6 leaves 24: two whole sides,
  // then 4 points of the third. A negative end counts as 0.
  double left = std::max(0.0, end) * total;
  BezierPath out;
  at = start = {};
  for (const auto& e : path.elements()) {
    using K = BezierPath::Element::Kind;
    if (e.kind == K::Move) {
      at = start = e.point;
      out.moveTo(e.point);
      continue;
    }
    const Point to = e.kind == K::Close ? start : e.point;
    const double length = e.kind == K::Circle ? 2 * std::numbers::pi * e.radius : distance(at, to);
    if (length > left) {
      if (e.kind != K::Circle && length > 0) {
        // Since length is greater than left here, t stays below 1 and the cut point lies on the
        // segment. A closing edge cut short becomes a plain line, so the subpath stays open.
        const double t = left / length;
        out.lineTo({at.x + (to.x - at.x) * t, at.y + (to.y - at.y) * t});
      }
      break;
    }
    left -= length;
    if (e.kind == K::Line) out.lineTo(e.point);
    if (e.kind == K::Close) out.closePath();
    if (e.kind == K::Circle) out.addCircle(e.point, e.radius);
    at = to;
  }
  return out;
}

// Only builds the canvas's current path; the caller fills or strokes it afterwards.
void trace(const BezierPath& path, Canvas& canvas) {
  for (const auto& e : path.elements()) {
    switch (e.kind) {
      case BezierPath::Element::Kind::Move:
        canvas.moveTo(e.point);
        break;
      case BezierPath::Element::Kind::Line:
        canvas.lineTo(e.point);
        break;
      case BezierPath::Element::Kind::Close:
        canvas.closePath();
        break;
      case BezierPath::Element::Kind::Circle:
        // Starts at the circle's rightmost point, where the arc's angle 0 lies, so the circle is a
        // subpath of its own.
        canvas.moveTo({e.point.x + e.radius, e.point.y});
        canvas.addArc(e.point, e.radius, 0, 2 * std::numbers::pi, true);
        canvas.closePath();
        break;
    }
  }
}

// A missing colour becomes JSON null, which keeps it apart from a transparent one, given as four
// numbers with alpha 0.
nlohmann::ordered_json colourOf(const std::optional<Color>& colour) {
  if (!colour) return nullptr;
  return nlohmann::ordered_json::array({colour->red, colour->green, colour->blue, colour->alpha});
}

}  // namespace

void ShapeLayer::draw(Canvas& canvas) const {
  if (path.empty()) return;
  if (fillColor && fillColor->alpha > 0) {
    canvas.setFillColor(*fillColor);
    trace(path, canvas);
    canvas.fillPath();
  }
  if (strokeColor && strokeColor->alpha > 0 && lineWidth > 0 && strokeEnd > 0) {
    canvas.setStrokeColor(*strokeColor);
    canvas.setLineWidth(lineWidth);
    // The path is traced anew because the stroke may be shortened, while the fill above uses the
    // whole path.
    trace(cutAt(path, strokeEnd), canvas);
    canvas.strokePath();
  }
}

nlohmann::ordered_json ShapeLayer::describe() const {
  nlohmann::ordered_json out;
  if (!name.empty()) out["name"] = name;
  out["z"] = zPosition;
  out["fill"] = colourOf(fillColor);
  out["stroke"] = colourOf(strokeColor);
  out["lineWidth"] = lineWidth;
  std::size_t circles = 0, points = 0;
  for (const auto& e : path.elements()) {
    if (e.kind == BezierPath::Element::Kind::Circle) ++circles;
    // Closes are not counted, so a closed triangle made of a move and two lines reports 3 points.
    if (e.kind == BezierPath::Element::Kind::Move || e.kind == BezierPath::Element::Kind::Line) ++points;
  }
  out["points"] = points;
  if (circles) out["circles"] = circles;
  return out;
}

// The view and the caller share the returned layer. Changing its fields later does not request a
// redraw, so the caller must do that.
std::shared_ptr<ShapeLayer> ShapeLayerView::addSublayer(ShapeLayer layer) {
  layers_.push_back(std::make_shared<ShapeLayer>(std::move(layer)));
  setNeedsDisplay();
  return layers_.back();
}

std::vector<std::shared_ptr<ShapeLayer>> ShapeLayerView::layersInDrawingOrder() const {
  // Sorting a copy keeps layers_ in the order of adding, which the stable sort relies on for equal
  // z-positions.
  auto ordered = layers_;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a->zPosition < b->zPosition; });
  return ordered;
}

void ShapeLayerView::animateStrokeEnd(const std::shared_ptr<ShapeLayer>& layer, double from, double to,
                                      double duration) {
  LayerAnimation animation;
  animation.keyPath = "strokeEnd";
  animation.values = {from, to};
  animation.keyTimes = {0, 1};
  animation.duration = duration;
  // A layer named "ring" is recorded under "strokeEnd.ring". Unnamed layers share the key
  // "strokeEnd", so give layers names to tell their animations apart.
  addAnimation("strokeEnd" + (layer && !layer->name.empty() ? "." + layer->name : std::string()), animation);
  if (layer) layer->strokeEnd = to;
  setNeedsDisplay();
}

void ShapeLayerView::drawRect(Canvas& canvas, Rect) {
  for (const auto& layer : layersInDrawingOrder()) layer->draw(canvas);
}

void ShapeLayerView::describeProperties(nlohmann::ordered_json& out) const {
  nlohmann::ordered_json layers = nlohmann::ordered_json::array();
  for (const auto& layer : layersInDrawingOrder()) layers.push_back(layer->describe());
  out["layers"] = std::move(layers);
}

}  // namespace zorbe::platform
