#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace zorbe::platform {

class NavigationController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
  virtual void didShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
};

// A stack of controllers; the top one's view fills the controller's view. Pushes and pops run
// the appearance calls of the covered and the uncovered controller; an animated transition ends
// after kTransitionDuration on the clock (a new push or pop finishes a running one first).
class NavigationController : public ViewController {
 public:
  NavigationController() = default;
  explicit NavigationController(std::shared_ptr<ViewController> root);
  ~NavigationController() override;
  std::string typeName() const override { return "NavigationController"; }

  void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController& controller,
                                                                   bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
  }
  // The top controller, or what it presents.
  std::shared_ptr<ViewController> visibleViewController() const;

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  std::shared_ptr<View> navigationBar();
  std::weak_ptr<NavigationControllerDelegate> delegate;

  bool isTransitioning() const { return pending_ != nullptr; }
  // Ends a running transition now.
  void finishTransition();

  unsigned supportedInterfaceOrientations() const override;

 protected:
  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

 private:
  // Replaces the shown controller `from` by the top of the stack.
  void transition(std::shared_ptr<ViewController> from, std::vector<std::shared_ptr<ViewController>> removed,
                  bool animated);
  void install(ViewController& controller);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<View> bar_;
  bool barHidden_ = false;
  struct Pending;
  std::shared_ptr<Pending> pending_;
};

}  // namespace zorbe::platform
