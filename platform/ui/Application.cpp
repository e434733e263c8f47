/*
 * Keeps the process-wide interface state and routes rotation, motion and touches to the controller
 * or view concerned. Windows are held weakly, and windows() turns the entries into the ordered
 * list that layout, touch and the choice of a new key window work from. Rotation and motion start
 * from keyWindow() instead. A touch must open with Began, which picks the view that touchedView_
 * remembers for the later phases.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace zorbe::platform {

Screen& Screen::mainScreen() {
  static Screen screen;
  return screen;
}

Device& Device::currentDevice() {
  static Device device;
  return device;
}

Application& Application::shared() {
  // Never destroyed: windows held by other static objects unregister while the process exits.
  static Application* application = new Application();
  return *application;
}

// Expired entries go first; after that windows_ stays untouched, so the Entry pointers in `shown`
// remain valid through the sort. The result owns its windows, so callers may change the list while
// looping over it.
std::vector<std::shared_ptr<Window>> Application::windows() {
  std::erase_if(windows_, [](const Entry& e) { return e.window.expired(); });
  std::vector<std::pair<const Entry*, std::shared_ptr<Window>>> shown;
  for (const auto& entry : windows_)
    if (auto w = entry.window.lock(); w && !w->isHidden()) shown.emplace_back(&entry, w);
  // Level decides before order: (level 0, order 7), (level 1, order 2), (level 0, order 5) come
  // out as orders 5, 7, 2.
  std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
    if (a.second->windowLevel != b.second->windowLevel) return a.second->windowLevel < b.second->windowLevel;
    return a.first->order < b.first->order;
  });
  std::vector<std::shared_ptr<Window>> result;
  for (auto& [entry, window] : shown) result.push_back(window);
  return result;
}

// key_ is only compared, never dereferenced, so a stale pointer does no harm here. A hidden key
// window gives nullptr although key_ still names it.
std::shared_ptr<Window> Application::keyWindow() {
  for (const auto& entry : windows_)
    if (entry.raw == key_)
      if (auto w = entry.window.lock(); w && !w->isHidden()) return w;
  return nullptr;
}

void Application::setKeyWindow(Window* window) { key_ = window; }

void Application::addWindow(Window* window) {
  // Adding a window again drops its old entry, so its new order number puts it above others of its
  // level.
  std::erase_if(windows_, [&](const Entry& e) { return e.raw == window || e.window.expired(); });
  // The window must already be owned by a shared_ptr, or shared_from_this() throws.
  std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(window->shared_from_this());
  windows_.push_back({weak, window, nextOrder_++});
}

void Application::removeWindow(Window* window) {
  // Erased before windows() is called below, so the departing window cannot be chosen as key
  // again.
  std::erase_if(windows_, [&](const Entry& e) { return e.raw == window; });
  if (key_ == window) {
    key_ = nullptr;
    // The highest remaining normal-level window becomes key, as on the platform.
    auto shown = windows();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      if ((*it)->windowLevel == WindowLevelNormal) {
        key_ = it->get();
        break;
      }
  }
  // This dereferences a raw pointer, so a view must give up first responder before it is
  // destroyed.
  if (firstResponder_ && firstResponder_->window() == window) firstResponder_ = nullptr;
}

void Application::layoutWindows() {
  for (auto& window : windows()) window->layoutIfNeeded();
}

bool Application::rotateTo(InterfaceOrientation wanted) {
  auto window = keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  while (root && root->presentedViewController()) root = root->presentedViewController();
  // Mask bits sit at the orientation's enum value: LandscapeRight is 3, and 1 << 3 is 8,
  // OrientationMaskLandscapeRight.
  if (!root || !root->shouldAutorotate() ||
      !(root->supportedInterfaceOrientations() & (1u << static_cast<int>(wanted))))
    return false;
  // Called before `orientation` changes, so the controller can still read the old value.
  root->willRotateToInterfaceOrientation(wanted, 0.3);
  orientation = wanted;
  return true;
}

bool Application::sendMotion(MotionPhase phase, EventSubtype subtype) {
  auto window = keyWindow();
  auto shown = window ? window->rootViewController() : nullptr;
  while (shown) {
    // A presented controller wins over a container's own child. An empty navigation stack or a tab
    // bar with no selection ends the walk at the container itself.
    if (auto presented = shown->presentedViewController()) {
      shown = presented;
    } else if (auto nav = std::dynamic_pointer_cast<NavigationController>(shown);
               nav && nav->topViewController()) {
      shown = nav->topViewController();
    } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(shown);
               tabs && tabs->selectedViewController()) {
      shown = tabs->selectedViewController();
    } else {
      break;
    }
  }
  if (!shown) return false;
  switch (phase) {
    case MotionPhase::Began:
      shown->motionBegan(subtype);
      break;
    case MotionPhase::Ended:
      shown->motionEnded(subtype);
      break;
    case MotionPhase::Cancelled:
      shown->motionCancelled(subtype);
      break;
  }
  return true;
}

bool Application::sendTouch(TouchPhase phase, Point point) {
  if (phase == TouchPhase::Began) {
    // Forgetting the previous view first means that when nobody follows this finger, its later
    // phases return false too.
    touchedView_.reset();
    std::shared_ptr<View> hit;
    auto shown = windows();
    for (auto it = shown.rbegin(); it != shown.rend() && !hit; ++it) hit = (*it)->hitTest(point);
    for (View* v = hit.get(); v; v = v->superview()) {
      if (dynamic_cast<Control*>(v) || dynamic_cast<TextInput*>(v) || dynamic_cast<ScrollView*>(v))
        return false;
      if (v->touchHandler) {
        touchedView_ = v->shared_from_this();
        break;
      }
    }
  }
  auto view = touchedView_.lock();
  if (!view || !view->touchHandler) return false;
  // Cleared before the handler runs, so a touch begun inside it is not wiped afterwards; `view`
  // keeps the target alive meanwhile.
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touchedView_.reset();
  // The view's origin in window coordinates: with origin (10, 30), a touch at (50, 80) reaches the
  // handler as (40, 50).
  const Point origin = view->convertPointToView({0, 0}, nullptr);
  // The handler is copied: it may replace itself or close its screen.
  auto handler = view->touchHandler;
  handler(phase, {point.x - origin.x, point.y - origin.y});
  return true;
}

void Application::resetForTesting() {
  touchedView_.reset();
  // Iterates over a separate list, so hide() may alter windows_. nextOrder_ is not reset, since
  // only the relative order counts.
  for (auto& window : windows()) window->hide();
  windows_.clear();
  key_ = nullptr;
  firstResponder_ = nullptr;
  statusBarHidden = false;
  statusBarStyle = StatusBarStyle::Default;
  orientation = InterfaceOrientation::Portrait;
  applicationIconBadgeNumber = 0;
  openedURLs.clear();
  Screen::mainScreen().setSize({320, 568});
  Device::currentDevice() = Device{};
}

}  // namespace zorbe::platform
