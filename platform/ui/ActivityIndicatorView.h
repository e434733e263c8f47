#pragma once

#include "platform/ui/View.h"

namespace zorbe::platform {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// The spinning wheel that tells work is under way. It shows while it spins; stopped, it hides
// (hidesWhenStopped) or stays still.
class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  std::string typeName() const override { return "ActivityIndicatorView"; }

  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle style) { style_ = style; }
  bool hidesWhenStopped = true;
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  ActivityIndicatorStyle style_;
  bool animating_ = false;
};

}  // namespace zorbe::platform
