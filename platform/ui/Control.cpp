/*
 * Keeps a control's state flags and runs its registered actions for a mask of events. A tap passes
 * through sendActionsForControlEvents twice, for touch down and then for touch up inside.
 */
#include "platform/ui/Control.h"

#include <nlohmann/json.hpp>

namespace zorbe::platform {

void Control::addTarget(Action action, unsigned events) {
  if (action) targets_.push_back({std::move(action), events});
}

bool Control::hasTargets(unsigned events) const {
  for (const auto& t : targets_)
    if (t.events & events) return true;
  return false;
}

void Control::sendActionsForControlEvents(unsigned events) {
  auto keep = shared_from_this();
  // The loop runs over a copy, so an action may add or remove targets; the change counts from the
  // next send.
  for (auto targets = targets_; auto& t : targets)
    if (t.events & events) t.action(*this);
}

unsigned Control::state() const {
  unsigned s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return s;
}

void Control::tapFromUser() {
  if (!enabled_) return;
  setHighlighted(true);
  sendActionsForControlEvents(ControlEventTouchDown);
  // The highlight is cleared before the second event, whose actions therefore run after the press
  // has ended.
  setHighlighted(false);
  sendActionsForControlEvents(ControlEventTouchUpInside);
}

void Control::describeProperties(nlohmann::ordered_json& out) const {
  if (!enabled_) out["enabled"] = false;
  if (selected_) out["selected"] = true;
}

}  // namespace zorbe::platform
