/*
 * Runs modal popups from showing to dismissal and lays out the two kinds, a centred alert and a
 * sheet at the bottom. show makes one button per title, lets the subclass build its panel around
 * them, then opens a window and puts the popup in a shared list that owns it while visible. A tap
 * goes through clicked and then dismissal, which calls willDismiss, takes the window down, leaves
 * the list and calls didDismiss. The window pointer doubles as the visible flag that guards each
 * of these steps.
 */
#include "platform/ui/ButtonPopup.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"

namespace zorbe::platform {
namespace {

// A local static is constructed on first use, so the list does not depend on the initialisation
// order of other globals.
std::vector<std::shared_ptr<ButtonPopup>>& shown() {
  static std::vector<std::shared_ptr<ButtonPopup>> popups;
  return popups;
}

const Color kButtonBlue = Color::rgb255(0, 122, 255);

}  // namespace

ButtonPopup::ButtonPopup() : View(Screen::mainScreen().bounds()) {}

// Returns the new button's index. Buttons are made from the titles in show, so a title added while
// the popup is visible gets its button at the next show.
long ButtonPopup::addButtonWithTitle(const std::string& text) {
  titles_.push_back(text);
  return numberOfButtons() - 1;
}

std::string ButtonPopup::buttonTitleAtIndex(long index) const {
  return index >= 0 && index < numberOfButtons() ? titles_[index] : std::string{};
}

// Checked against the made buttons, not the titles, so the result is null for any index before the
// first show.
std::shared_ptr<Button> ButtonPopup::buttonAtIndex(long index) const {
  return index >= 0 && index < static_cast<long>(buttons_.size()) ? buttons_[index] : nullptr;
}

// The popup must be owned by a shared_ptr, because shared_from_this is used below. Calling this
// while visible does nothing; after a dismissal the views are built afresh.
void ButtonPopup::show() {
  if (window_) return;
  // Iterates over a copy, as removing a child changes the list of subviews.
  for (auto& child : std::vector(subviews())) child->removeFromSuperview();
  buttons_.clear();
  setFrame(Screen::mainScreen().bounds());
  setBackgroundColor(Color{0, 0, 0, 0.4});
  // The popup owns its buttons and they own their handlers, so a strong pointer in the handler
  // would form a cycle and keep the popup alive for good.
  std::weak_ptr<View> weak = weak_from_this();
  for (long i = 0; i < numberOfButtons(); ++i) {
    auto button = std::make_shared<Button>();
    button->setTitle(titles_[i]);
    button->setTitleColor(kButtonBlue);
    button->setBackgroundColor(Color::white());
    button->tag = i;
    button->addTarget(
        [weak, i](Control&) {
          if (auto self = std::static_pointer_cast<ButtonPopup>(weak.lock())) self->clickButtonFromUser(i);
        },
        ControlEventTouchUpInside);
    buttons_.push_back(button);
  }
  // Comes after the loop because both build methods place the buttons made there.
  build();
  window_ = std::make_shared<Window>();
  window_->windowLevel = WindowLevelAlert;
  window_->addSubview(shared_from_this());
  window_->makeKeyAndVisible();
  shown().push_back(std::static_pointer_cast<ButtonPopup>(shared_from_this()));
}

void ButtonPopup::clickButtonFromUser(long index) {
  if (!window_) return;
  // Holds the popup through the callbacks. If clicked already dismisses it, the call below finds
  // no window and returns, so the dismissal callbacks do not run twice.
  auto keep = shared_from_this();
  clicked(index);
  dismissWithClickedButtonIndex(index, true);
}

// The animation flag is ignored and the popup is gone on return. A second call returns early.
void ButtonPopup::dismissWithClickedButtonIndex(long index, bool) {
  if (!window_) return;
  // Leaving the superview and the list may release the last other owners; this reference keeps the
  // object alive until didDismiss returns.
  auto keep = shared_from_this();
  willDismiss(index);
  removeFromSuperview();
  window_->hide();
  // Reset before didDismiss, so a callback there sees isVisible() as false and can show the popup
  // again.
  window_.reset();
  std::erase_if(shown(), [this](auto& p) { return p.get() == this; });
  didDismiss(index);
}

std::vector<std::shared_ptr<ButtonPopup>> ButtonPopup::shownPopups() { return shown(); }

void ButtonPopup::dismissAllForTesting() {
  // Works on a copy because each dismissal erases from the list. A popup without a cancel button
  // reports index -1.
  for (auto& popup : std::vector(shown()))
    popup->dismissWithClickedButtonIndex(popup->cancelButtonIndex, false);
  shown().clear();
}

void ButtonPopup::describeProperties(nlohmann::ordered_json& out) const {
  if (!title.empty()) out["title"] = title;
}

AlertView::AlertView(std::string titleText, std::string messageText, std::string cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : message(std::move(messageText)) {
  title = std::move(titleText);
  // The cancel button goes first: "Cancel" with "A" and "B" gets indices 0, 1 and 2. Without a
  // cancel title its index stays -1 and the others start at 0.
  if (!cancelButtonTitle.empty()) cancelButtonIndex = addButtonWithTitle(cancelButtonTitle);
  for (auto& other : otherButtonTitles) addButtonWithTitle(other);
}

// Creates fields on demand up to the number the style needs, and later calls return the same ones.
// Existing fields are not rebuilt, so set the style before the first call.
std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) {
  long wanted = alertViewStyle == AlertViewStyle::Default                 ? 0
                : alertViewStyle == AlertViewStyle::LoginAndPasswordInput ? 2
                                                                          : 1;
  while (static_cast<long>(fields_.size()) < wanted) {
    auto field = std::make_shared<TextField>();
    // In the login style the size is 1 while the second field is being made, so index 1 is the one
    // that hides its text.
    field->secureTextEntry = alertViewStyle == AlertViewStyle::SecureTextInput ||
                             (alertViewStyle == AlertViewStyle::LoginAndPasswordInput && fields_.size() == 1);
    fields_.push_back(field);
  }
  return index >= 0 && index < static_cast<long>(fields_.size()) ? fields_[index] : nullptr;
}

void AlertView::build() {
  const double width = 270;
  auto panel = std::make_shared<View>();
  panel->setBackgroundColor(Color::white());
  panel->layer.cornerRadius = 7;
  // Runs down the panel as the next free position and ends as its height. A title 20 high without
  // a message and two buttons give 20 + 26 + 14 + 44 = 104.
  double y = 20;
  for (auto [text, font] : {std::pair{title, Font::boldSystem(17)}, std::pair{message, Font::system(14)}}) {
    if (text.empty()) continue;
    auto label = std::make_shared<Label>();
    // The name before :: is looked up only among namespaces and types, so the local variable text
    // does not hide the namespace.
    label->text = text::shortenedTo(text, TextMetrics::kShownMessageLimit);
    label->font = font;
    label->numberOfLines = 0;
    label->textAlignment = TextAlignment::Center;
    Size size = label->textSize({width - 30, 0});
    label->setFrame({15, y, width - 30, size.height});
    panel->addSubview(label);
    y += size.height + 6;
  }
  // Called for its side effect: it makes the style's fields if no caller has asked for them yet.
  textFieldAtIndex(0);
  for (auto& field : fields_) {
    field->setFrame({15, y, width - 30, 29});
    panel->addSubview(field);
    y += 33;
  }
  y += 14;
  // Two buttons share a row (the cancel button on the left); other counts stack.
  const auto& all = buttons();
  if (all.size() == 2) {
    for (std::size_t i = 0; i < 2; ++i) {
      all[i]->setFrame({i * width / 2, y, width / 2, 44});
      panel->addSubview(all[i]);
    }
    y += 44;
  } else {
    for (auto& button : all) {
      button->setFrame({0, y, width, 44});
      panel->addSubview(button);
      y += 44;
    }
  }
  Rect screen = bounds();
  panel->setFrame({(screen.width() - width) / 2, (screen.height() - y) / 2, width, y});
  addSubview(panel);
}

// The delegate hears of the click before onClick. self keeps the alert alive should either
// callback drop its last owner, and an expired delegate is skipped.
void AlertView::clicked(long index) {
  auto self = std::static_pointer_cast<AlertView>(shared_from_this());
  if (auto d = delegate.lock()) d->clickedButtonAtIndex(*this, index);
  if (onClick) onClick(*this, index);
}

void AlertView::willDismiss(long index) {
  if (auto d = delegate.lock()) d->willDismissWithButtonIndex(*this, index);
}

void AlertView::didDismiss(long index) {
  if (auto d = delegate.lock()) d->didDismissWithButtonIndex(*this, index);
}

ActionSheet::ActionSheet(std::string titleText, std::weak_ptr<ActionSheetDelegate> sheetDelegate,
                         std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : delegate(std::move(sheetDelegate)) {
  title = std::move(titleText);
  // The order of these calls fixes the indices: a destructive button, two others and a cancel
  // button get 0, 1, 2 and 3.
  if (!destructiveButtonTitle.empty()) destructiveButtonIndex = addButtonWithTitle(destructiveButtonTitle);
  for (auto& other : otherButtonTitles) addButtonWithTitle(other);
  if (!cancelButtonTitle.empty()) cancelButtonIndex = addButtonWithTitle(cancelButtonTitle);
}

void ActionSheet::build() {
  Rect screen = bounds();
  double width = screen.width() - 16;
  // The 16 covers the gap of 8 above the cancel button and 8 below the last one. With a title and
  // three buttons the height is 44 + 132 + 16 = 192, and the last button ends at 184.
  double height = (title.empty() ? 0 : 44) + 44.0 * numberOfButtons() + 16;
  auto panel = std::make_shared<View>(Rect{8, screen.height() - height, width, height});
  double y = 0;
  if (!title.empty()) {
    auto label = std::make_shared<Label>(Rect{0, 0, width, 44});
    label->text = title;
    label->font = Font::system(13);
    label->textColor = Color::rgb255(143, 143, 143);
    label->textAlignment = TextAlignment::Center;
    label->setBackgroundColor(Color::white());
    panel->addSubview(label);
    y = 44;
  }
  for (long i = 0; i < numberOfButtons(); ++i) {
    auto button = buttons()[i];
    if (i == cancelButtonIndex) y += 8;
    button->setFrame({0, y, width, 44});
    // Replaces the blue that show gave the button.
    if (i == destructiveButtonIndex) button->setTitleColor(Color::rgb255(255, 59, 48));
    panel->addSubview(button);
    y += 44;
  }
  addSubview(panel);
}

void ActionSheet::clicked(long index) {
  auto self = shared_from_this();
  if (auto d = delegate.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
  if (onClick) onClick(*this, index);
}

void ActionSheet::didDismiss(long index) {
  if (auto d = delegate.lock()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

}  // namespace zorbe::platform
