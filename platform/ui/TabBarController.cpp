/*
 * Shows one of several child controllers above a tab bar. The selected child's view sits in the
 * content view, and a change of tab swaps that view between the begin and end calls of the
 * appearance transitions. Those calls are made only while this controller is visible. Tabs can be
 * set and selected before the view is loaded; loadView then installs the selected one.
 */
#include "platform/ui/TabBarController.h"

namespace zorbe::platform {

void TabBarController::loadView() {
  Rect screen = Screen::mainScreen().bounds();
  setView(std::make_shared<View>(screen));
  content_ = std::make_shared<View>(Rect{0, 0, screen.width(), screen.height() - kTabBarHeight});
  content_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
  bar_ = std::make_shared<TabBar>(Rect{0, screen.height() - kTabBarHeight, screen.width(), kTabBarHeight});
  bar_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin;
  view()->addSubview(content_);
  view()->addSubview(bar_);
  // install does nothing before the view is loaded, so a selection made earlier takes effect here.
  if (auto selected = selectedViewController()) install(*selected);
}

std::shared_ptr<TabBar> TabBarController::tabBar() {
  // Asking for the view makes sure loadView has created the bar before it is returned.
  view();
  return bar_;
}

std::shared_ptr<View> TabBarController::contentView() {
  view();
  return content_;
}

void TabBarController::install(ViewController& controller) {
  if (!isViewLoaded()) return;
  auto shown = controller.view();
  shown->setFrame(content_->bounds());
  shown->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
  content_->addSubview(shown);
}

// Only the selected tab is reported, so the hidden ones take no part in this controller's own
// appearance changes.
std::vector<std::shared_ptr<ViewController>> TabBarController::appearanceChildren() const {
  if (auto selected = selectedViewController()) return {selected};
  return {};
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  // Null when there are no tabs, as selected_ is then 0 and tabs_ is empty.
  return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
  auto old = selectedViewController();
  bool shown = isVisible();
  if (old && shown) old->beginAppearanceTransition(false, false);
  // The loaded check avoids creating a view just to remove it.
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  if (old && shown) old->endAppearanceTransition();
  for (auto& tab : tabs_) tab->removeFromParentViewController();
  tabs_ = std::move(controllers);
  for (auto& tab : tabs_) addChildViewController(tab);
  // The index is kept while it still fits: with tab 2 selected, a new list of two tabs falls back
  // to 0.
  if (selected_ >= tabs_.size()) selected_ = 0;
  if (auto now = selectedViewController()) {
    install(*now);
    if (shown) {
      now->beginAppearanceTransition(true, false);
      now->endAppearanceTransition();
    }
  }
}

void TabBarController::setSelectedIndex(std::size_t index) {
  if (index >= tabs_.size() || index == selected_) return;
  auto old = selectedViewController();
  auto now = tabs_[index];
  // Loads the new tab's view before any appearance callback runs.
  now->view();
  bool shown = isVisible();
  if (shown && old) old->beginAppearanceTransition(false, false);
  if (shown) now->beginAppearanceTransition(true, false);
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  // Set between the begin and end calls, so callbacks run by the end calls see the new selection.
  selected_ = index;
  install(*now);
  if (shown && old) old->endAppearanceTransition();
  if (shown) now->endAppearanceTransition();
}

// Unlike setSelectedIndex, this asks the delegate first, and it may refuse. Choosing the tab
// already shown changes nothing but still reports didSelectViewController.
void TabBarController::selectTabFromUser(std::size_t index) {
  if (index >= tabs_.size()) return;
  auto d = delegate.lock();
  if (d && !d->shouldSelectViewController(*this, *tabs_[index])) return;
  setSelectedIndex(index);
  if (d) d->didSelectViewController(*this, *tabs_[index]);
}

}  // namespace zorbe::platform
