/*
 * Builds two sliders with their value labels and keeps choice and compound amounts exclusive. The
 * saved setting picks the starting mode, and from then on the state lives in the sliders and
 * labels themselves. Dragging goes through updateSettingPopoverFrame, which changes both sides as
 * the value moves; releasing goes through TouchUpEnded, which settles the compound slider at 0 or
 * 1 and restores a choice amount when compound mode is left.
 */
#include "practice/ExamViewExtSeetingView.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

using platform::Color;
using platform::Label;
using platform::Rect;
using platform::Slider;

namespace {

std::string amount(const std::string& number) { return number + "题"; }
std::string amount(int number) { return std::to_string(number) + "题"; }

}  // namespace

ExamViewExtSeetingView::ExamViewExtSeetingView() { addUI(); }

ExamViewExtSeetingView::ExamViewExtSeetingView(Rect frame) : View(frame) { addUI(); }

void ExamViewExtSeetingView::addUI() {
  // Without a saved setting the amount stays empty and danxuan false, so the panel starts on the
  // compound side with a bare "题" as its label.
  std::string tiliang;
  bool danxuan = false;
  if (auto config = Single::sharedSingle().systemConfig()) {
    if (auto setting = config->getExamSetting(); setting && setting->is_object()) {
      tiliang = platform::text::valueText(*setting, "tiliang");
      danxuan = platform::text::boolValue(platform::text::valueText(*setting, "danxuan"));
    }
  }
  const float t = static_cast<float>(platform::text::doubleValue(tiliang));

  for (const auto& [title, y] : {std::pair{"选择题:", 0.0}, std::pair{"复合题:", 40.0}}) {
    auto label = std::make_shared<Label>(Rect{5, y, 80, 30});
    label->text = title;
    addSubview(label);
  }
  auto makeValue = [&](double y) {
    auto label = std::make_shared<Label>(Rect{208, y, 50, 30});
    label->textAlignment = platform::TextAlignment::Right;
    // This text is provisional: the branch on danxuan below writes both labels again.
    label->text = amount(tiliang);
    addSubview(label);
    return label;
  };
  xztValue = makeValue(0);
  fhtValue = makeValue(40);
  if (danxuan) {
    xztValue->text = amount(tiliang);
    fhtValue->text = amount("0");
  } else {
    fhtValue->text = amount(tiliang);
    xztValue->text = amount("0");
  }

  auto makeSlider = [&](double y, long tag) {
    auto slider = std::make_shared<Slider>(Rect{80, y, 140, 30});
    slider->setBackgroundColor(Color::clear());
    slider->minimumTrackTintColor = Color::rgb255(249, 171, 60);
    slider->tag = tag;
    addSubview(slider);
    return slider;
  };
  // The order of the platform's setters matters: a value given before the range is held within 0..1.
  XuanZeSlider = makeSlider(0, kChoiceTag);
  XuanZeSlider->setValue(danxuan ? t : 0);
  XuanZeSlider->setMinimumValue(1);
  XuanZeSlider->setMaximumValue(10);
  // The amount is set again now that the range is 1 to 10. With danxuan and a saved 5, the first
  // call was held at 1 and this one moves the slider to 5.
  XuanZeSlider->setValue(t);
  FuHeSlider = makeSlider(40, kCompoundTag);
  FuHeSlider->setValue(danxuan ? 0 : t);
  FuHeSlider->setMinimumValue(0);
  FuHeSlider->setMaximumValue(1);

  // The sliders belong to the panel and go with it, so their targets may reach it directly.
  for (auto& slider : {XuanZeSlider, FuHeSlider}) {
    slider->addTarget(
        [this](platform::Control& control) { updateSettingPopoverFrame(static_cast<Slider&>(control)); },
        platform::ControlEventValueChanged);
    slider->addTarget([this](platform::Control& control) { TouchUpEnded(static_cast<Slider&>(control)); },
                      platform::ControlEventTouchUpInside);
  }
}

void ExamViewExtSeetingView::updateSettingPopoverFrame(Slider& slider) {
  const float v = slider.value();
  if (slider.tag == kChoiceTag) {
    // The fraction is cut off, not rounded: 7.8 gives 7, and the slider is set back to 7 so that
    // it agrees with its label.
    const int whole = static_cast<int>(v);
    xztValue->text = amount(whole);
    fhtValue->text = amount(0);
    XuanZeSlider->setValue(static_cast<float>(whole));
    FuHeSlider->setValue(0);
  } else if (slider.tag == kCompoundTag) {
    if (v > 0.5f) {
      fhtValue->text = amount(1);
      xztValue->text = amount(0);
      XuanZeSlider->setValue(1);
    } else {
      // Only the compound label changes here. Dragging from 0.8 back to 0.3 leaves both labels at
      // 0 until TouchUpEnded fills in the choice amount.
      fhtValue->text = amount(0);
    }
  }
}

void ExamViewExtSeetingView::TouchUpEnded(Slider& slider) {
  const float v = slider.value();
  // A release of the choice slider only logs, because its drag handler has already written whole
  // numbers.
  if (slider.tag == kCompoundTag) {
    if (v > 0.5f) {
      fhtValue->text = amount(1);
      xztValue->text = amount(0);
      XuanZeSlider->setValue(0);  // held at its minimum 1
      FuHeSlider->setValue(1);
    } else {
      fhtValue->text = amount(0);
      FuHeSlider->setValue(0);
      // Choosing compound parks the choice slider at 1, so finding 1 here is taken as a return
      // from compound mode and gives 10. Another value, say 7, is kept and shown again.
      if (XuanZeSlider->value() == 1.0f) {
        xztValue->text = amount(10);
        XuanZeSlider->setValue(10);
      } else {
        xztValue->text = amount(static_cast<int>(XuanZeSlider->value()));
      }
    }
  }
  platform::log::info("{},{}", xztValue->text, fhtValue->text);
}

}  // namespace zorbe
