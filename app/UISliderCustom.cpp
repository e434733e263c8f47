/*
 * Draws a value bubble and keeps it above a slider's thumb. The slider's touch and value methods
 * drive it: a touch places the bubble and fades it in, each new value moves it, and the end of the
 * touch fades it out. The popover field is the state they share, and while it is null the slider
 * works without a bubble.
 */
#include "app/UISliderCustom.h"

#include <cmath>

#include "platform/ui/Canvas.h"

namespace zorbe {

using namespace platform;

SliderTextShow::SliderTextShow(Rect frame) : View(frame) {
  opaque = false;
  textLabel = std::make_shared<Label>();
  textLabel->setBackgroundColor(Color::clear());
  textLabel->textColor = Color::white();
  textLabel->font = Font::boldSystem(13);
  textLabel->textAlignment = TextAlignment::Center;
  textLabel->adjustsFontSizeToFitWidth = true;
  addSubview(textLabel);
  // The base constructor took the frame before the label existed, so it is set again to place the
  // label.
  setFrame(frame);
}

void SliderTextShow::setFrame(Rect frame) {
  View::setFrame(frame);
  // A height of 50 gives (50 - 26) / 3 = 8, and 38 gives 4.
  const double y = frame.height() < 38 ? 0 : (frame.height() - 26) / 3;
  if (textLabel) textLabel->setFrame(Rect{0, y, frame.width(), 26});
}

void SliderTextShow::drawRect(Canvas& canvas, Rect) {
  const Rect b = bounds();
  // The half-point inset keeps the border's full width inside the bounds, and the larger bottom
  // inset leaves room for the pointer.
  const double left = b.x() + 0.5, top = b.y() + 0.5, right = b.maxX() - 0.5, bottom = b.maxY() - 7.5;
  constexpr double kRadius = 4;
  // The pointer's left edge, rounded to a whole point: a width of 100 gives 46, so the tip lies at
  // 51.5.
  const double x0 = b.x() + std::floor((b.width() - 11) * 0.51724 + 0.5);
  // The outline: the rounded body, with the pointer hanging from its bottom edge.
  canvas.moveTo({left + kRadius, top});
  canvas.addArc({right - kRadius, top + kRadius}, kRadius, -M_PI / 2, 0, true);
  canvas.addArc({right - kRadius, bottom - kRadius}, kRadius, 0, M_PI / 2, true);
  canvas.lineTo({x0 + 10.64, bottom});
  canvas.lineTo({x0 + 5.5, b.maxY() - 1});
  canvas.lineTo({x0 + 0.36, bottom});
  canvas.addArc({left + kRadius, bottom - kRadius}, kRadius, M_PI / 2, M_PI, true);
  canvas.addArc({left + kRadius, top + kRadius}, kRadius, M_PI, 3 * M_PI / 2, true);
  canvas.closePath();
  // The fill: the gradient's middle colour at half opacity (the canvas paints flat fills).
  canvas.setFillColor(Color{(0.267 + 0.04) / 2, (0.303 + 0.04) / 2, (0.335 + 0.04) / 2, 0.5});
  canvas.fillPath();
  // The stroke traces the outline again. Both passes need the same points, or the border would
  // part from the fill.
  canvas.moveTo({left + kRadius, top});
  canvas.addArc({right - kRadius, top + kRadius}, kRadius, -M_PI / 2, 0, true);
  canvas.addArc({right - kRadius, bottom - kRadius}, kRadius, 0, M_PI / 2, true);
  canvas.lineTo({x0 + 10.64, bottom});
  canvas.lineTo({x0 + 5.5, b.maxY() - 1});
  canvas.lineTo({x0 + 0.36, bottom});
  canvas.addArc({left + kRadius, bottom - kRadius}, kRadius, M_PI / 2, M_PI, true);
  canvas.addArc({left + kRadius, top + kRadius}, kRadius, M_PI, 3 * M_PI / 2, true);
  canvas.closePath();
  canvas.setStrokeColor(Color::black());
  canvas.setLineWidth(0.5);
  canvas.strokePath();
}

double UISliderCustom::popoverX(Rect slider, float minimum, float maximum, float value, double bubbleWidth) {
  double v = value, hi = maximum, lo = minimum;
  // A range that starts below zero is moved to start at 0: -10 to 10 with value 0 becomes 0 to 20
  // with value 10.
  if (minimum < 0) {
    v = value - minimum;
    hi = maximum - minimum;
    lo = 0;
  }
  if (hi == lo) return slider.x() - bubbleWidth / 2;  // an empty range: the track's start
  const double mid = (hi + lo) / 2;
  const double fraction = (v - lo) / (hi - lo);
  double x = slider.x() + fraction * slider.width() - bubbleWidth / 2;
  // With a slider at x 10, 200 wide, range 0 to 1 and a bubble 40 wide, value 0 gives -10 + 11 =
  // 1, value 0.5 gives 90 and value 1 gives 190 - 11 = 179. The check keeps a zero middle from
  // becoming the divisor.
  if (mid != 0) x += v <= mid ? (lo + (mid - v)) / mid * 11 : (lo + (v - mid)) / mid * -11;
  return x;
}

void UISliderCustom::setValue(float value, bool animated) {
  Slider::setValue(value, animated);
  updatePopoverFrame();
}

void UISliderCustom::touchesBegan() {
  // Placed before the fade starts, so that the bubble does not appear at an old position.
  updatePopoverFrame();
  showPopoverAnimated(true);
  Slider::touchesBegan();
}

void UISliderCustom::touchesEnded() {
  hidePopoverAnimated(true);
  Slider::touchesEnded();
}

// The slider's own frame is the reference, so the bubble has to lie in the same superview as the
// slider. Its size is kept and its lower edge ends 1 point above the slider.
void UISliderCustom::updatePopoverFrame() {
  if (!popover) return;
  const Rect slider = frame();
  const Rect bubble = popover->frame();
  popover->setFrame(Rect{popoverX(slider, minimumValue, maximumValue, value(), bubble.width()),
                         slider.y() - bubble.height() - 1, bubble.width(), bubble.height()});
}

void UISliderCustom::showPopoverAnimated(bool animated) {
  if (!popover) return;
  auto bubble = popover;
  if (animated) {
    View::animate(0.25, [&] { bubble->setAlpha(1); });
  } else {
    bubble->setAlpha(1);
  }
}

// Changes the alpha alone: the bubble stays in its superview and keeps its frame for the next
// touch.
void UISliderCustom::hidePopoverAnimated(bool animated) {
  if (!popover) return;
  auto bubble = popover;
  if (animated) {
    View::animate(0.25, [&] { bubble->setAlpha(0); });
  } else {
    bubble->setAlpha(0);
  }
}

}  // namespace zorbe
