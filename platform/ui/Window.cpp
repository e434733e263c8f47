/*
 * Ties a window's visibility to the application's window list and to its root controller's
 * appearance. Showing clears the hidden flag, lists the window and makes the root controller
 * appear; hiding clears it, makes the controller disappear and takes the window off the list.
 * Replacing the root controller sends the matching calls only while the window is shown, and key
 * status is held by the application.
 */
#include "platform/ui/Window.h"

#include <nlohmann/json.hpp>

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

namespace zorbe::platform {

Window::Window() : Window(Screen::mainScreen().bounds()) {}

Window::Window(Rect frame) : View(frame) { setHidden(true); }

Window::~Window() { Application::shared().removeWindow(this); }

// A null controller just empties the window. While the window is hidden no appearance calls are
// made, since show() makes them later.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  bool shown = !isHidden();
  if (root_) {
    if (shown) root_->beginAppearanceTransition(false, false);
    // The guard keeps view() from being called on a controller whose view was never loaded.
    if (root_->isViewLoaded()) root_->view()->removeFromSuperview();
    if (shown) root_->endAppearanceTransition();
  }
  root_ = std::move(controller);
  if (!root_) return;
  auto rootView = root_->view();
  rootView->setFrame(bounds());
  rootView->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
  // Index 0 puts the root view beneath subviews added to the window earlier.
  insertSubview(rootView, 0);
  if (shown) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

void Window::registerWithApplication() { Application::shared().addWindow(this); }

void Window::makeKeyAndVisible() {
  show();
  makeKeyWindow();
}

void Window::makeKeyWindow() { Application::shared().setKeyWindow(this); }

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::show() {
  // A second call must not repeat the appearance calls.
  if (!isHidden()) return;
  setHidden(false);
  registerWithApplication();
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

void Window::hide() {
  if (isHidden()) return;
  setHidden(true);
  if (root_) {
    root_->beginAppearanceTransition(false, false);
    root_->endAppearanceTransition();
  }
  Application::shared().removeWindow(this);
}

void Window::layoutSubviews() {
  // A root view that now sits under another parent keeps its frame.
  if (root_ && root_->isViewLoaded() && root_->view()->superview() == this) root_->view()->setFrame(bounds());
}

void Window::describeProperties(nlohmann::ordered_json& out) const {
  out["level"] = windowLevel;
  if (isKeyWindow()) out["key"] = true;
  if (root_) out["root"] = root_->typeName();
}

}  // namespace zorbe::platform
