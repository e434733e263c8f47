/*
 * Draws a ring from a stored share: a full track circle, then an arc stroked over it. setProgress
 * asks for a redraw only when the stored value changes, and drawRect reads that value.
 */
#include "platform/ui/CircularProgressView.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/ui/Canvas.h"

namespace zorbe::platform {

void CircularProgressView::setProgress(double progress) {
  // NaN is tested first because std::clamp would hand it back, and it never equals the stored
  // value.
  const double value = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
  if (value == progress_) return;
  progress_ = value;
  setNeedsDisplay();
}

void CircularProgressView::drawRect(Canvas& canvas, Rect) {
  const Rect area = bounds();
  const Point centre{area.size.width / 2, area.size.height / 2};
  // A stroke lies half on each side of its path: bounds of 100 x 60 with a line width of 10 give
  // radius 25 and an outer edge at 30.
  const double radius = std::min(area.size.width, area.size.height) / 2 - lineWidth / 2;
  if (radius <= 0) return;
  const double top = -std::numbers::pi / 2;
  canvas.setLineWidth(lineWidth);
  canvas.setStrokeColor(trackTintColor);
  canvas.addArc(centre, radius, 0, 2 * std::numbers::pi, true);
  canvas.strokePath();
  if (progress_ <= 0) return;
  canvas.setStrokeColor(progressTintColor);
  canvas.moveTo({centre.x + radius * std::cos(top), centre.y + radius * std::sin(top)});
  canvas.addArc(centre, radius, top, top + progress_ * 2 * std::numbers::pi, true);
  canvas.strokePath();
}

void CircularProgressView::describeProperties(nlohmann::ordered_json& out) const {
  out["progress"] = progress_;
}

}  // namespace zorbe::platform
