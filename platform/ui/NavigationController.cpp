/*
 * Keeps a stack of view controllers and swaps the view on screen when its top changes. A push, pop
 * or replacement finishes a running transition, edits the stack and passes the old top to
 * transition, which reads the new top from the stack, installs its view and begins the appearance
 * calls. finishTransition does the closing half, at once or from a timer on the main run loop, and
 * `pending_` carries what it needs between the two. Views are installed only once the container's
 * own view is loaded; loadView then brings in whatever is on top.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

namespace zorbe::platform {

// What the closing half of a transition needs. `from` and `to` are null when the container was not
// visible, so that no appearance call is ended that was never begun.
struct NavigationController::Pending {
  std::shared_ptr<ViewController> from, to;
  std::vector<std::shared_ptr<ViewController>> removed;
  bool animated = false;
  TimerId timer = 0;
  bool done = false;
};

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  // Set without animation: the timer of an animated transition needs weak_from_this, which is
  // still empty during construction.
  if (root) setViewControllers({std::move(root)});
}

NavigationController::~NavigationController() {
  if (pending_) RunLoop::main().cancelTimer(pending_->timer);
}

void NavigationController::loadView() {
  Rect screen = Screen::mainScreen().bounds();
  setView(std::make_shared<View>(screen));
  bar_ = std::make_shared<View>(Rect{0, 20, screen.width(), 44});
  bar_->setHidden(barHidden_);
  bar_->autoresizingMask = AutoresizingFlexibleWidth;
  view()->addSubview(bar_);
  // A controller put on the stack before this view was loaded has not been installed yet. The bar
  // has to be in place first, since install looks up its position.
  if (auto top = topViewController()) install(*top);
}

std::shared_ptr<View> NavigationController::navigationBar() {
  // Asking for the view loads it, and loading is what creates the bar.
  view();
  return bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  // Remembered as well as applied, so that a choice made before the view is loaded reaches the bar
  // in loadView.
  barHidden_ = hidden;
  if (bar_) bar_->setHidden(hidden);
}

void NavigationController::install(ViewController& controller) {
  if (!isViewLoaded()) return;
  // Loading the view runs the controller's viewDidLoad, which may add views of its own to this
  // container (a header bar over every screen): those stay above, the controller's view goes in
  // just below the navigation bar.
  auto shown = controller.view();
  shown->setFrame(view()->bounds());
  shown->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
  const auto& children = view()->subviews();
  auto bar = std::find(children.begin(), children.end(), bar_);
  // The position is looked up after the controller's view has loaded, because views added by its
  // viewDidLoad can shift the bar.
  view()->insertSubview(shown, static_cast<std::size_t>(bar - children.begin()));  // reorders when already in
}

std::vector<std::shared_ptr<ViewController>> NavigationController::appearanceChildren() const {
  // During a transition no child is named: both controllers get their appearance calls from
  // transition and finishTransition.
  if (pending_) return {};
  if (auto top = topViewController()) return {top};
  return {};
}

// Follows the whole chain: if the top presents A and A presents B, the result is B.
std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  auto top = topViewController();
  while (top && top->presentedViewController()) top = top->presentedViewController();
  return top;
}

unsigned NavigationController::supportedInterfaceOrientations() const {
  auto top = topViewController();
  return top ? top->supportedInterfaceOrientations() : ViewController::supportedInterfaceOrientations();
}

void NavigationController::finishTransition() {
  // Taken out of the member first, so that appearance and delegate calls made below find no
  // running transition and may push or pop again.
  auto pending = std::move(pending_);
  if (!pending || pending->done) return;
  pending->done = true;
  RunLoop::main().cancelTimer(pending->timer);
  // The old view stays in place until now, so that both are there while an animated transition
  // runs.
  if (pending->from && pending->from != topViewController() && pending->from->isViewLoaded())
    pending->from->view()->removeFromSuperview();
  if (pending->from) pending->from->endAppearanceTransition();
  if (pending->to) pending->to->endAppearanceTransition();
  // Controllers leave their parent only after their appearance calls have ended. One that is back
  // on the stack, or has another parent by now, is left alone.
  for (auto& gone : pending->removed)
    if (gone->parentViewController() == this && std::find(stack_.begin(), stack_.end(), gone) == stack_.end())
      gone->removeFromParentViewController();
  if (auto d = delegate.lock(); d && pending->to)
    d->didShowViewController(*this, *pending->to, pending->animated);
}

// The callers must have changed the stack already, since the new controller is read from its top.
void NavigationController::transition(std::shared_ptr<ViewController> from,
                                      std::vector<std::shared_ptr<ViewController>> removed, bool animated) {
  auto to = topViewController();
  bool shown = isVisible();
  // With nothing on screen there is nothing to animate, so the transition ends within this call
  // and no timer is set.
  if (!isViewLoaded() || !shown) animated = false;
  if (to == from) return;
  if (to) install(*to);
  if (auto d = delegate.lock(); d && to) d->willShowViewController(*this, *to, animated);
  auto pending = std::make_shared<Pending>();
  pending->from = from;
  pending->to = to;
  pending->removed = std::move(removed);
  pending->animated = animated;
  if (shown) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  } else {
    pending->from = nullptr;
    pending->to = nullptr;
    // finishTransition removes the old view through `pending->from`, which has just been cleared,
    // so it is removed here.
    if (from && from->isViewLoaded() && from != to) from->view()->removeFromSuperview();
  }
  pending_ = pending;
  if (animated) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The timer holds the container weakly and compares its own `pending` with the current one, so
    // a timer from an earlier transition cannot end a later one.
    pending->timer = RunLoop::main().postDelayed(durationFromSeconds(kTransitionDuration), [weak, pending] {
      auto self = std::static_pointer_cast<NavigationController>(weak.lock());
      if (self && self->pending_ == pending) self->finishTransition();
    });
  } else {
    finishTransition();
  }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
  // A controller can be on the stack only once; pushing it again, or pushing null, does nothing,
  // and a running transition goes on.
  if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
  finishTransition();
  auto from = topViewController();
  addChildViewController(controller);
  stack_.push_back(std::move(controller));
  transition(from, {}, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  finishTransition();
  // The root is never popped: with one controller or none the result is null, though a running
  // transition has been finished by then.
  if (stack_.size() < 2) return nullptr;
  auto popped = stack_.back();
  stack_.pop_back();
  transition(popped, {popped}, animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const ViewController& target, bool animated) {
  finishTransition();
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == &target; });
  // Nothing is popped when the target is not on the stack or is on top already.
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  // Copied before the erase, in stack order: going from A, B, C, D to B returns C, D. D is the
  // controller that leaves the screen; C was covered, so it only loses its parent.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  auto from = stack_.back();
  stack_.erase(it + 1, stack_.end());
  transition(from, popped, animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
  if (stack_.empty()) return {};
  // With the root already on top this returns an empty list.
  return popToViewController(*stack_.front(), animated);
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
  finishTransition();
  auto from = topViewController();
  std::vector<std::shared_ptr<ViewController>> removed;
  // Worked out before the stack is replaced: changing A, B, C to A, D removes B and C, and the
  // transition runs from C to D.
  for (auto& old : stack_)
    if (std::find(controllers.begin(), controllers.end(), old) == controllers.end()) removed.push_back(old);
  stack_ = std::move(controllers);
  for (auto& c : stack_) addChildViewController(c);
  transition(from, std::move(removed), animated);
}

}  // namespace zorbe::platform
