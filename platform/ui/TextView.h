/*
 * Declares an editable multi-line text on top of ScrollView that takes typed input through
 * TextInput. User actions funnel into two calls: a tap asks to become first responder, and the
 * return key is typed as a newline, so the delegate can refuse either.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"

namespace zorbe::platform {

class TextView;
// The defaults permit every change and ignore every event, so a delegate overrides just the calls
// it cares about.
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool shouldChangeTextInRange(TextView&, TextRange, const std::string&) { return true; }
  virtual void textViewDidChange(TextView&) {}
};

// A scrolling, editable multi-line text.
class TextView : public ScrollView, public TextInput {
 public:
  TextView();
  explicit TextView(Rect frame);
  std::string typeName() const override { return "TextView"; }

  std::string text() const { return text_; }
  void setText(const std::string& text);
  Font font = Font::system(12);
  Color textColor = Color::black();
  TextAlignment textAlignment = TextAlignment::Left;
  bool editable = true;
  bool selectable = true;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  KeyboardType keyboardType = KeyboardType::Default;
  // Weak, so the view does not keep its delegate alive; whoever sets it must own it elsewhere.
  std::weak_ptr<TextViewDelegate> delegate;

  bool becomeFirstResponder();
  bool resignFirstResponder() override;
  bool isFirstResponder() const;

  bool typeText(const std::string& text) override;
  void pressReturn() override { typeText("\n"); }
  void tapFromUser() { becomeFirstResponder(); }

  std::string displayText() const override { return text_; }

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  std::string text_;
};

using TextViewPtr = std::shared_ptr<TextView>;

}  // namespace zorbe::platform
