/*
 * Holds a value within a range and plays a person's drag as a series of value changes and control
 * events. The range setters and the drag all store through setValue, which clamps. Writing the
 * public range fields directly does not clamp the value again.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace zorbe::platform {

Slider::Slider(Rect frame) : Control(frame) {}

void Slider::setValue(float value, bool) {
  // std::clamp would let NaN through, so it is replaced first.
  if (std::isnan(value)) value = minimumValue;
  value_ = std::clamp(value, minimumValue, std::max(minimumValue, maximumValue));
}

void Slider::setMinimumValue(float minimum) {
  minimumValue = minimum;
  // A minimum raised past the maximum takes it along: 0..1 with a new minimum of 2 becomes 2..2,
  // and the value 2.
  if (maximumValue < minimumValue) maximumValue = minimumValue;
  setValue(value_);
}

void Slider::setMaximumValue(float maximum) {
  maximumValue = maximum;
  if (minimumValue > maximumValue) minimumValue = maximumValue;
  setValue(value_);
}

void Slider::dragFromUser(double dx, double dy) {
  if (!isEnabled()) return;
  auto keep = shared_from_this();
  touchesBegan();
  sendActionsForControlEvents(ControlEventTouchDown);
  double width = bounds().width();
  float span = maximumValue - minimumValue;
  // On a track 200 wide over 0..1, dx 50 from 0.5 aims at 0.75. The target may leave the range;
  // setValue clamps each step.
  float target = width > 0 ? value_ + static_cast<float>(dx / width) * span : value_;
  const int steps = 4;
  float start = value_;
  for (int i = 1; i <= steps; ++i) {
    // Steps count from the saved start because value_ changes on the way: 0.5625, 0.625, 0.6875,
    // 0.75.
    setValue(start + (target - start) * i / steps);
    if (continuous) sendActionsForControlEvents(ControlEventValueChanged);
  }
  if (!continuous) sendActionsForControlEvents(ControlEventValueChanged);
  touchesEnded();
  const Rect b = bounds();
  const Point end{b.midX() + dx, b.midY() + dy};
  // With a height of 30, dy 90 ends at 105, past 30 + 70, and so counts as outside.
  const bool inside = end.x >= b.x() - kTrackingMargin && end.x <= b.maxX() + kTrackingMargin &&
                      end.y >= b.y() - kTrackingMargin && end.y <= b.maxY() + kTrackingMargin;
  sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Slider::describeProperties(nlohmann::ordered_json& out) const {
  Control::describeProperties(out);
  out["value"] = value_;
}

}  // namespace zorbe::platform
