#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace zorbe::platform {

class NavigationController;
class TabBarController;

// A controller of one screen. Its view is made on first use (loadView, then viewDidLoad). The
// appearance calls come in the platform's order: viewWillAppear / viewWillDisappear when a
// transition starts, viewDidAppear / viewDidDisappear when it ends (after the transition's time
// on the clock when animated).
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;
  virtual std::string typeName() const { return "ViewController"; }

  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view) { view_ = std::move(view); }
  virtual void loadView();
  virtual void viewDidLoad() {}

  virtual void viewWillAppear(bool) {}
  virtual void viewDidAppear(bool) {}
  virtual void viewWillDisappear(bool) {}
  virtual void viewDidDisappear(bool) {}

  std::string title;

  // Containment.
  ViewController* parentViewController() const { return parent_; }
  void addChildViewController(std::shared_ptr<ViewController> child);
  void removeFromParentViewController();
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  // The nearest navigation / tab controller above this one.
  NavigationController* navigationController() const;
  TabBarController* tabBarController() const;

  // Modal presentation. The presented controller's view covers the window; the completion runs
  // when the transition has ended.
  void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this controller presented (or, when it presents nothing, itself).
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  ViewController* presentingViewController() const { return presenting_; }

  // Orientation and status bar.
  virtual unsigned supportedInterfaceOrientations() const { return OrientationMaskPortrait; }
  virtual bool shouldAutorotate() const { return true; }
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
  virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double) {}

  // Motions of the device, told to the visible screen's controller (Application::sendMotion).
  virtual void motionBegan(EventSubtype) {}
  virtual void motionEnded(EventSubtype) {}
  virtual void motionCancelled(EventSubtype) {}

  // The appearance state machine, used by containers, windows and presentation.
  enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
  Appearance appearance() const { return appearance_; }
  bool isVisible() const {
    return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing;
  }
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();

  // The platform's transition time for pushes, pops and modal presentation.
  static constexpr double kTransitionDuration = 0.35;

 protected:
  // The children that appear and disappear with this controller.
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return children_; }

 private:
  friend class NavigationController;
  friend class TabBarController;
  std::shared_ptr<View> view_;
  ViewController* parent_ = nullptr;
  std::vector<std::shared_ptr<ViewController>> children_;
  std::shared_ptr<ViewController> presented_;
  ViewController* presenting_ = nullptr;
  Appearance appearance_ = Appearance::Disappeared;
  bool transitionAnimated_ = false;
};

using ViewControllerPtr = std::shared_ptr<ViewController>;

}  // namespace zorbe::platform
