#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

namespace zorbe {

// The speech bubble of a slider: a rounded body with a pointer below, and a text label.
class SliderTextShow : public platform::View {
 public:
  explicit SliderTextShow(platform::Rect frame = {});
  std::string typeName() const override { return "SliderTextShow"; }

  std::shared_ptr<platform::Label> textLabel;

  // Sets the frame, then the label's: at the top when the bubble is less than 38 high, else a
  // third of the way down the space below its 26 points.
  void setFrame(platform::Rect frame);
  void drawRect(platform::Canvas& canvas, platform::Rect rect) override;
  std::string displayText() const override { return textLabel ? textLabel->text : std::string(); }
};

// A slider that shows its bubble over the thumb while a finger is on it. Nothing in the system
// gives a slider its bubble; the sliders of the screens are plain ones.
class UISliderCustom : public platform::Slider {
 public:
  using platform::Slider::Slider;
  std::string typeName() const override { return "UISliderCustom"; }

  std::shared_ptr<SliderTextShow> popover;

  void setValue(float value, bool animated = false) override;
  void touchesBegan() override;
  void touchesEnded() override;

  // Places the bubble over the thumb: over the value's place on the track, leaning up to 11 points
  // inwards at the ends; an empty range (maximum = minimum) puts it over the track's start.
  void updatePopoverFrame();
  void showPopoverAnimated(bool animated);
  void hidePopoverAnimated(bool animated);
  void hidePopover() { hidePopoverAnimated(false); }

  // The bubble's x for a slider frame, range and value and a bubble width.
  static double popoverX(platform::Rect slider, float minimum, float maximum, float value,
                         double bubbleWidth);
};

}  // namespace zorbe
