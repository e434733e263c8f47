/*
 * Runs editing for text fields around the application's single first responder.
 * becomeFirstResponder asks the delegate, takes the role through TextInput, then reports the start
 * to the delegate and the control's targets; resigning reports the end in the same order. Both
 * changes of role also post keyboard notifications. Typing begins editing first if needed, then
 * appends to text_.
 */
#include "platform/ui/TextField.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"

namespace zorbe::platform {

void TextInput::postKeyboard(bool show) {
  Rect screen = Screen::mainScreen().bounds();
  std::map<std::string, std::any> info{
      {kKeyboardFrameEndUserInfoKey,
       Rect{0, show ? screen.height() - kKeyboardHeight : screen.height(), screen.width(), kKeyboardHeight}},
      {kKeyboardAnimationDurationUserInfoKey, 0.25}};
  auto& center = NotificationCenter::defaultCenter();
  center.post(kKeyboardWillChangeFrameNotification, nullptr, info);
  center.post(show ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, nullptr, info);
  center.post(show ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, nullptr, info);
}

void TextInput::takeFirstResponder(View& view) {
  auto& app = Application::shared();
  View* current = app.firstResponder();
  if (current == &view) return;
  // The previous input resigns while it still holds the role, because its resignFirstResponder
  // does nothing otherwise. Moving between two fields therefore posts hide, then show.
  if (auto input = dynamic_cast<TextInput*>(current)) input->resignFirstResponder();
  app.setFirstResponder(&view);
  postKeyboard(true);
}

void TextInput::giveUpFirstResponder(View& view) {
  auto& app = Application::shared();
  if (app.firstResponder() == &view) app.setFirstResponder(nullptr);
  postKeyboard(false);
}

TextField::TextField() = default;

TextField::TextField(Rect frame) : Control(frame) {}

bool TextField::isFirstResponder() const { return Application::shared().firstResponder() == this; }

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!isEnabled()) return false;
  auto d = delegate.lock();
  if (d && !d->textFieldShouldBeginEditing(*this)) return false;
  takeFirstResponder(*this);
  if (d) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  return true;
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  giveUpFirstResponder(*this);
  if (auto d = delegate.lock()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  return true;
}

bool TextField::typeText(const std::string& typed) {
  if (!isFirstResponder() && !becomeFirstResponder()) return false;
  // A zero-length range at the end means insertion: typing after "abc" asks about {3, 0}. If the
  // delegate refuses, the text is unchanged but the field stays in editing.
  TextRange range{text::length(text_), 0};
  if (auto d = delegate.lock(); d && !d->shouldChangeCharactersInRange(*this, range, typed)) return false;
  text_ += typed;
  sendActionsForControlEvents(ControlEventEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
  return true;
}

void TextField::pressReturn() {
  auto d = delegate.lock();
  if (d && !d->textFieldShouldReturn(*this)) return;
  sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

std::string TextField::displayText() const {
  // Tested before secureTextEntry, so a placeholder is readable in secure fields too.
  if (text_.empty()) return placeholder;
  if (secureTextEntry) {
    std::string dots;
    for (std::size_t i = 0; i < text::length(text_); ++i) dots += "•";
    return dots;
  }
  return text_;
}

void TextField::describeProperties(nlohmann::ordered_json& out) const {
  Control::describeProperties(out);
  // A secure field's typed text is described as dots, which still reveal its length.
  out["text"] = secureTextEntry ? displayText() : text_;
  if (!placeholder.empty()) out["placeholder"] = placeholder;
  if (secureTextEntry) out["secure"] = true;
  if (isFirstResponder()) out["editing"] = true;
}

}  // namespace zorbe::platform
