/*
 * Keeps an on/off state: setOn stores it without sending an event, while a tap on an enabled
 * switch reports the change.
 */
#include "platform/ui/Switch.h"

#include <nlohmann/json.hpp>

namespace zorbe::platform {

// Only the frame's position is used; its size is ignored.
Switch::Switch(Rect frame) : Control(Rect{frame.x(), frame.y(), 51, 31}) {}

void Switch::setOn(bool on, bool) { on_ = on; }

void Switch::tapFromUser() {
  if (!isEnabled()) return;
  // Flipped before the event is sent, so handlers read the new state.
  on_ = !on_;
  sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::describeProperties(nlohmann::ordered_json& out) const {
  Control::describeProperties(out);
  out["on"] = on_;
}

}  // namespace zorbe::platform
