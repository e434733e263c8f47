#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace zorbe::platform {

enum class ProgressHUDMode { Indeterminate, Determinate, Text, Success, Error, CustomView };

// The progress overlay. Over a view (showHUDAddedTo / hideHUDForView) or over the key window in
// its short forms: a status with a spinner that blocks touches, and texts (plain, success, error)
// that hide by themselves after their duration on the clock.
class ProgressHUD : public View {
 public:
  explicit ProgressHUD(Rect frame);
  std::string typeName() const override { return "ProgressHUD"; }

  static std::shared_ptr<ProgressHUD> showHUDAddedTo(View& view, bool animated);
  static bool hideHUDForView(View& view, bool animated);
  static std::shared_ptr<ProgressHUD> HUDForView(View& view);

  static std::shared_ptr<ProgressHUD> showStatus(const std::string& text);
  static std::shared_ptr<ProgressHUD> showText(const std::string& text, double seconds = 1.5);
  static std::shared_ptr<ProgressHUD> showSuccess(const std::string& text, double seconds = 1.5);
  static std::shared_ptr<ProgressHUD> showError(const std::string& text, double seconds = 1.5);
  static void dismiss();
  // The overlay of the short forms shown now (null when none).
  static std::shared_ptr<ProgressHUD> current();

  ProgressHUDMode mode() const { return mode_; }
  void setMode(ProgressHUDMode mode);
  std::string labelText() const { return label_->text; }
  void setLabelText(const std::string& text);
  std::string detailsLabelText;
  double progress = 0;
  std::shared_ptr<View> customView;
  bool removeFromSuperViewOnHide = true;
  std::function<void()> completionBlock;

  void show(bool animated);
  void hide(bool animated);
  void hide(bool animated, double afterDelay);
  bool isShowing() const { return showing_; }

  std::string displayText() const override { return label_->text; }

 protected:
  void layoutSubviews() override;
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  static std::shared_ptr<ProgressHUD> showOnKeyWindow(ProgressHUDMode mode, const std::string& text,
                                                      double seconds);
  ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
  std::shared_ptr<View> panel_;
  std::shared_ptr<Label> label_;
  bool showing_ = false;
  TimerId hideTimer_ = 0;
};

}  // namespace zorbe::platform
