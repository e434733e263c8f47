#pragma once

#include "platform/ui/View.h"

namespace zorbe::platform {

// A ring whose filled share is the progress (0..1): a track circle, and over it an arc from the top
// (12 o'clock) clockwise over progress x 360 degrees, both `lineWidth` wide, inside the bounds.
class CircularProgressView : public View {
 public:
  using View::View;
  std::string typeName() const override { return "CircularProgressView"; }

  double progress() const { return progress_; }
  // Clamped to 0..1 (a fraction that is not a number counts as 0).
  void setProgress(double progress);
  Color trackTintColor = {1, 1, 1, 0.3};
  Color progressTintColor = Color::white();
  double lineWidth = 10;

  bool drawsContent() const override { return true; }
  void drawRect(Canvas& canvas, Rect rect) override;

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  double progress_ = 0;
};

}  // namespace zorbe::platform
