/*
 * Runs a controller's life: its view is made on demand, it joins a tree of parents and children,
 * it moves through appearance states, and it presents or dismisses other controllers. Owning links
 * point downwards as shared pointers, to children and to the presented controller, while the links
 * back up are raw pointers kept in step by hand. Presenting and dismissing start the appearance
 * change at once and finish it in a callback given to afterTransition. The ending relies on the
 * state and the animated flag that beginAppearanceTransition stored, so the beginning has to come
 * first.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace zorbe::platform {
namespace {

// Runs `finish` after the transition time when animated, at once otherwise.
void afterTransition(bool animated, std::function<void()> finish) {
  if (animated)
    RunLoop::main().postDelayed(durationFromSeconds(ViewController::kTransitionDuration), std::move(finish));
  else
    finish();
}

}  // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
  // Children and the presented controller can outlive this object when others hold them too, so
  // their raw back pointers are cleared here rather than left dangling.
  for (auto& child : children_) child->parent_ = nullptr;
  if (presented_) presented_->presenting_ = nullptr;
}

std::shared_ptr<View> ViewController::view() {
  if (!view_) {
    loadView();
    // An override of loadView may leave view_ empty, so a plain view stands in. view_ is set
    // before viewDidLoad runs, so a call to view() from inside viewDidLoad returns that view
    // instead of loading again.
    if (!view_) view_ = std::make_shared<View>(Screen::mainScreen().bounds());
    if (view_->controllerType.empty()) view_->controllerType = typeName();
    viewDidLoad();
  }
  return view_;
}

void ViewController::loadView() {
  view_ = std::make_shared<View>(Screen::mainScreen().bounds());
  view_->setBackgroundColor(Color::clear());
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
  if (!child || child.get() == this) return;
  if (child->parent_ == this) return;
  // A controller has one parent at a time, so it leaves the old parent's list before it enters
  // this one.
  child->removeFromParentViewController();
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
  if (!parent_) return;
  // The parent's list may hold the last owning pointer. `keep` holds this object alive through the
  // erase, so that parent_ can still be written afterwards.
  auto keep = shared_from_this();
  std::erase_if(parent_->children_, [this](auto& c) { return c.get() == this; });
  parent_ = nullptr;
}

NavigationController* ViewController::navigationController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto nav = dynamic_cast<NavigationController*>(p)) return nav;
  return nullptr;
}

TabBarController* ViewController::tabBarController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto tab = dynamic_cast<TabBarController*>(p)) return tab;
  return nullptr;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  transitionAnimated_ = animated;
  if (appearing) {
    // This return skips the children as well, so a repeated call does not announce the same change
    // twice. A controller that is Disappearing is not visible and can therefore turn back to
    // Appearing.
    if (isVisible()) return;
    appearance_ = Appearance::Appearing;
    // Loads the view if need be, so that viewDidLoad comes before viewWillAppear.
    view();
    viewWillAppear(animated);
  } else {
    if (!isVisible()) return;
    appearance_ = Appearance::Disappearing;
    viewWillDisappear(animated);
  }
  for (auto& child : appearanceChildren()) child->beginAppearanceTransition(appearing, animated);
}

// The stored state picks the callback, not the caller. If an appearance is reversed before it
// ends, the first end reports viewDidDisappear and the second finds a settled state and returns.
void ViewController::endAppearanceTransition() {
  if (appearance_ == Appearance::Appearing) {
    appearance_ = Appearance::Appeared;
    viewDidAppear(transitionAnimated_);
  } else if (appearance_ == Appearance::Disappearing) {
    appearance_ = Appearance::Disappeared;
    viewDidDisappear(transitionAnimated_);
  } else {
    return;
  }
  for (auto& child : appearanceChildren()) child->endAppearanceTransition();
}

namespace {

// A controller that cannot show the current orientation turns the interface as it comes into view:
// to landscape-right when it allows that, else to portrait when it allows that.
bool isLandscape(InterfaceOrientation orientation) {
  return orientation == InterfaceOrientation::LandscapeLeft ||
         orientation == InterfaceOrientation::LandscapeRight;
}

void turnToSupportedOrientation(const ViewController& controller) {
  auto& application = Application::shared();
  const unsigned mask = controller.supportedInterfaceOrientations();
  // The mask has one bit for each orientation, at the position of the enum's value.
  if (mask & (1u << static_cast<int>(application.orientation))) return;
  const bool wasLandscape = isLandscape(application.orientation);
  if (mask & OrientationMaskLandscapeRight) {
    application.orientation = InterfaceOrientation::LandscapeRight;
  } else if (mask & OrientationMaskPortrait) {
    application.orientation = InterfaceOrientation::Portrait;
  }
  // The windows turn with the interface: a landscape screen is laid out, drawn and touched across
  // the long side.
  if (wasLandscape == isLandscape(application.orientation)) return;
  for (const auto& window : application.windows()) {
    // A window with bounds of 320 by 480 gets a frame of 480 by 320 at the same origin.
    const Rect b = window->bounds();
    window->setFrame({window->frame().x(), window->frame().y(), b.height(), b.width()});
  }
}

}  // namespace

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
  // The root of this controller's containers presents, as on the platform.
  ViewController* presenter = this;
  while (presenter->parent_) presenter = presenter->parent_;
  while (presenter->presented_) presenter = presenter->presented_.get();
  if (!controller || controller->presenting_) return;
  presenter->presented_ = controller;
  controller->presenting_ = presenter;

  // The turn comes before the window's bounds are read below, so the presented view gets the size
  // of the turned window.
  turnToSupportedOrientation(*controller);
  Window* window = presenter->isViewLoaded() ? presenter->view_->window() : nullptr;
  std::shared_ptr<Window> key = window ? nullptr : Application::shared().keyWindow();
  if (!window) window = key.get();
  auto presentedView = controller->view();
  // Read before the transitions begin, since beginning one makes the presenter no longer visible.
  // A presenter that is off screen gets no appearance calls and passes none to the new controller.
  bool shown = presenter->isVisible();
  if (window) {
    presentedView->setFrame(window->bounds());
    window->addSubview(presentedView);
  }
  if (shown) {
    presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
  }
  // The presenter is held weakly, so a pending transition does not prolong its life, while the
  // presented controller is held until the callback has run.
  std::weak_ptr<ViewController> weakPresenter = presenter->shared_from_this();
  afterTransition(animated, [weakPresenter, controller, shown, completion = std::move(completion)] {
    auto presenter = weakPresenter.lock();
    if (presenter && shown) {
      // If the controller was dismissed before this callback ran, presented_ no longer matches and
      // the presenter's view stays in place.
      if (presenter->isViewLoaded() && presenter->presented_ == controller)
        presenter->view_->removeFromSuperview();
      presenter->endAppearanceTransition();
      controller->endAppearanceTransition();
    }
    if (completion) completion();
  });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
  ViewController* presenter = this;
  if (!presented_) {
    // A presented controller (or a child of one) dismisses itself through its presenter.
    ViewController* p = this;
    while (p && !p->presenting_) p = p->parent_;
    if (!p) {
      if (completion) completion();
      return;
    }
    presenter = p->presenting_;
  }
  auto controller = presenter->presented_;
  // Whatever the dismissed controller itself presents goes first. With A presenting B and B
  // presenting C, dismissing from A takes C off B before B goes. `shown` is read afterwards,
  // because C's removal can make B visible again.
  if (controller->presented_) controller->dismissViewControllerAnimated(false);
  bool shown = controller->isVisible();
  Window* window = controller->isViewLoaded() ? controller->view_->window() : nullptr;
  // The end of the presentation took the presenter's view out of the window. It goes back beneath
  // the leaving view, so that it is there to be uncovered.
  if (window && presenter->isViewLoaded() && !presenter->view_->superview()) {
    presenter->view_->setFrame(window->bounds());
    window->insertSubviewBelow(presenter->view_, *controller->view_);
  }
  if (shown) {
    controller->beginAppearanceTransition(false, animated);
    presenter->beginAppearanceTransition(true, animated);
  }
  std::weak_ptr<ViewController> weakPresenter = presenter->shared_from_this();
  afterTransition(animated, [weakPresenter, controller, shown, completion = std::move(completion)] {
    auto presenter = weakPresenter.lock();
    // A dismissal begun while the presentation was still under way: the presentation's end took
    // the presenter's view away, and it comes back in the dismissed view's place.
    Window* window = controller->isViewLoaded() ? controller->view_->window() : nullptr;
    if (presenter && window && presenter->isViewLoaded() && !presenter->view_->superview()) {
      presenter->view_->setFrame(window->bounds());
      window->insertSubviewBelow(presenter->view_, *controller->view_);
    }
    if (controller->isViewLoaded()) controller->view_->removeFromSuperview();
    if (presenter && presenter->presented_ == controller) presenter->presented_.reset();
    controller->presenting_ = nullptr;
    if (presenter) {
      turnToSupportedOrientation(*presenter);
      // The uncovered screen fills its window as the window is now turned.
      if (presenter->isViewLoaded() && presenter->view_->superview() == window)
        presenter->view_->setFrame(window->bounds());
    }
    if (shown) {
      controller->endAppearanceTransition();
      if (presenter) presenter->endAppearanceTransition();
    }
    if (completion) completion();
  });
}

}  // namespace zorbe::platform
