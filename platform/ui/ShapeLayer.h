#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace zorbe::platform {

class Canvas;

// A path of moves, lines, closes and circles, in the coordinates of the view that holds its layer.
class BezierPath {
 public:
  struct Element {
    enum class Kind { Move, Line, Close, Circle } kind;
    Point point;        // Move, Line: the point; Circle: the centre
    double radius = 0;  // Circle
  };
  void moveTo(Point p) { elements_.push_back({Element::Kind::Move, p}); }
  void lineTo(Point p) { elements_.push_back({Element::Kind::Line, p}); }
  void closePath() { elements_.push_back({Element::Kind::Close, {}}); }
  // A whole circle, a subpath of its own.
  void addCircle(Point centre, double radius) {
    elements_.push_back({Element::Kind::Circle, centre, radius});
  }
  const std::vector<Element>& elements() const { return elements_; }
  bool empty() const { return elements_.empty(); }

 private:
  std::vector<Element> elements_;
};

// A shape drawn under a view's subviews: its path filled, then stroked. Layers of one host are
// drawn in the order of their z-position (equal ones in the order they were added). The stroke
// shows from the path's start up to the share `strokeEnd` of its length.
struct ShapeLayer {
  BezierPath path;
  std::optional<Color> fillColor = Color::black();  // none: not filled
  std::optional<Color> strokeColor;                 // none: not stroked
  double lineWidth = 1;
  double zPosition = 0;
  double strokeEnd = 1;
  std::string name;

  // Draws the layer on `canvas`.
  void draw(Canvas& canvas) const;
  nlohmann::ordered_json describe() const;
};

// A view whose content is its shape layers (clear, taking no touches of its own), laid over its
// superview's bounds by whoever adds it. Tests and the shell read the layers from the description.
class ShapeLayerView : public View {
 public:
  using View::View;
  std::string typeName() const override { return "ShapeLayerView"; }

  // Adds a layer and returns it.
  std::shared_ptr<ShapeLayer> addSublayer(ShapeLayer layer);
  const std::vector<std::shared_ptr<ShapeLayer>>& sublayers() const { return layers_; }
  // The layers in drawing order.
  std::vector<std::shared_ptr<ShapeLayer>> layersInDrawingOrder() const;
  // Animates a layer's stroke end from `from` to `to` over `duration` seconds on the run loop's
  // clock: the animation is recorded on this view under "strokeEnd" and its layer's name; the
  // layer shows its end state.
  void animateStrokeEnd(const std::shared_ptr<ShapeLayer>& layer, double from, double to, double duration);

  bool drawsContent() const override { return true; }
  void drawRect(Canvas& canvas, Rect rect) override;
  std::shared_ptr<View> hitTest(Point) override { return nullptr; }

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  std::vector<std::shared_ptr<ShapeLayer>> layers_;
};

}  // namespace zorbe::platform
