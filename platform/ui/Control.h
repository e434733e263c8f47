#pragma once

#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace zorbe::platform {

enum ControlEvent : unsigned {
  ControlEventTouchDown = 1 << 0,
  ControlEventTouchUpInside = 1 << 6,
  ControlEventTouchUpOutside = 1 << 7,
  ControlEventValueChanged = 1 << 12,
  ControlEventEditingDidBegin = 1 << 16,
  ControlEventEditingChanged = 1 << 17,
  ControlEventEditingDidEnd = 1 << 18,
  ControlEventEditingDidEndOnExit = 1 << 19,
};

enum ControlState : unsigned {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1,
  ControlStateDisabled = 2,
  ControlStateSelected = 4
};

// The base of buttons, switches, sliders and text fields: state flags and target-action. An
// action is a function; the target that owns it captures itself weakly.
class Control : public View {
 public:
  using View::View;
  using Action = std::function<void(Control& sender)>;

  void addTarget(Action action, unsigned events);
  void removeAllTargets() { targets_.clear(); }
  bool hasTargets(unsigned events) const;
  void sendActionsForControlEvents(unsigned events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  unsigned state() const;

  // A person's tap: touch down and touch up inside (nothing when disabled).
  virtual void tapFromUser();

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  struct Target {
    Action action;
    unsigned events;
  };
  std::vector<Target> targets_;
  bool enabled_ = true, selected_ = false, highlighted_ = false;
};

}  // namespace zorbe::platform
