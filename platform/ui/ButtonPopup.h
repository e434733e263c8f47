#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace zorbe::platform {

// What alerts and action sheets share: a title, a list of button titles, its own window at the
// alert level while shown, and the click - dismiss sequence. A shown popup is kept alive by the
// list of shown popups until it is dismissed.
class ButtonPopup : public View {
 public:
  long addButtonWithTitle(const std::string& title);
  long numberOfButtons() const { return static_cast<long>(titles_.size()); }
  std::string buttonTitleAtIndex(long index) const;
  long cancelButtonIndex = -1;
  std::string title;

  void show();
  void dismissWithClickedButtonIndex(long index, bool animated);
  bool isVisible() const { return window_ != nullptr; }
  // A person's tap on button `index`: the click, then the dismissal.
  void clickButtonFromUser(long index);
  std::shared_ptr<Button> buttonAtIndex(long index) const;

  static std::vector<std::shared_ptr<ButtonPopup>> shownPopups();
  static void dismissAllForTesting();

 protected:
  ButtonPopup();
  virtual void clicked(long index) = 0;
  virtual void willDismiss(long) {}
  virtual void didDismiss(long) {}
  // Builds the panel's views in this (full-screen) view; the buttons are made already.
  virtual void build() = 0;
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  std::vector<std::string> titles_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::shared_ptr<Window> window_;
};

class AlertView;
class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView&, long) {}
  virtual void willDismissWithButtonIndex(AlertView&, long) {}
  virtual void didDismissWithButtonIndex(AlertView&, long) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class TextField;

// A plain alert: title, message, a cancel button (index 0 when given) and other buttons.
class AlertView : public ButtonPopup {
 public:
  AlertView(std::string title, std::string message, std::string cancelButtonTitle = {},
            std::vector<std::string> otherButtonTitles = {});
  std::string typeName() const override { return "AlertView"; }
  std::string message;
  std::weak_ptr<AlertViewDelegate> delegate;
  // Runs with the clicked button's index (in addition to the delegate).
  std::function<void(AlertView&, long)> onClick;
  AlertViewStyle alertViewStyle = AlertViewStyle::Default;
  std::shared_ptr<TextField> textFieldAtIndex(long index);
  long firstOtherButtonIndex() const { return cancelButtonIndex == 0 ? (numberOfButtons() > 1 ? 1 : -1) : 0; }

 protected:
  void clicked(long index) override;
  void willDismiss(long index) override;
  void didDismiss(long index) override;
  void build() override;

 private:
  std::vector<std::shared_ptr<TextField>> fields_;
};

class ActionSheet;
class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet&, long) {}
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, long) {}
};

// An action sheet: a title, a destructive button (index 0 when given), other buttons, the
// cancel button last.
class ActionSheet : public ButtonPopup {
 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
              std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles);
  std::string typeName() const override { return "ActionSheet"; }
  std::weak_ptr<ActionSheetDelegate> delegate;
  std::function<void(ActionSheet&, long)> onClick;
  long destructiveButtonIndex = -1;
  void showInView(View&) { show(); }

 protected:
  void clicked(long index) override;
  void didDismiss(long index) override;
  void build() override;
};

}  // namespace zorbe::platform
