/*
 * Replaces the standard tab bar with a row of picture buttons and keeps their pictures in step
 * with the selected tab. The first viewWillAppear hides the standard bar and builds the new one
 * from viewControllers(), so the tabs must be set by then. Touches, selectedAtIndex and the
 * initial selection all end in selectedTabBarItem, which swaps the pictures and changes the tab.
 * The unread mark exists only when there is a fourth button.
 */
#include "app/CustomTabBar.h"

#include "platform/text/Text.h"
#include "platform/ui/Application.h"

namespace zorbe {

using platform::Picture;
using platform::Rect;

namespace {

Picture tabPicture(std::size_t index, bool selected) {
  // Tab 0 uses "图标1.png" when idle and "图标11.png" when selected; tab 1 uses "图标2.png" and
  // "图标12.png".
  return Picture::named((selected ? "图标1" : "图标") + std::to_string(index + 1) + ".png");
}

}  // namespace

CustomTabBar::CustomTabBar() { height = 49; }

std::string CustomTabBar::unreadCount() const { return unreadCountSource ? unreadCountSource() : "0"; }

void CustomTabBar::viewWillAppear(bool animated) {
  TabBarController::viewWillAppear(animated);
  // The bar is built only once, while the unread count below is read on every appearance.
  if (!tabBarBackgroundView) {
    hidesTabBar();
    customTabBar();
  }
  std::string count = unreadCount();
  if (!messageCountLabel) return;
  if (platform::text::intValue(count) != 0)
    messageCountLabel->text = count;
  else
    messageCountLabel->setHidden(true);
}

void CustomTabBar::hidesTabBar() {
  Rect screen = platform::Screen::mainScreen().bounds();
  for (auto& child : view()->subviews())
    if (std::dynamic_pointer_cast<platform::TabBar>(child)) {
      child->setHidden(true);
      break;
    }
  // The front subview is stretched to the full screen so that it also fills the strip the hidden
  // bar occupied.
  if (!view()->subviews().empty())
    view()->subviews().front()->setFrame({0, 0, screen.width(), screen.height()});
}

void CustomTabBar::customTabBar() {
  // A second call replaces a visible bar, but leaves one whose hidden flag is set alone.
  if (tabBarBackgroundView) {
    if (tabBarBackgroundView->isHidden()) return;
    if (tabBarBackgroundView->superview()) tabBarBackgroundView->removeFromSuperview();
  }
  Rect screen = platform::Screen::mainScreen().bounds();
  tabBarBackgroundView =
      std::make_shared<platform::ImageView>(Rect{0, screen.height() - 49, screen.width(), 49});
  tabBarBackgroundView->setImage(Picture::named("tab"));
  tabBarBackgroundView->setUserInteractionEnabled(true);
  view()->insertSubview(tabBarBackgroundView, 1);

  std::size_t n = viewControllers().size();
  // Four tabs on a 320 wide screen get 80 each, at x 0, 80, 160 and 240. Without tabs the division
  // is skipped.
  double w = n ? screen.width() / static_cast<double>(n) : 0;
  buttons.clear();
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  for (std::size_t i = 0; i < n; ++i) {
    auto button = std::make_shared<platform::Button>(Rect{w * i, 0, w, 49});
    // The tag is the tab's index; selectedTabBarItem reads it back to know which tab to open.
    button->tag = static_cast<long>(i);
    button->addTarget(
        [weak](platform::Control& sender) {
          if (auto self = std::static_pointer_cast<CustomTabBar>(weak.lock()))
            self->selectedTabBarItem(static_cast<platform::Button&>(sender));
        },
        platform::ControlEventTouchUpInside);
    auto picture = std::make_shared<platform::ImageView>(Rect{0, 0, w, 49});
    picture->setImage(tabPicture(i, false));
    button->addSubview(picture);
    buttons.push_back(button);
    tabBarBackgroundView->addSubview(button);
  }
  if (buttons.size() > 3) {
    // A 5 by 5 square with radius 2.5 is drawn as a round dot.
    messageCountLabel = std::make_shared<platform::Label>(Rect{55, 5, 5, 5});
    messageCountLabel->setBackgroundColor(platform::Color::rgb255(255, 0, 0));
    messageCountLabel->textColor = platform::Color::white();
    messageCountLabel->layer.cornerRadius = 2.5;
    messageCountLabel->setClipsToBounds(true);
    buttons[3]->addSubview(messageCountLabel);
  }
  if (selectedIndex() < buttons.size()) selectedTabBarItem(*buttons[selectedIndex()]);
}

void CustomTabBar::selectedTabBarItem(platform::Button& button) {
  // This must run before setSelectedIndex, because selectedIndex() still names the tab being left.
  // Tapping the current tab resets its picture and then marks it again below.
  if (LastSelectedButtonImageView) LastSelectedButtonImageView->setImage(tabPicture(selectedIndex(), false));
  auto t = static_cast<std::size_t>(button.tag);
  // The tab's picture has to stay the button's first subview; customTabBar adds the unread dot
  // after it.
  if (!button.subviews().empty())
    if (auto picture = std::dynamic_pointer_cast<platform::ImageView>(button.subviews().front())) {
      picture->setImage(tabPicture(t, true));
      SelectedButtonImageView = picture;
      LastSelectedButtonImageView = picture;
    }
  setSelectedIndex(t);
}

void CustomTabBar::selectedAtIndex(long index) {
  if (index >= 0 && index < static_cast<long>(buttons.size())) selectedTabBarItem(*buttons[index]);
}

void CustomTabBar::selectTabFromUser(std::size_t index) {
  // A simulated tap takes the same path as a real touch; the base class handles an index that has
  // no button.
  if (index < buttons.size())
    buttons[index]->tapFromUser();
  else
    TabBarController::selectTabFromUser(index);
}

void CustomTabBar::hideBar() {
  auto bar = tabBarBackgroundView;
  // Only the opacity changes, not the hidden flag, so customTabBar would still rebuild a faded
  // bar.
  platform::View::animate(0.3, [&] {
    if (bar) bar->setAlpha(0);
  });
}

void CustomTabBar::showBar() {
  auto bar = tabBarBackgroundView;
  platform::View::animate(0.3, [&] {
    if (bar) bar->setAlpha(1);
  });
  if (!messageCountLabel) return;
  // The count is read again here, so the dot is up to date each time the bar returns.
  if (platform::text::intValue(unreadCount()) != 0) {
    messageCountLabel->setHidden(false);
    messageCountLabel->text = "";
  } else {
    messageCountLabel->setHidden(true);
  }
}

}  // namespace zorbe
