/*
 * Checks the order of life cycle calls, and where views end up, as windows, navigation stacks,
 * tabs, modal presentations and interface turns change what is shown. Recorder controllers append
 * to one log owned by the fixture, so calls to different controllers can be compared as a single
 * sequence. An animated change makes its "will" calls at once and its "did" calls when advance
 * moves time on by kTransitionDuration. An unanimated one has finished when the call returns.
 * Tests that use show start with a root already on its window and an empty log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

// A controller that writes its life cycle into a shared log.
class Recorder : public ViewController {
 public:
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  // The overrides do not call the base class, so writing to the log is all they do.
  void viewDidLoad() override { log_.push_back(name_ + ".didLoad"); }
  void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
  void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
  void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
  void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }

 private:
  std::string name_;
  // Held by reference so that the recorders of one test share a list and its order shows how their
  // calls interleave. The vector must outlive them.
  std::vector<std::string>& log_;
};

class ViewControllerTest : public test::UiTest {
 protected:
  std::shared_ptr<Recorder> make(const std::string& name) { return std::make_shared<Recorder>(name, log); }
  // Clearing the log last drops the calls made by this first showing, so a test's expected list
  // begins with the action under test. The window is returned so that the caller can keep it
  // alive.
  std::shared_ptr<Window> show(std::shared_ptr<ViewController> root) {
    auto window = std::make_shared<Window>();
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    log.clear();
    return window;
  }
  // As a fixture member, the log outlives the controllers that a test body holds in local
  // variables.
  std::vector<std::string> log;
};

TEST_F(ViewControllerTest, WindowRootAppearsWhenShown) {
  auto a = make("A");
  auto window = std::make_shared<Window>();
  window->setRootViewController(a);
  // Setting the root loads its view at once, but the appearance calls wait until the window is
  // shown.
  EXPECT_EQ(log, (std::vector<std::string>{"A.didLoad"}));
  window->makeKeyAndVisible();
  EXPECT_EQ(log, (std::vector<std::string>{"A.didLoad", "A.willAppear", "A.didAppear"}));
  EXPECT_TRUE(window->isKeyWindow());
  // The window was made without a frame, so this is its default size, and the root's view fills
  // it.
  EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 320, 568}));
}

TEST_F(ViewControllerTest, AnimatedPushAndPopRunAppearanceInPlatformOrder) {
  auto a = make("A"), b = make("B");
  auto nav = std::make_shared<NavigationController>(a);
  auto window = show(nav);

  nav->pushViewController(b, true);
  // The new screen is loaded before the old one hears that it is leaving. The two "did" calls must
  // still be absent here, since no time has passed.
  EXPECT_EQ(log, (std::vector<std::string>{"B.didLoad", "A.willDisappear", "B.willAppear"}));
  EXPECT_EQ(b->navigationController(), nav.get());
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(log, (std::vector<std::string>{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear",
                                           "B.didAppear"}));
  EXPECT_EQ(a->view()->superview(), nullptr);  // the covered screen leaves the tree
  EXPECT_EQ(b->view()->superview(), nav->view().get());

  log.clear();
  EXPECT_EQ(nav->popViewControllerAnimated(true), b);
  advance(ViewController::kTransitionDuration);
  // A's view was loaded before the push, so A appears again without a second didLoad.
  EXPECT_EQ(log,
            (std::vector<std::string>{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
  EXPECT_EQ(b->parentViewController(), nullptr);
  // With one controller left, a pop returns null and does not empty the stack.
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays
}

TEST_F(ViewControllerTest, PushDuringATransitionFinishesTheRunningOneFirst) {
  auto a = make("A"), b = make("B"), c = make("C");
  auto nav = std::make_shared<NavigationController>(a);
  auto window = show(nav);
  nav->pushViewController(b, true);
  // No time passes between the two pushes, so B is still on its way in. The first push's
  // outstanding calls, A.didDisappear and B.didAppear, must come before C is even loaded.
  // Otherwise B would be told that it is leaving before it was told that it had arrived.
  nav->pushViewController(c, false);
  EXPECT_EQ(log, (std::vector<std::string>{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear",
                                           "B.didAppear", "C.didLoad", "B.willDisappear", "C.willAppear",
                                           "B.didDisappear", "C.didAppear"}));
  log.clear();
  auto popped = nav->popToRootViewControllerAnimated(false);
  // The popped controllers come back from the bottom of the stack upwards. B is among them but
  // gets no calls, because C was covering it. The log therefore names C and A alone.
  EXPECT_EQ(popped, (std::vector<ViewControllerPtr>{b, c}));
  EXPECT_EQ(log,
            (std::vector<std::string>{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));
}

TEST_F(ViewControllerTest, ControllersOfAStackNotShownGetNoAppearanceCalls) {
  auto a = make("A"), b = make("B");
  auto nav = std::make_shared<NavigationController>(a);
  // The stack is on no window yet, so the push changes the stack without loading B, although it
  // asks for animation.
  nav->pushViewController(b, true);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(nav->topViewController(), b);
  auto window = std::make_shared<Window>();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // A lies covered from the start and is not even loaded.
  EXPECT_EQ(log, (std::vector<std::string>{"B.didLoad", "B.willAppear", "B.didAppear"}));
}

TEST_F(ViewControllerTest, TabSelectionSwapsTheShownStack) {
  auto a = make("A"), b = make("B");
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({a, b});
  auto window = show(tabs);
  // The first tab is selected by default, so A is the one on show until now. B is loaded when its
  // tab is first chosen, not when the tabs are set.
  tabs->setSelectedIndex(1);
  EXPECT_EQ(log, (std::vector<std::string>{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear",
                                           "B.didAppear"}));
  // The content view is the rearmost subview, so it cannot cover the tab bar. The bar takes the
  // bottom 49 points of the 568-point screen, hence its top at 519.
  EXPECT_EQ(tabs->view()->subviews()[0], tabs->contentView());
  EXPECT_EQ(b->view()->superview(), tabs->contentView().get());
  EXPECT_EQ(tabs->tabBar()->frame(), (Rect{0, 519, 320, 49}));
}

TEST_F(ViewControllerTest, ModalPresentationCoversAndDismissalUncovers) {
  auto a = make("A"), m = make("M");
  auto nav = std::make_shared<NavigationController>(a);
  auto window = show(nav);
  bool presented = false, dismissed = false;
  a->presentViewController(m, true, [&] { presented = true; });
  // A asked for the presentation, but the navigation controller that holds it becomes the
  // presenter. The appearance calls still reach A, the screen on show inside it.
  EXPECT_EQ(m->presentingViewController(), nav.get());
  EXPECT_EQ(m->view()->superview(), window.get());
  EXPECT_FALSE(presented);
  advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(presented);
  EXPECT_EQ(log, (std::vector<std::string>{"M.didLoad", "A.willDisappear", "M.willAppear", "A.didDisappear",
                                           "M.didAppear"}));
  log.clear();
  m->dismissViewControllerAnimated(false, [&] { dismissed = true; });
  // Without animation the completion has run by the time the call returns, so no advance is
  // needed.
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(log,
            (std::vector<std::string>{"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(nav->view()->superview(), window.get());
}

// A picker that tells its choice while it is still sliding in: the presented screen beneath it
// stays on the window.
TEST_F(ViewControllerTest, ADismissalDuringThePresentationLeavesThePresenterShown) {
  auto a = make("A"), editor = make("E"), picker = make("P");
  auto window = show(a);
  a->presentViewController(editor, false);
  editor->presentViewController(picker, true);
  // The dismissal comes before any time has passed, while the picker's presentation is still
  // running. One advance then has to settle both: the picker's view is off the window, and the end
  // of its presentation must not take the editor's view away.
  picker->dismissViewControllerAnimated(true);
  advance(ViewController::kTransitionDuration);
  EXPECT_EQ(editor->view()->superview(), window.get());
  EXPECT_EQ(picker->view()->superview(), nullptr);
  EXPECT_EQ(editor->presentedViewController(), nullptr);
  EXPECT_EQ(a->presentedViewController(), editor);
}

// The mask decides which orientations are supported, so despite the name an instance can allow
// portrait too, as the third row of the test below does.
class LandscapeOnly : public ViewController {
 public:
  explicit LandscapeOnly(unsigned mask) : mask_(mask) {}
  unsigned supportedInterfaceOrientations() const override { return mask_; }

 private:
  unsigned mask_;
};

TEST_F(ViewControllerTest, PresentingALandscapeOnlyScreenTurnsTheInterfaceAndDismissingTurnsItBack) {
  struct Row {
    unsigned mask;
    InterfaceOrientation shown;
  };
  // The second mask allows both landscape directions, and the interface is expected to turn right.
  const Row rows[] = {
      {OrientationMaskLandscapeRight, InterfaceOrientation::LandscapeRight},
      {OrientationMaskLandscape, InterfaceOrientation::LandscapeRight},
      {OrientationMaskAllButUpsideDown, InterfaceOrientation::Portrait},  // portrait is fine: no turn
  };
  auto nav = std::make_shared<NavigationController>(make("A"));
  auto window = show(nav);
  // The rows share one navigation controller and window, so a row has to end in portrait for the
  // next one to start correctly. The last three checks of the loop hold it to that.
  for (const auto& row : rows) {
    auto player = std::make_shared<LandscapeOnly>(row.mask);
    const bool landscape = row.shown == InterfaceOrientation::LandscapeRight;
    nav->presentViewController(player, true);
    // The turn happens as part of the present call, before the transition has run. The turn back
    // waits for the end of the dismissal, so the leaving screen keeps its orientation while it
    // slides out.
    EXPECT_EQ(Application::shared().orientation, row.shown) << row.mask;
    // The window and the screen on it turn with the interface.
    const Rect turned = landscape ? Rect{0, 0, 568, 320} : Rect{0, 0, 320, 568};
    EXPECT_EQ(window->bounds(), turned) << row.mask;
    EXPECT_EQ(player->view()->frame(), turned) << row.mask;
    advance(ViewController::kTransitionDuration);
    player->dismissViewControllerAnimated(true);
    EXPECT_EQ(Application::shared().orientation, row.shown) << "turns back once the dismissal has ended";
    advance(ViewController::kTransitionDuration);
    EXPECT_EQ(Application::shared().orientation, InterfaceOrientation::Portrait) << row.mask;
    EXPECT_EQ(window->bounds(), (Rect{0, 0, 320, 568})) << row.mask;
    // The view beneath must get its portrait frame back as well, not just the window.
    EXPECT_EQ(nav->view()->frame(), (Rect{0, 0, 320, 568})) << row.mask;
  }
}

// A screen that puts a header over its navigation controller's view while it loads.
class HeaderScreen : public ViewController {
 public:
  // The navigation controller has to be reachable by the time the view loads, or the header is put
  // nowhere. The header can go in before the screen's own view does, so simply appending that view
  // afterwards would cover the header.
  void viewDidLoad() override {
    header = std::make_shared<View>(Rect{0, 0, 320, 64});
    if (auto nav = navigationController()) nav->view()->addSubview(header);
  }
  std::shared_ptr<View> header;
};

TEST_F(ViewControllerTest, HeaderAddedWhileLoadingStaysAboveTheScreen) {
  const struct {
    const char* road;
    std::function<void(NavigationController&, std::shared_ptr<ViewController>)> install;
  } roads[] = {
      {"root of a stack loaded by its window", {}},
      {"pushed", [](NavigationController& nav, auto screen) { nav.pushViewController(screen, false); }},
      {"pushed animated",
       [](NavigationController& nav, auto screen) { nav.pushViewController(screen, true); }},
      {"set as the stack", [](NavigationController& nav, auto screen) { nav.setViewControllers({screen}); }},
  };
  for (const auto& road : roads) {
    auto screen = std::make_shared<HeaderScreen>();
    // An empty install function means that the screen itself is the stack's root and loads when
    // the window takes the stack. In the other cases the stack starts with a plain controller and
    // the screen arrives later.
    auto nav = std::make_shared<NavigationController>(
        road.install ? std::shared_ptr<ViewController>(make("A")) : screen);
    auto window = show(nav);
    if (road.install) road.install(*nav, screen);
    // The animated push needs this to reach its final frames. For the other ways in, the
    // transition is already over.
    advance(ViewController::kTransitionDuration);
    ASSERT_NE(screen->header, nullptr) << road.road;
    const auto& children = nav->view()->subviews();
    // Gives a view's position among the subviews. Later ones lie in front, so "less than" in the
    // checks below means "behind".
    auto at = [&](const std::shared_ptr<View>& v) { return std::find(children.begin(), children.end(), v); };
    ASSERT_NE(at(screen->view()), children.end()) << road.road;
    EXPECT_LT(at(screen->view()), at(screen->header)) << road.road;
    EXPECT_LT(at(screen->view()), at(nav->navigationBar())) << road.road;
    EXPECT_EQ(screen->header->frame(), (Rect{0, 0, 320, 64})) << road.road;
    EXPECT_EQ(screen->view()->frame(), (Rect{0, 0, 320, 568})) << road.road;
    // A touch on the header reaches it, not the screen under it.
    EXPECT_EQ(window->hitTest({160, 30}), screen->header) << road.road;
  }
}

TEST_F(ViewControllerTest, RotationAsksTheRootController) {
  auto nav = std::make_shared<NavigationController>(make("A"));
  auto window = show(nav);
  // The controllers keep their default orientations. A refused turn returns false and leaves the
  // interface as it was.
  EXPECT_FALSE(Application::shared().rotateTo(InterfaceOrientation::LandscapeLeft));
  EXPECT_EQ(Application::shared().orientation, InterfaceOrientation::Portrait);
}

}  // namespace
}  // namespace zorbe::platform
