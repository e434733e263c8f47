#pragma once

#include "platform/ui/Control.h"

namespace zorbe::platform {

// An on/off switch (51 x 31); a person's tap flips it and sends ValueChanged.
class Switch : public Control {
 public:
  explicit Switch(Rect frame = {});
  std::string typeName() const override { return "Switch"; }
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  Color onTintColor = Color::rgb255(76, 217, 100);
  void tapFromUser() override;

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  bool on_ = false;
};

}  // namespace zorbe::platform
