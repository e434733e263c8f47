#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Picture.h"

namespace zorbe::platform {

// A drawing context that records its commands (tests read them) and can rasterise them into a
// bitmap. Paths are built with moveTo / lineTo / addArc / addRect and then filled or stroked.
class Canvas {
 public:
  struct Command {
    std::string op;             // "fill", "stroke", "fillRect", "text", "image", "clear"
    std::vector<Point> points;  // the path flattened into polygons; a NaN point separates subpaths
    Rect rect;
    Color color;
    double lineWidth = 1;
    std::string text;
    Font font;
    Picture picture;
    Color endColor;  // radial gradients: the colour at the radius (rect: centre and radius)
    bool extends = false;
  };

  void setFillColor(Color color) { fill_ = color; }
  void setStrokeColor(Color color) { stroke_ = color; }
  void setLineWidth(double width) { lineWidth_ = width; }
  Color fillColor() const { return fill_; }
  Color strokeColor() const { return stroke_; }
  double lineWidth() const { return lineWidth_; }

  void moveTo(Point p);
  void lineTo(Point p);
  // An arc around `center` from startAngle to endAngle (radians, clockwise on screen when
  // `clockwise`), joined to the current point by a line.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addRect(Rect rect);
  void closePath();
  void fillPath();
  void strokePath();

  void fillRect(Rect rect);
  void clearRect(Rect rect);
  void drawText(const std::string& text, Rect rect, const Font& font, Color color);
  void drawPicture(const Picture& picture, Rect rect);
  // A radial gradient from `startColor` at the centre to `endColor` at `radius`; with
  // `extendsAfterEnd` the end colour continues beyond the radius.
  void drawRadialGradient(Point center, Color startColor, double radius, Color endColor,
                          bool extendsAfterEnd);

  const std::vector<Command>& commands() const { return commands_; }
  void clear() {
    commands_.clear();
    path_.clear();
  }
  nlohmann::ordered_json describe() const;

  // Paints the commands into a bitmap of `size` points at `scale` (texts are not rasterised).
  Image rasterise(Size size, double scale = 1, Color background = Color::clear()) const;

 private:
  std::vector<Point> path_;
  Color fill_ = Color::black(), stroke_ = Color::black();
  double lineWidth_ = 1;
  std::vector<Command> commands_;
};

}  // namespace zorbe::platform
