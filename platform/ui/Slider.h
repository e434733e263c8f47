#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Picture.h"

namespace zorbe::platform {

// A slider over minimumValue..maximumValue. A person's drag touches down, moves the value (sending
// ValueChanged while moving when continuous, else at the end) and ends with a touch-up inside, or
// outside when the finger is let go beyond the slider's tracking margin.
class Slider : public Control {
 public:
  explicit Slider(Rect frame = {});
  std::string typeName() const override { return "Slider"; }

  float minimumValue = 0, maximumValue = 1;
  // The range setters of the platform: the value is held within the new range at once.
  void setMinimumValue(float minimum);
  void setMaximumValue(float maximum);
  bool continuous = true;
  float value() const { return value_; }
  // Clamped to the range.
  virtual void setValue(float value, bool animated = false);
  Picture thumbImage, minimumTrackImage, maximumTrackImage;
  Color minimumTrackTintColor = Color::rgb255(0, 122, 255);

  // The touch phases a drag goes through; subclasses add to them.
  virtual void touchesBegan() {}
  virtual void touchesEnded() {}
  // A person's drag of the thumb from its centre by `dx` points along the track and `dy` across it.
  void dragFromUser(double dx, double dy = 0);
  // How far beyond its bounds a finger still lets go inside.
  static constexpr double kTrackingMargin = 70;

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  float value_ = 0;
};

}  // namespace zorbe::platform
