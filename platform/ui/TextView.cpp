/*
 * Typing drives the flow: typeText makes the view first responder if needed, asks the delegate,
 * appends to the stored text, then tells the delegate and posts the change notification. The
 * delegate is locked for each operation, and a missing one counts as consent. setText replaces the
 * text with none of these steps.
 */
#include "platform/ui/TextView.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"

namespace zorbe::platform {

TextView::TextView() = default;

TextView::TextView(Rect frame) : ScrollView(frame) {}

void TextView::setText(const std::string& text) { text_ = text; }

bool TextView::isFirstResponder() const { return Application::shared().firstResponder() == this; }

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!editable) return false;
  auto d = delegate.lock();
  // Asked before takeFirstResponder, so a refusal leaves the current first responder alone.
  if (d && !d->textViewShouldBeginEditing(*this)) return false;
  takeFirstResponder(*this);
  if (d) d->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  giveUpFirstResponder(*this);
  if (auto d = delegate.lock()) d->textViewDidEndEditing(*this);
  return true;
}

bool TextView::typeText(const std::string& typed) {
  if (!isFirstResponder() && !becomeFirstResponder()) return false;
  // The range is empty and lies at the text's end, because typing appends.
  TextRange range{text::length(text_), 0};
  auto d = delegate.lock();
  if (d && !d->shouldChangeTextInRange(*this, range, typed)) return false;
  text_ += typed;
  if (d) d->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, this);
  return true;
}

void TextView::describeProperties(nlohmann::ordered_json& out) const {
  out["text"] = text_;
  if (!editable) out["editable"] = false;
  if (isFirstResponder()) out["editing"] = true;
}

}  // namespace zorbe::platform
