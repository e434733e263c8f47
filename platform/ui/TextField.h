#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace zorbe::platform {

// Keyboard notifications, posted on the default centre when a text input becomes or stops being
// the first responder. User info: kKeyboardFrameEndUserInfoKey (Rect) and
// kKeyboardAnimationDurationUserInfoKey (double).
inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// Posted before either "will" notification, with the same user info: the keyboard's end frame
// (off the bottom of the screen when it hides) and its animation's duration.
inline constexpr const char* kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

enum class KeyboardType {
  Default,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  EmailAddress
};
enum class ReturnKeyType { Default, Go, Next, Done, Send, Search };

// The first-responder and keyboard behaviour that text fields and text views share.
class TextInput {
 public:
  virtual ~TextInput() = default;
  // Typing `text` at the end of the current text, as a person would (the delegate may refuse).
  virtual bool typeText(const std::string& text) = 0;
  // The return key.
  virtual void pressReturn() = 0;
  virtual bool resignFirstResponder() = 0;

  static constexpr double kKeyboardHeight = 216;

 protected:
  // Makes `view` the first responder (the previous one resigns; the keyboard shows when it was
  // hidden), and gives it up again.
  static void takeFirstResponder(View& view);
  static void giveUpFirstResponder(View& view);
  static void postKeyboard(bool show);
};

struct TextRange {
  std::size_t location = 0, length = 0;  // UTF-16 units
};

class TextField;
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool shouldChangeCharactersInRange(TextField&, TextRange, const std::string&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
  virtual bool textFieldShouldClear(TextField&) { return true; }
};

class TextField : public Control, public TextInput {
 public:
  TextField();
  explicit TextField(Rect frame);
  std::string typeName() const override { return "TextField"; }

  std::string text() const { return text_; }
  void setText(const std::string& text) { text_ = text; }
  std::string placeholder;
  Font font = Font::system(17);
  Color textColor = Color::black();
  TextAlignment textAlignment = TextAlignment::Left;
  bool secureTextEntry = false;
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  std::weak_ptr<TextFieldDelegate> delegate;
  std::shared_ptr<View> leftView, rightView;

  bool becomeFirstResponder();
  bool resignFirstResponder() override;
  bool isFirstResponder() const;
  bool isEditing() const { return isFirstResponder(); }

  bool typeText(const std::string& text) override;
  void pressReturn() override;
  void tapFromUser() override { becomeFirstResponder(); }

  // Secure fields show dots; a placeholder shows when there is no text.
  std::string displayText() const override;

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  std::string text_;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace zorbe::platform
