#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RandomSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zorbe {

class SIAlertView;
using SIAlertViewHandler = std::function<void(SIAlertView&)>;

inline constexpr const char* SIAlertViewWillShowNotification = "SIAlertViewWillShowNotification";
inline constexpr const char* SIAlertViewDidShowNotification = "SIAlertViewDidShowNotification";
inline constexpr const char* SIAlertViewWillDismissNotification = "SIAlertViewWillDismissNotification";
inline constexpr const char* SIAlertViewDidDismissNotification = "SIAlertViewDidDismissNotification";

// How a dialog comes in and goes out; the values are the system's numbers for them.
enum class SIAlertViewTransitionStyle : long {
  SlideFromBottom = 0,
  SlideFromTop = 1,
  Fade = 2,
  Bounce = 3,
  DropDown = 4,
};

// The time a transition takes, in seconds, in and out.
struct SIAlertViewTransitionTimes {
  double in, out;
};
SIAlertViewTransitionTimes transitionTimes(SIAlertViewTransitionStyle style);

// One button of a dialog.
struct SIAlertItem {
  std::string title;
  long type = 0;
  SIAlertViewHandler action;
};

// The dimming window behind every dialog (level 1998).
class SIAlertBackgroundWindow : public platform::Window {
 public:
  SIAlertBackgroundWindow(platform::Rect frame, long style);
  std::string typeName() const override { return "SIAlertBackgroundWindow"; }
  long style;
  bool drawsContent() const override { return true; }
  void drawRect(platform::Canvas& canvas, platform::Rect rect) override;
};

// The root controller of a dialog's window; its view is the dialog.
class SIAlertViewController : public platform::ViewController {
 public:
  std::string typeName() const override { return "SIAlertViewController"; }
  std::shared_ptr<SIAlertView> alertView;
  void loadView() override;
  void viewDidLoad() override;
  void willRotateToInterfaceOrientation(platform::InterfaceOrientation, double) override;
  unsigned supportedInterfaceOrientations() const override { return platform::OrientationMaskPortrait; }
};

// The system's own modal dialog: a white panel on its own window with an optional header picture,
// the message, an optional text or setting view, one or two buttons and a close button. Dialogs
// shown while another is on screen wait in one class-wide queue. Main thread only.
class SIAlertView : public platform::View {
 public:
  SIAlertView();                                                      // init
  SIAlertView(const std::string& title, const std::string& message);  // initWithTitle:andMessage:
  SIAlertView(const std::string& title, const std::string& message, long alertWidth);  // ...andAlertWidth:
  ~SIAlertView() override;
  std::string typeName() const override { return "SIAlertView"; }

  bool isVisible() const { return visible_; }
  bool isLayoutDirty() const { return layoutDirty_; }

  std::shared_ptr<platform::View> imageViewback;
  std::shared_ptr<platform::TextView> textViewCustom;
  std::shared_ptr<platform::View> settingViewCustom;
  std::shared_ptr<platform::Label> Msglabel;
  std::shared_ptr<platform::Button> closeBtn;

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  const std::string& message() const { return message_; }
  void setMessage(const std::string& message);
  long CONTAINER_WIDTH = 280;
  SIAlertViewTransitionStyle transitionStyle = SIAlertViewTransitionStyle::SlideFromBottom;
  // The chance in the drop-down's way out (the panel's tilt); tests give a seeded source.
  std::shared_ptr<platform::RandomSource> randomSource = platform::RandomSource::shared();
  long backgroundStyle = 0;
  SIAlertViewHandler willShowHandler, didShowHandler, willDismissHandler, didDismissHandler;

  // Appearance (class-wide defaults unless this dialog was given a value).
  platform::Color viewBackgroundColor() const;
  void setViewBackgroundColor(platform::Color color);
  platform::Color titleColor() const;
  void setTitleColor(platform::Color color);
  platform::Color messageColor() const;
  void setMessageColor(platform::Color color);
  platform::Font titleFont() const;
  void setTitleFont(platform::Font font);
  platform::Font messageFont() const;
  void setMessageFont(platform::Font font);
  platform::Font buttonFont() const;
  void setButtonFont(platform::Font font);
  double cornerRadius() const;
  void setCornerRadius(double radius);
  double shadowRadius() const;
  void setShadowRadius(double radius);

  std::vector<SIAlertItem> items;
  std::shared_ptr<platform::Window> alertWindow;
  std::shared_ptr<platform::Label> titleLabel, messageLabel;
  std::shared_ptr<platform::View> containerView;
  std::vector<std::shared_ptr<platform::Button>> buttons;

  // Content, given before show.
  void setupImageExt(std::shared_ptr<platform::View> view);
  void setupImage(std::shared_ptr<platform::View> view);  // the given view is not used
  void setMsglabel(std::shared_ptr<platform::Label> label);
  void setupTextView(std::shared_ptr<platform::TextView> textView);
  void setupTextView2(std::shared_ptr<platform::TextView> textView);
  void setupSettingView(std::shared_ptr<platform::View> view);
  void addButtonWithTitle(const std::string& title, long type, SIAlertViewHandler handler);

  void show();
  void dismissAnimated(bool animated);
  void dismissAnimated(bool animated, bool cleanup);

  // Class-wide state.
  static std::vector<std::shared_ptr<SIAlertView>>& sharedQueue();
  static SIAlertView* currentAlertView();
  static void setCurrentAlertView(SIAlertView* alertView);
  static bool isAnimating();
  static void setAnimating(bool animating);
  static std::shared_ptr<SIAlertBackgroundWindow> backgroundWindow();
  static void showBackground();
  static void hideBackgroundAnimated(bool animated);
  // Tests: empties the queue and drops the windows.
  static void resetForTesting();

  // The build, layout and transition steps.
  void setup();
  void teardown();
  void invaliadateLayout();
  void validateLayout();
  void resetTransition();
  double preferredHeight() const;
  double heightForTitleLabel() const;
  double heightForMessageLabel() const;
  double heightForTextView() const;
  double heightForSettingView() const;
  void transitionInCompletion(std::function<void()> completion);
  void transitionOutCompletion(std::function<void()> completion);

 protected:
  void layoutSubviews() override;
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  void setupContainerView();
  void updateTitleLabel();
  void updateMessageLabel();
  void updateMsgLabel(const platform::Label& label);
  void setupButtons();
  std::shared_ptr<platform::Button> buttonForItemIndex(std::size_t index);
  void buttonAction(platform::Button& button);
  void animationDidStop(const platform::LayerAnimation& animation, bool finished);
  // The stop callback of a key-frame transition: reaches this dialog only while it lives.
  std::function<void(bool)> keyframeStop();
  std::shared_ptr<platform::View> separator(std::shared_ptr<platform::View>& slot, platform::View& parent,
                                            platform::Rect frame);
  void afterDismissal(bool cleanup, bool wasVisible);

  std::string title_, message_;
  bool visible_ = false, layoutDirty_ = false;
  std::optional<platform::Color> viewBackgroundColor_, titleColor_, messageColor_;
  std::optional<platform::Font> titleFont_, messageFont_, buttonFont_;
  std::optional<double> cornerRadius_, shadowRadius_;
  std::shared_ptr<platform::View> messageSeparator_, textSeparator_, settingSeparator_, buttonSeparator_;
  std::function<void()> keyframeHandler_;  // the completion stored under "handler"
};

}  // namespace zorbe
