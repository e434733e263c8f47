#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

namespace zorbe {

// The practice settings panel of the new-practice dialog: the amount of choice questions (1 to 10)
// or one compound question, two modes that exclude each other. It starts from the saved "ExamSetting"
// ("tiliang", "danxuan") and keeps its two value labels in step while the pupil drags; it stores
// nothing itself.
class ExamViewExtSeetingView : public platform::View {
 public:
  static constexpr long kChoiceTag = 1000;
  static constexpr long kCompoundTag = 1001;

  ExamViewExtSeetingView();
  explicit ExamViewExtSeetingView(platform::Rect frame);
  std::string typeName() const override { return "ExamViewExtSeetingView"; }

  std::shared_ptr<platform::Slider> XuanZeSlider;  // choice questions
  std::shared_ptr<platform::Slider> FuHeSlider;    // compound questions
  std::shared_ptr<platform::Label> xztValue, fhtValue;

  // While dragging, and on release.
  void updateSettingPopoverFrame(platform::Slider& slider);
  void TouchUpEnded(platform::Slider& slider);

 private:
  void addUI();
};

}  // namespace zorbe
