/*
 * Shows message dialogs one at a time, each in its own window above a shared dimming window.
 * show() puts the dialog in a class-wide queue, and its window's controller calls setup() to build
 * the panel; validateLayout() sizes it before the transition runs. dismissAnimated() plays the
 * reverse, and afterDismissal() tears the views down and shows the next dialog, or the newest one
 * left waiting. The animating flag makes show() only queue while a transition runs. The queue's
 * shared pointers keep waiting dialogs alive, and the state has no lock, so calls belong on one
 * thread.
 */
#include "app/SIAlertView.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TextMetrics.h"

namespace zorbe {

using platform::Button;
using platform::Color;
using platform::Font;
using platform::Label;
using platform::Rect;
using platform::View;

namespace {

// One level below the dialogs, so the dimming lies under the alert window and over windows of
// lower level.
constexpr double kBackgroundWindowLevel = 1998;
constexpr double kAlertWindowLevel = 1999;
const Color kSeparatorColor = Color::rgb255(229, 229, 229);

// The state shared by all dialogs. The queue runs from oldest to newest and owns its dialogs;
// current is a plain pointer, which the destructor and afterDismissal() clear so that it does not
// dangle.
struct ClassState {
  std::vector<std::shared_ptr<SIAlertView>> queue;
  SIAlertView* current = nullptr;
  bool animating = false;
  std::shared_ptr<SIAlertBackgroundWindow> background;
};

ClassState& state() {
  static ClassState s;
  return s;
}

std::string rectText(Rect r) {
  return "{{" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + "}, {" + std::to_string(r.width()) +
         ", " + std::to_string(r.height()) + "}}";
}

}  // namespace

SIAlertViewTransitionTimes transitionTimes(SIAlertViewTransitionStyle style) {
  // One row per style, in the order of the style's number.
  static constexpr SIAlertViewTransitionTimes kTimes[] = {
      {0.3, 0.3},   // SlideFromBottom
      {0.3, 0.3},   // SlideFromTop
      {0.3, 0.25},  // Fade
      {0.5, 0.35},  // Bounce
      {0.4, 0.3},   // DropDown
  };
  // A negative number becomes a huge index in this cast, so the one bound check below covers both
  // ends and falls back to the first row.
  const auto index = static_cast<std::size_t>(style);
  return index < std::size(kTimes) ? kTimes[index] : kTimes[0];
}

// --- SIAlertBackgroundWindow ---

SIAlertBackgroundWindow::SIAlertBackgroundWindow(Rect frame, long backgroundStyle)
    : platform::Window(frame), style(backgroundStyle) {
  autoresizingMask = platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight;
  opaque = false;
  windowLevel = kBackgroundWindowLevel;
}

void SIAlertBackgroundWindow::drawRect(platform::Canvas& canvas, Rect rect) {
  if (style == 0) {
    // The shorter side is the radius: on 320 by 568 the shade goes from clear at the centre to
    // 0.75 black 320 points out.
    double radius = std::min(bounds().width(), bounds().height());
    canvas.drawRadialGradient({rect.midX(), rect.midY()}, Color::clear(), radius, Color{0, 0, 0, 0.75}, true);
  } else {
    canvas.setFillColor(Color{0, 0, 0, 0.5});
    canvas.fillRect(rect);
  }
}

// --- SIAlertViewController ---

void SIAlertViewController::loadView() { setView(alertView); }

// show() sets alertView before the window gets this controller, so the dialog is there to be built
// when the view loads.
void SIAlertViewController::viewDidLoad() {
  if (alertView) alertView->setup();
}

void SIAlertViewController::willRotateToInterfaceOrientation(platform::InterfaceOrientation, double) {
  if (!alertView) return;
  // A running transition still aims at the frame of the old orientation, so it is cut off before
  // the layout is asked for again.
  alertView->resetTransition();
  alertView->invaliadateLayout();
}

// --- SIAlertView: construction and content ---

SIAlertView::SIAlertView() : SIAlertView("", "") {}

// The title argument is dropped; the message is cut to the shown limit here and in setMessage(),
// so message_ keeps within it.
SIAlertView::SIAlertView(const std::string&, const std::string& message)
    : message_(platform::text::shortenedTo(message, platform::TextMetrics::kShownMessageLimit)) {}

SIAlertView::SIAlertView(const std::string& title, const std::string& message, long alertWidth)
    : SIAlertView(title, message) {
  // Widths up to 299 are taken as they are and wider ones become 280: 299 stays 299, 300 gives
  // 280.
  CONTAINER_WIDTH = alertWidth <= 299 ? alertWidth : 280;
  cornerRadius_ = 5;
}

SIAlertView::~SIAlertView() {
  if (state().current == this) state().current = nullptr;
}

void SIAlertView::setTitle(const std::string&) {
  // The dialog shows no title: the text stays empty.
  invaliadateLayout();
}

void SIAlertView::setMessage(const std::string& message) {
  message_ = platform::text::shortenedTo(message, platform::TextMetrics::kShownMessageLimit);
  invaliadateLayout();
}

// The getters supply the default while nothing has been set. Setters compare with this effective
// value, so setting the default on a fresh dialog stores nothing.
Color SIAlertView::viewBackgroundColor() const { return viewBackgroundColor_.value_or(Color::white()); }
Color SIAlertView::titleColor() const { return titleColor_.value_or(Color::white()); }
Color SIAlertView::messageColor() const { return messageColor_.value_or(Color::black()); }
Font SIAlertView::titleFont() const { return titleFont_.value_or(Font::boldSystem(20)); }
Font SIAlertView::messageFont() const { return messageFont_.value_or(Font::system(16)); }
Font SIAlertView::buttonFont() const { return buttonFont_.value_or(Font::system(18)); }
double SIAlertView::cornerRadius() const { return cornerRadius_.value_or(2); }
double SIAlertView::shadowRadius() const { return shadowRadius_.value_or(8); }

void SIAlertView::setViewBackgroundColor(Color color) {
  if (color == viewBackgroundColor()) return;
  viewBackgroundColor_ = color;
  if (containerView) containerView->setBackgroundColor(color);
}

// The font changes the measured height, so a new layout is needed; the colour setters only touch
// the existing view.
void SIAlertView::setTitleFont(Font font) {
  if (font == titleFont()) return;
  titleFont_ = font;
  if (titleLabel) titleLabel->font = font;
  invaliadateLayout();
}

void SIAlertView::setMessageFont(Font font) {
  if (font == messageFont()) return;
  messageFont_ = font;
  if (messageLabel) messageLabel->font = font;
  invaliadateLayout();
}

void SIAlertView::setTitleColor(Color color) {
  if (color == titleColor()) return;
  titleColor_ = color;
  if (titleLabel) titleLabel->textColor = color;
}

void SIAlertView::setMessageColor(Color color) {
  if (color == messageColor()) return;
  messageColor_ = color;
  if (messageLabel) messageLabel->textColor = color;
}

void SIAlertView::setButtonFont(Font font) {
  if (font == buttonFont()) return;
  buttonFont_ = font;
  for (auto& button : buttons) button->titleLabel()->font = font;
}

void SIAlertView::setCornerRadius(double radius) {
  if (radius == cornerRadius()) return;
  cornerRadius_ = radius;
  if (containerView) containerView->layer.cornerRadius = radius;
}

void SIAlertView::setShadowRadius(double radius) {
  if (radius == shadowRadius()) return;
  shadowRadius_ = radius;
  if (containerView) containerView->layer.shadowRadius = radius;
}

void SIAlertView::setupImageExt(std::shared_ptr<View> view) {
  imageViewback = std::move(view);
  if (containerView && imageViewback) containerView->addSubview(imageViewback);
}

void SIAlertView::setupImage(std::shared_ptr<View>) {
  // Only the stored header view (from setupImageExt) is placed; a banner given here is not shown.
  if (containerView && imageViewback) containerView->addSubview(imageViewback);
}

// The label itself is not displayed; setup() takes only its text alignment for the message.
void SIAlertView::setMsglabel(std::shared_ptr<Label> label) { Msglabel = std::move(label); }

void SIAlertView::setupTextView(std::shared_ptr<platform::TextView> textView) {
  textViewCustom = std::move(textView);
  if (!textViewCustom) return;
  textViewCustom->setBackgroundColor(Color::white());
  if (containerView) containerView->addSubview(textViewCustom);
  invaliadateLayout();
}

// Unlike setupTextView(), this only stores the view, so it enters the panel at the next setup().
void SIAlertView::setupTextView2(std::shared_ptr<platform::TextView> textView) {
  textViewCustom = std::move(textView);
  if (textViewCustom) textViewCustom->setBackgroundColor(Color::clear());
}

void SIAlertView::setupSettingView(std::shared_ptr<View> view) {
  settingViewCustom = std::move(view);
  if (!settingViewCustom) return;
  if (containerView) containerView->addSubview(settingViewCustom);
  invaliadateLayout();
}

void SIAlertView::addButtonWithTitle(const std::string& title, long type, SIAlertViewHandler handler) {
  // The position in items becomes the button's tag, and setup() makes the buttons, so add them
  // before show().
  items.push_back({title, type, std::move(handler)});
}

// --- class-wide state ---

std::vector<std::shared_ptr<SIAlertView>>& SIAlertView::sharedQueue() { return state().queue; }
SIAlertView* SIAlertView::currentAlertView() { return state().current; }
void SIAlertView::setCurrentAlertView(SIAlertView* alertView) { state().current = alertView; }
bool SIAlertView::isAnimating() { return state().animating; }
void SIAlertView::setAnimating(bool animating) { state().animating = animating; }
std::shared_ptr<SIAlertBackgroundWindow> SIAlertView::backgroundWindow() { return state().background; }

void SIAlertView::showBackground() {
  auto& s = state();
  if (!s.background) {
    // The style comes from the current dialog, so show() sets that first. An existing background
    // keeps its style for the dialogs that follow.
    long style = s.current ? s.current->backgroundStyle : 0;
    s.background = std::make_shared<SIAlertBackgroundWindow>(platform::Screen::mainScreen().bounds(), style);
    s.background->makeKeyAndVisible();
    s.background->setAlpha(0);
    View::animate(0.3, [&] { s.background->setAlpha(1); });
  }
}

void SIAlertView::hideBackgroundAnimated(bool animated) {
  auto& s = state();
  if (!s.background) return;
  if (!animated) {
    s.background->hide();
    s.background.reset();
    return;
  }
  auto fading = s.background;
  View::animate(
      0.3, [&] { fading->setAlpha(0); },
      [fading](bool) {
        fading->hide();
        // Another background may have taken its place during the fade; only the faded one is
        // cleared.
        if (state().background == fading) state().background.reset();
      });
}

void SIAlertView::resetForTesting() {
  auto& s = state();
  for (auto& dialog : std::vector(s.queue)) dialog->teardown();
  s.queue.clear();
  s.current = nullptr;
  s.animating = false;
  if (s.background) s.background->hide();
  s.background.reset();
}

// --- showing and dismissing ---

void SIAlertView::show() {
  auto self = std::static_pointer_cast<SIAlertView>(shared_from_this());
  auto& queue = sharedQueue();
  // A dialog already queued is not added twice, as when afterDismissal() shows a waiting one
  // again.
  if (std::find(queue.begin(), queue.end(), self) == queue.end()) queue.push_back(self);
  if (isAnimating() || visible_) return;
  if (auto current = currentAlertView(); current && current->isVisible()) {
    // With A showing and B new, the queue is [A, B]. A leaves without cleanup, so it stays queued;
    // afterDismissal() then finds B behind it and shows it. When B is dismissed for good, A is the
    // last one left and comes back.
    current->dismissAnimated(true, false);
    return;
  }
  if (willShowHandler) willShowHandler(*this);
  platform::NotificationCenter::defaultCenter().post(SIAlertViewWillShowNotification, this);

  visible_ = true;
  setAnimating(true);
  setCurrentAlertView(this);
  showBackground();

  auto controller = std::make_shared<SIAlertViewController>();
  controller->alertView = self;
  if (!alertWindow) {
    alertWindow = std::make_shared<platform::Window>(platform::Screen::mainScreen().bounds());
    alertWindow->autoresizingMask =
        platform::AutoresizingFlexibleWidth | platform::AutoresizingFlexibleHeight;
    alertWindow->opaque = false;
    alertWindow->windowLevel = kAlertWindowLevel;
    alertWindow->setRootViewController(controller);
  }
  alertWindow->makeKeyAndVisible();

  // The transition takes the panel's frame as its resting place, so the layout must be done first.
  validateLayout();
  std::weak_ptr<View> weak = weak_from_this();
  transitionInCompletion([weak] {
    auto dialog = std::static_pointer_cast<SIAlertView>(weak.lock());
    if (!dialog) return;
    if (auto close = dialog->closeBtn) View::animate(0.15, [&] { close->setAlpha(1); });
    if (dialog->didShowHandler) dialog->didShowHandler(*dialog);
    platform::NotificationCenter::defaultCenter().post(SIAlertViewDidShowNotification, dialog.get());
    // The flag falls after didShowHandler, so a dialog shown from that handler is only queued; the
    // check below then finds it and makes way for it.
    setAnimating(false);
    auto& queue = sharedQueue();
    auto it = std::find(queue.begin(), queue.end(), dialog);
    if (it != queue.end() && it + 1 != queue.end()) dialog->dismissAnimated(true, false);
  });
}

void SIAlertView::dismissAnimated(bool animated) { dismissAnimated(animated, true); }

void SIAlertView::dismissAnimated(bool animated, bool cleanup) {
  // Handlers and the queue's erase may drop other references, so this one lasts to the end of the
  // call.
  auto keep = std::static_pointer_cast<SIAlertView>(shared_from_this());
  bool wasVisible = visible_;
  if (closeBtn) closeBtn->setAlpha(0);
  if (wasVisible) {
    if (willDismissHandler) willDismissHandler(*this);
    platform::NotificationCenter::defaultCenter().post(SIAlertViewWillDismissNotification, this);
  }
  if (animated && wasVisible) {
    setAnimating(true);
    transitionOutCompletion([keep, cleanup, wasVisible] { keep->afterDismissal(cleanup, wasVisible); });
    // With other dialogs queued the background stays, since one of them is shown next.
    if (sharedQueue().size() == 1) hideBackgroundAnimated(true);
  } else {
    afterDismissal(cleanup, wasVisible);
    if (sharedQueue().empty()) hideBackgroundAnimated(true);
  }
}

void SIAlertView::afterDismissal(bool cleanup, bool wasVisible) {
  auto self = std::static_pointer_cast<SIAlertView>(shared_from_this());
  visible_ = false;
  teardown();
  setCurrentAlertView(nullptr);
  auto& queue = sharedQueue();
  std::shared_ptr<SIAlertView> next;
  auto it = std::find(queue.begin(), queue.end(), self);
  // The successor is looked up before the erase, which would make the iterator useless.
  if (it != queue.end() && it + 1 != queue.end()) next = *(it + 1);
  if (cleanup && it != queue.end()) queue.erase(it);
  // The flag must fall before the show() calls below, which would otherwise only queue.
  setAnimating(false);
  // A dialog that was not visible is merely cleaned up: no handler runs and no other dialog is
  // started.
  if (!wasVisible) return;
  if (didDismissHandler) didDismissHandler(*this);
  platform::NotificationCenter::defaultCenter().post(SIAlertViewDidDismissNotification, this);
  // A dialog queued after this one goes first; otherwise the newest one still waiting returns.
  if (next)
    next->show();
  else if (!queue.empty())
    queue.back()->show();
}

// --- transitions ---

void SIAlertView::transitionInCompletion(std::function<void()> completion) {
  // Without a panel there is nothing to move, but the completion still runs, as it ends the
  // animating state.
  if (!containerView) {
    if (completion) completion();
    return;
  }
  auto panel = containerView;
  Rect place = panel->frame();
  double viewHeight = bounds().height();
  const double time = transitionTimes(transitionStyle).in;
  auto done = [completion](bool) {
    if (completion) completion();
  };
  auto at = [](Rect r, double y) { return Rect{r.x(), y, r.width(), r.height()}; };
  switch (transitionStyle) {
    case SIAlertViewTransitionStyle::SlideFromBottom:
      // Both slides start just outside the view: in a view 568 high, a panel 160 high starts at y
      // 568 here and at y -160 from the top.
      panel->setFrame(at(place, viewHeight));
      View::animate(
          time, [&] { panel->setFrame(place); }, done);
      break;
    case SIAlertViewTransitionStyle::SlideFromTop:
      panel->setFrame(at(place, -place.height()));
      View::animate(
          time, [&] { panel->setFrame(place); }, done);
      break;
    case SIAlertViewTransitionStyle::Fade:
      panel->setAlpha(0);
      View::animate(
          time, [&] { panel->setAlpha(1); }, done);
      break;
    case SIAlertViewTransitionStyle::Bounce:
      // Keyframe animations report through keyframeStop(), so the completion waits in
      // keyframeHandler_ instead of done.
      keyframeHandler_ = completion;
      panel->addAnimation("bouce", {"transform.scale",
                                    {0.01, 1.2, 0.9, 1},
                                    {0, 0.4, 0.6, 1},
                                    {"linear", "linear", "easeOut"},
                                    time,
                                    keyframeStop()});
      break;
    case SIAlertViewTransitionStyle::DropDown: {
      // With the centre at 284 in a view 568 high, y runs from -284 to 304, back up to 274 and
      // rests at 284, reached at 0, 0.2, 0.3 and 0.4 s.
      double c = panel->center().y;
      keyframeHandler_ = completion;
      panel->addAnimation("dropdown", {"position.y",
                                       {c - viewHeight, c + 20, c - 10, c},
                                       {0, 0.5, 0.75, 1},
                                       {"easeOut", "linear", "easeOut"},
                                       time,
                                       keyframeStop()});
      break;
    }
  }
}

void SIAlertView::transitionOutCompletion(std::function<void()> completion) {
  if (!containerView) {
    if (completion) completion();
    return;
  }
  auto panel = containerView;
  Rect place = panel->frame();
  double viewHeight = bounds().height();
  const double time = transitionTimes(transitionStyle).out;
  auto done = [completion](bool) {
    if (completion) completion();
  };
  auto at = [](Rect r, double y) { return Rect{r.x(), y, r.width(), r.height()}; };
  switch (transitionStyle) {
    case SIAlertViewTransitionStyle::SlideFromBottom:
      View::animate(
          time, [&] { panel->setFrame(at(place, viewHeight)); }, done, 0, platform::AnimationCurve::EaseIn);
      break;
    case SIAlertViewTransitionStyle::SlideFromTop:
      View::animate(
          time, [&] { panel->setFrame(at(place, -place.height())); }, done, 0,
          platform::AnimationCurve::EaseIn);
      break;
    case SIAlertViewTransitionStyle::Fade:
      View::animate(
          time, [&] { panel->setAlpha(0); }, done);
      break;
    case SIAlertViewTransitionStyle::Bounce:
      keyframeHandler_ = completion;
      // The panel's own scale is set to where the keyframes end, so it does not jump back to full
      // size once they are over.
      panel->setTransform(platform::AffineTransform::scale(0.01, 0.01));
      panel->addAnimation("bounce", {"transform.scale",
                                     {1, 1.2, 0.01},
                                     {0, 0.4, 1},
                                     {"easeInEaseOut", "easeOut"},
                                     time,
                                     keyframeStop()});
      break;
    case SIAlertViewTransitionStyle::DropDown: {
      // The panel falls out tilted by a chance angle within half a radian either way.
      const double r = randomSource ? static_cast<double>(randomSource->below(100)) : 50;
      View::animate(
          time,
          [&] {
            auto centre = panel->center();
            panel->setCenter({centre.x, centre.y + viewHeight});
            // Without a randomSource r is 50 and the turn is 0; r = 80 gives 0.3 radians.
            panel->setTransform(platform::AffineTransform::rotation((r - 50) / 100));
          },
          done, 0, platform::AnimationCurve::EaseIn);
      break;
    }
  }
}

std::function<void(bool)> SIAlertView::keyframeStop() {
  // The panel's animation may outlive the dialog (whoever holds the panel keeps it running).
  std::weak_ptr<View> weak = weak_from_this();
  return [weak](bool finished) {
    if (auto dialog = std::static_pointer_cast<SIAlertView>(weak.lock()))
      dialog->animationDidStop({}, finished);
  };
}

void SIAlertView::animationDidStop(const platform::LayerAnimation&, bool) {
  // The handler is moved out before it runs, because it may start the next transition on this same
  // dialog, which stores a new handler in the slot. An interrupted animation completes the
  // transition like a full one.
  if (auto handler = std::move(keyframeHandler_)) handler();
}

void SIAlertView::resetTransition() {
  if (containerView) containerView->removeAllAnimations();
}

// --- building ---

void SIAlertView::setup() {
  // The container comes first, as the other parts are added to it; the message label must also
  // exist before updateMsgLabel() can align it.
  setupContainerView();
  if (imageViewback) containerView->addSubview(imageViewback);
  updateTitleLabel();
  updateMessageLabel();
  if (Msglabel) updateMsgLabel(*Msglabel);
  if (textViewCustom) {
    textViewCustom->setBackgroundColor(Color::white());
    containerView->addSubview(textViewCustom);
  }
  if (settingViewCustom) containerView->addSubview(settingViewCustom);
  setupButtons();
  invaliadateLayout();
}

// Drops what setup() and validateLayout() built, together with the window, but keeps the message,
// items and custom views, so a dialog set aside can be built again by its next show().
void SIAlertView::teardown() {
  if (containerView) containerView->removeFromSuperview();
  containerView.reset();
  titleLabel.reset();
  messageLabel.reset();
  buttons.clear();
  messageSeparator_.reset();
  textSeparator_.reset();
  settingSeparator_.reset();
  buttonSeparator_.reset();
  if (closeBtn) closeBtn->removeFromSuperview();
  closeBtn.reset();
  if (alertWindow) {
    removeFromSuperview();
    alertWindow->hide();
  }
  alertWindow.reset();
}

void SIAlertView::setupContainerView() {
  containerView = std::make_shared<View>(bounds());
  containerView->setBackgroundColor(viewBackgroundColor());
  containerView->layer.cornerRadius = cornerRadius();
  containerView->layer.shadowOffset = {0, 0};
  containerView->layer.shadowRadius = shadowRadius();
  containerView->layer.shadowOpacity = 0.5;
  addSubview(containerView);
}

void SIAlertView::updateTitleLabel() {
  // The title is always the empty text, so the label exists (and measures 0 high).
  if (!titleLabel) {
    titleLabel = std::make_shared<Label>(bounds());
    titleLabel->textAlignment = platform::TextAlignment::Center;
    titleLabel->setBackgroundColor(Color::clear());
    titleLabel->font = titleFont();
    titleLabel->textColor = titleColor();
    titleLabel->adjustsFontSizeToFitWidth = true;
    titleLabel->minimumScaleFactor = 0.75;
    containerView->addSubview(titleLabel);
  }
  titleLabel->text = title_;
  invaliadateLayout();
}

void SIAlertView::updateMessageLabel() {
  if (message_.empty()) {
    if (messageLabel) messageLabel->removeFromSuperview();
    messageLabel.reset();
    invaliadateLayout();
    return;
  }
  if (!messageLabel) {
    messageLabel = std::make_shared<Label>(bounds());
    messageLabel->textAlignment = platform::TextAlignment::Center;
    messageLabel->setBackgroundColor(Color::clear());
    messageLabel->textColor = messageColor();
    messageLabel->numberOfLines = 5;
    messageLabel->font = Font::boldSystem(16);
    containerView->addSubview(messageLabel);
  }
  messageLabel->text = message_;
  invaliadateLayout();
}

void SIAlertView::updateMsgLabel(const Label& label) {
  if (messageLabel) messageLabel->textAlignment = label.textAlignment;
}

void SIAlertView::setupButtons() {
  buttons.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto button = buttonForItemIndex(i);
    buttons.push_back(button);
    containerView->addSubview(button);
  }
}

std::shared_ptr<Button> SIAlertView::buttonForItemIndex(std::size_t index) {
  const auto& item = items[index];
  auto button = std::make_shared<Button>(platform::ButtonType::Custom);
  button->tag = static_cast<long>(index);
  button->autoresizingMask = platform::AutoresizingFlexibleWidth;
  button->titleLabel()->font = buttonFont();
  button->setTitle(item.title);
  button->setTitleColor(Color::rgb255(249, 171, 60));
  // The pressed colour is a grey picked by type: white for 1, a dark 0.3 for 2 and 0.4 for the
  // others.
  double level = item.type == 1 ? 1 : item.type == 2 ? 0.3 : 0.4;
  button->setTitleColor(Color{level, level, level, 0.8}, platform::ControlStateHighlighted);
  // The button belongs to the dialog, so a strong pointer in its action would form a cycle that
  // keeps both alive.
  std::weak_ptr<View> weak = weak_from_this();
  button->addTarget(
      [weak](platform::Control& sender) {
        if (auto dialog = std::static_pointer_cast<SIAlertView>(weak.lock()))
          dialog->buttonAction(static_cast<Button&>(sender));
      },
      platform::ControlEventTouchUpInside);
  return button;
}

void SIAlertView::buttonAction(Button& button) {
  auto keep = shared_from_this();
  // Set before the action runs, so a dialog the action shows only joins the queue and
  // afterDismissal() shows it next.
  setAnimating(true);
  auto index = static_cast<std::size_t>(button.tag);
  if (index < items.size() && items[index].action) {
    // Called from a copy, so the action may add buttons, which can move the elements of items.
    auto action = items[index].action;
    action(*this);
  }
  dismissAnimated(true);
}

// --- layout ---

void SIAlertView::layoutSubviews() { validateLayout(); }

void SIAlertView::invaliadateLayout() {
  layoutDirty_ = true;
  setNeedsLayout();
}

double SIAlertView::heightForTitleLabel() const {
  if (!titleLabel) return 0;
  return platform::TextMetrics::measure(title_, titleLabel->font, {CONTAINER_WIDTH - 20.0, 0}).height;
}

double SIAlertView::heightForMessageLabel() const {
  if (!messageLabel) return 0;
  double line = platform::TextMetrics::lineHeight(messageLabel->font);
  double measured =
      platform::TextMetrics::measure(message_, messageLabel->font, {CONTAINER_WIDTH - 20.0, 5 * line}).height;
  return std::max(3 * line, measured + 25);
}

double SIAlertView::heightForTextView() const {
  return textViewCustom ? textViewCustom->frame().height() : 0;
}

double SIAlertView::heightForSettingView() const {
  return settingViewCustom ? settingViewCustom->frame().height() : 0;
}

double SIAlertView::preferredHeight() const {
  // validateLayout() repeats these steps, so change both together. A one-line message 60 high
  // gives 12 + 60 = 72, then 102 with two buttons, 92 with another number of them and 82 with
  // none. The 10-point gap is added only below earlier content, that is when h exceeds 12; the
  // empty title adds nothing.
  double h = 12;
  if (titleLabel) h = heightForTitleLabel() + 12;
  if (messageLabel) {
    if (h > 12) h += 10;
    h += heightForMessageLabel();
  }
  if (textViewCustom) {
    if (h > 12) h += 10;
    h += heightForTextView();
  }
  if (settingViewCustom) {
    if (h > 12) h += 10;
    h += heightForSettingView();
  }
  if (items.empty()) return h + 10;
  return h + (items.size() == 2 ? 30 : 20);
}

std::shared_ptr<View> SIAlertView::separator(std::shared_ptr<View>& slot, View& parent, Rect frame) {
  // The line is made once per panel and then only moved, so repeated layouts do not stack up
  // lines.
  if (!slot) {
    slot = std::make_shared<View>();
    slot->setBackgroundColor(kSeparatorColor);
  }
  slot->setFrame(frame);
  if (slot->superview() != &parent) parent.addSubview(slot);
  return slot;
}

void SIAlertView::validateLayout() {
  // Only a change reported by invaliadateLayout() gets through, so repeated calls of
  // layoutSubviews() do not rebuild the close button.
  if (!layoutDirty_ || !containerView) return;
  layoutDirty_ = false;
  const double W = static_cast<double>(CONTAINER_WIDTH);
  double H = preferredHeight();
  Rect view = bounds();
  // A frame is only meaningful without a transform, so any scale or turn is undone first.
  containerView->setTransform(platform::AffineTransform::identity());
  containerView->setFrame({(view.width() - W) / 2, (view.height() - H) / 2, W, H});
  containerView->layer.shadowPath = containerView->bounds();

  double y = 12;
  if (titleLabel) {
    double t = heightForTitleLabel();
    titleLabel->setFrame({10, 12, W - 20, t});
    y = t + 12;
  }
  double M = 0;
  if (messageLabel) {
    if (y > 12) y += 10;
    M = heightForMessageLabel();
    messageLabel->setFrame({10, y - 15, W - 20, M});
    // This line lies in the label, so its y counts from the label's top; the other separators
    // count from the panel's.
    separator(messageSeparator_, *messageLabel, {0, M - 7, W - 20, 1});
    y += M;
  }
  if (textViewCustom) {
    double T = heightForTextView();
    textViewCustom->setFrame({30, y - 20, W - 60, T + 12});
    separator(textSeparator_, *containerView, {10, y + T - 7, W - 20, 1});
    platform::log::info("{}", rectText(textViewCustom->frame()));
    y += T;
  }
  if (settingViewCustom) {
    double S = heightForSettingView();
    settingViewCustom->setFrame({10, y, W - 20, S});
    separator(settingSeparator_, *containerView, {10, y + S - 7, W - 20, 1});
    platform::log::info("{}", rectText(settingViewCustom->frame()));
    y += S;
  }
  if (!items.empty()) {
    if (y > 12) y += 10;
    // Both counts are checked because addButtonWithTitle() can add an item after the buttons were
    // made. Frames are set for one or two buttons only.
    if (items.size() == 2 && buttons.size() == 2) {
      // With M = 60 and only a message the buttons start at 53. With a text view 50 high as well,
      // y is 142 here and they start at 126.
      double b = (textViewCustom || settingViewCustom) ? y - 16 : std::trunc(M - 7);
      buttons[0]->setFrame({5, b, 130, 44});
      // In a panel 280 wide the buttons span 5 to 135 and 145 to 275, with the divider at 139.5.
      buttons[1]->setFrame({W - 135, b, 130, 44});
      separator(buttonSeparator_, *containerView, {W / 2 - 0.5, b, 1, 46});
    } else if (items.size() == 1 && buttons.size() == 1) {
      buttons[0]->setFrame({10, y - 30, W - 20, 44});
    }
  }

  // The close button over the panel's top-right corner, shown once the dialog is in.
  if (closeBtn) closeBtn->removeFromSuperview();
  closeBtn = std::make_shared<Button>(platform::ButtonType::Custom);
  auto picture = platform::Picture::named("close.png");
  closeBtn->setImage(picture);
  closeBtn->sizeToFit();
  Rect panel = containerView->frame();
  platform::Size size = closeBtn->bounds().size;
  // The button reaches past the panel's edges, so it is a child of the dialog. A picture 36 points
  // wide is shown at 20.
  closeBtn->setFrame({panel.x() + W - 16, panel.y() - 13, size.width / 1.8, size.height / 1.8});
  // Transparent until the completion in show() fades it in.
  closeBtn->setAlpha(0);
  std::weak_ptr<View> weak = weak_from_this();
  closeBtn->addTarget(
      [weak](platform::Control&) {
        if (auto dialog = std::static_pointer_cast<SIAlertView>(weak.lock())) dialog->dismissAnimated(false);
      },
      platform::ControlEventTouchUpInside);
  addSubview(closeBtn);
}

void SIAlertView::describeProperties(nlohmann::ordered_json& out) const {
  out["visible"] = visible_;
  out["message"] = message_;
}

}  // namespace zorbe
