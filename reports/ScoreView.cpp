/*
 * Paints a score as a ring by layering: a circle line, two sectors that together fill a disc, then
 * a smaller disc over the middle. The constructor turns the score into an angle once, and drawRect
 * limits it to a full turn. Variants override only colours(), which also sets how far out the line
 * lies.
 */
#include "reports/ScoreView.h"

#include <cmath>
#include <numbers>

#include "platform/ui/Canvas.h"

namespace zorbe {

using platform::Color;
using platform::Point;

namespace {

// Angle 0 points to the right, so a quarter turn back starts the sectors at the top.
constexpr double kTop = -std::numbers::pi / 2;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A sector from `from` to `to` degrees, clockwise from the top.
void fillSector(platform::Canvas& canvas, Point centre, double radius, double from, double to, Color colour) {
  // At 0 or 360 degrees one of the two sectors is empty and is skipped here.
  if (to <= from) return;
  canvas.setFillColor(colour);
  canvas.moveTo(centre);
  canvas.addArc(centre, radius, kTop + radians(from), kTop + radians(to), true);
  canvas.closePath();
  canvas.fillPath();
}

}  // namespace

// A score of 45 out of 100 gives 162 degrees.
ScoreView::ScoreView(platform::Rect frame, double arcWidth, double current, double total)
    : platform::View(frame), arcWidth_(arcWidth), angle_(total != 0 ? current * 360 / total : 0) {}

ScoreView::Colours ScoreView::colours() const {
  return {Color::white(), {0.988, 0.804, 0.282, 1}, Color::white(), {0.949, 0.714, 0.106, 1}, 3};
}

void ScoreView::drawRect(platform::Canvas& canvas, platform::Rect) {
  const auto size = bounds().size;
  const Point centre{std::floor(size.width / 2), std::floor(size.height / 2)};
  const double radius = size.height / 2 - 5;
  if (radius <= 0) return;
  const Colours c = colours();
  canvas.setLineWidth(1);
  canvas.setStrokeColor(c.line);
  canvas.addArc(centre, radius + c.lineOutset, 0, 2 * std::numbers::pi, true);
  canvas.strokePath();
  // Limited for drawing only: 120 out of 100 still reports 432 from angle().
  const double angle = std::fmin(std::fmax(angle_, 0), 360);
  fillSector(canvas, centre, radius, angle, 360, c.rest);
  fillSector(canvas, centre, radius, 0, angle, c.sector);
  // A 130 point square with an arcWidth of 14 has a disc radius of 60 and an inner radius of 51,
  // so 9 points of ring show.
  const double inner = std::fmin(size.width, size.height) / 2 - arcWidth_;
  if (inner <= 0) return;
  canvas.setFillColor(c.inner);
  canvas.addArc({size.width / 2, size.height / 2}, inner, 0, 2 * std::numbers::pi, true);
  canvas.fillPath();
}

CuteScoreView::Colours CuteScoreView::colours() const {
  const Color grey{0.8, 0.8, 0.8, 1};
  return {grey, grey, {0.949, 0.714, 0.106, 1}, Color::white(), 2};
}

}  // namespace zorbe
