/*
 * Shows a dark panel with a text over a view or the key window and takes it away at once, after a
 * fade or after a delay. The short forms go through showOnKeyWindow, which dismisses the previous
 * overlay and remembers the new one weakly; overlays added to a view are found again by searching
 * its subviews. The showing flag decides whether a hide has anything to do and whether a finished
 * fade may still remove the overlay.
 */
#include "platform/ui/ProgressHUD.h"

#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

namespace zorbe::platform {
namespace {

// Weak, so this reference does not keep an overlay alive after its view and callers let go of it.
std::weak_ptr<ProgressHUD>& currentHUD() {
  static std::weak_ptr<ProgressHUD> hud;
  return hud;
}

}  // namespace

ProgressHUD::ProgressHUD(Rect frame) : View(frame) {
  autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
  panel_ = std::make_shared<View>();
  panel_->setBackgroundColor(Color{0, 0, 0, 0.8});
  panel_->layer.cornerRadius = 10;
  panel_->setUserInteractionEnabled(false);
  label_ = std::make_shared<Label>();
  label_->font = Font::boldSystem(16);
  label_->textColor = Color::white();
  label_->textAlignment = TextAlignment::Center;
  label_->numberOfLines = 0;
  addSubview(panel_);
  panel_->addSubview(label_);
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
  mode_ = mode;
  // Only the spinner forms keep touches from reaching the screen.
  setUserInteractionEnabled(mode == ProgressHUDMode::Indeterminate || mode == ProgressHUDMode::Determinate);
  setNeedsLayout();
}

void ProgressHUD::setLabelText(const std::string& text) {
  // labelText and displayText then return the shortened text, not the one passed in.
  label_->text = text::shortenedTo(text, TextMetrics::kShownMessageLimit);
  setNeedsLayout();
  layoutSubviews();
}

void ProgressHUD::layoutSubviews() {
  Rect b = bounds();
  Size text = label_->textSize({std::max(0.0, b.width() - 80), 0});
  bool spinner = mode_ == ProgressHUDMode::Indeterminate || mode_ == ProgressHUDMode::Determinate ||
                 mode_ == ProgressHUDMode::Success || mode_ == ProgressHUDMode::Error;
  // The larger top leaves room above the text. With bounds of 320 by 480 and a text of 100 by 20,
  // a spinner panel is 140 by 97 at (90, 191.5); in Text mode it is 60 high.
  double top = spinner ? 57 : 20;
  double width = std::max(spinner ? 100.0 : 0.0, text.width + 40);
  double height = top + text.height + 20;
  panel_->setFrame({(b.width() - width) / 2, (b.height() - height) / 2, width, height});
  label_->setFrame({20, top, text.width, text.height});
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View& view, bool animated) {
  auto hud = std::make_shared<ProgressHUD>(view.bounds());
  view.addSubview(hud);
  hud->show(animated);
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(View& view) {
  // Searched from the end, so the overlay added last is found first.
  for (auto it = view.subviews().rbegin(); it != view.subviews().rend(); ++it)
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) return hud;
  return nullptr;
}

bool ProgressHUD::hideHUDForView(View& view, bool animated) {
  auto hud = HUDForView(view);
  if (!hud) return false;
  // Overrides the caller's setting, so the overlay leaves the view once hidden.
  hud->removeFromSuperViewOnHide = true;
  hud->hide(animated);
  return true;
}

void ProgressHUD::show(bool animated) {
  showing_ = true;
  setAlpha(1);
  if (animated) View::animate(0.3, {});
  layoutSubviews();
}

void ProgressHUD::hide(bool animated) {
  // Hiding now replaces a pending delayed hide, which could otherwise end a later show early.
  if (hideTimer_) RunLoop::main().cancelTimer(hideTimer_);
  hideTimer_ = 0;
  // A repeated hide stops here, so it does not run the completion again.
  if (!showing_) return;
  showing_ = false;
  // Leaving the superview may drop the last other reference; this one keeps the overlay alive
  // until the completion has run.
  auto keep = shared_from_this();
  auto done = [keep] {
    auto self = std::static_pointer_cast<ProgressHUD>(keep);
    // The overlay was shown again during the fade, so it stays.
    if (self->showing_) return;
    if (self->removeFromSuperViewOnHide) self->removeFromSuperview();
    // Moved to a local first, so the block can set a new completionBlock without destroying itself
    // while it runs.
    if (auto block = std::move(self->completionBlock)) block();
  };
  if (animated) {
    View::animate(
        0.3, [&] { setAlpha(0); }, [done](bool) { done(); });
  } else {
    setAlpha(0);
    done();
  }
}

void ProgressHUD::hide(bool animated, double afterDelay) {
  // A new delay replaces the earlier one rather than adding to it.
  if (hideTimer_) RunLoop::main().cancelTimer(hideTimer_);
  std::weak_ptr<View> weak = weak_from_this();
  hideTimer_ = RunLoop::main().postDelayed(durationFromSeconds(afterDelay), [weak, animated] {
    if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
      // The timer has fired, so its id is cleared before hide would try to cancel it.
      self->hideTimer_ = 0;
      self->hide(animated);
    }
  });
}

std::shared_ptr<ProgressHUD> ProgressHUD::showOnKeyWindow(ProgressHUDMode mode, const std::string& text,
                                                          double secondsShown) {
  dismiss();
  auto window = Application::shared().keyWindow();
  auto hud = std::make_shared<ProgressHUD>(window ? window->bounds() : Screen::mainScreen().bounds());
  hud->setMode(mode);
  hud->setLabelText(text);
  if (window) window->addSubview(hud);
  hud->show(true);
  // With 0 seconds, as for a status, no timer is set and the overlay stays until it is hidden or
  // dismissed.
  if (secondsShown > 0) hud->hide(true, secondsShown);
  currentHUD() = hud;
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::showStatus(const std::string& text) {
  return showOnKeyWindow(ProgressHUDMode::Indeterminate, text, 0);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showText(const std::string& text, double s) {
  return showOnKeyWindow(ProgressHUDMode::Text, text, s);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showSuccess(const std::string& text, double s) {
  return showOnKeyWindow(ProgressHUDMode::Success, text, s);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showError(const std::string& text, double s) {
  return showOnKeyWindow(ProgressHUDMode::Error, text, s);
}

void ProgressHUD::dismiss() {
  // Hidden without a fade, so the completion runs before dismiss returns. An overlay already
  // fading is left to finish.
  if (auto hud = currentHUD().lock()) hud->hide(false);
  currentHUD().reset();
}

std::shared_ptr<ProgressHUD> ProgressHUD::current() {
  auto hud = currentHUD().lock();
  // An overlay that is fading out no longer counts as current.
  return hud && hud->showing_ ? hud : nullptr;
}

void ProgressHUD::describeProperties(nlohmann::ordered_json& out) const {
  // Indexed by the mode's value, so the names must keep the order of ProgressHUDMode.
  static const char* names[] = {"indeterminate", "determinate", "text", "success", "error", "custom"};
  out["mode"] = names[static_cast<int>(mode_)];
  out["text"] = label_->text;
}

}  // namespace zorbe::platform
