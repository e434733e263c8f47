#pragma once

#include "platform/ui/Picture.h"
#include "platform/ui/View.h"

namespace zorbe::platform {

// A progress bar: progress 0..1 over a track, drawn with tint colours or pictures.
class ProgressView : public View {
 public:
  using View::View;
  std::string typeName() const override { return "ProgressView"; }
  double progress() const { return progress_; }
  // Clamped to 0..1 (a fraction that is not a number counts as 0).
  void setProgress(double progress, bool animated = false);
  Color progressTintColor = Color::rgb255(0, 122, 255);
  Color trackTintColor = Color::rgb255(183, 183, 183);
  Picture progressImage, trackImage;

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  double progress_ = 0;
};

}  // namespace zorbe::platform
