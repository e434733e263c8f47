/*
 * Tests a tab controller that draws its own bar of four picture buttons while the standard one
 * stays hidden. SetUp gives it four navigation stacks, and show() puts it into a window, after
 * which the buttons can be read. Selection changes through taps or driver commands and swaps both
 * the pictures and the visible stack. The bar is faded out and in by hideBar() and showBar(); the
 * latter also decides whether the unread dot is visible, while the dot's text is set when the
 * controller is about to appear.
 */
#include <gtest/gtest.h>

#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using platform::Rect;

class CustomTabBarTest : public test::UiTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < 4; ++i) {
      auto root = std::make_shared<platform::ViewController>();
      stacks.push_back(std::make_shared<DirectionNavigationController>(root));
    }
    bar = std::make_shared<CustomTabBar>();
    // The braces build a separate list, so a later change to stacks does not reach the bar until
    // it is handed over again.
    bar->setViewControllers({stacks.begin(), stacks.end()});
  }
  void show() {
    window = std::make_shared<platform::Window>();
    window->setRootViewController(bar);
    window->makeKeyAndVisible();
  }
  // at() throws if the buttons have not been built yet, where plain indexing would be undefined.
  // The picture is the button's first subview.
  std::string picture(std::size_t tab) { return bar->buttons.at(tab)->subviews().front()->pictureName(); }

  std::vector<std::shared_ptr<DirectionNavigationController>> stacks;
  std::shared_ptr<CustomTabBar> bar;
  std::shared_ptr<platform::Window> window;
};

TEST_F(CustomTabBarTest, BarGeometryOnTheScreen) {
  struct Case {
    double height, barY;
  };
  // The bar sits at the bottom edge: 568 - 49 = 519 and 480 - 49 = 431.
  for (auto [height, barY] : {Case{568, 519}, Case{480, 431}}) {
    platform::Screen::mainScreen().setSize({320, height});
    // A new bar for each height, created after the screen size is set, so that its layout starts
    // from that size.
    bar = std::make_shared<CustomTabBar>();
    bar->setViewControllers({stacks.begin(), stacks.end()});
    show();
    EXPECT_EQ(bar->height, 49);
    ASSERT_NE(bar->tabBarBackgroundView, nullptr);
    EXPECT_EQ(bar->tabBarBackgroundView->frame(), (Rect{0, barY, 320, 49}));
    EXPECT_EQ(bar->tabBarBackgroundView->pictureName(), "tab");
    // Later subviews are drawn over earlier ones, so the bar lies on top of the one at index 0.
    EXPECT_EQ(bar->view()->subviews()[1], bar->tabBarBackgroundView);
    EXPECT_TRUE(bar->tabBar()->isHidden());
    // The content keeps the full height and runs beneath the bar, so hiding the bar calls for no
    // new layout.
    EXPECT_EQ(bar->contentView()->frame(), (Rect{0, 0, 320, height}));
    ASSERT_EQ(bar->buttons.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(bar->buttons[i]->frame(), (Rect{80.0 * i, 0, 80, 49}));
    EXPECT_EQ(bar->messageCountLabel->frame(), (Rect{55, 5, 5, 5}));
    EXPECT_EQ(bar->messageCountLabel->superview(), bar->buttons[3].get());
  }
}

TEST_F(CustomTabBarTest, SelectionPictures) {
  show();
  // A selected tab's picture has an extra 1 before its number: the first goes from 图标1 to 图标11,
  // the third from 图标3 to 图标13.
  EXPECT_EQ(picture(0), "图标11.png");
  EXPECT_EQ(picture(1), "图标2.png");
  bar->buttons[2]->tapFromUser();
  EXPECT_EQ(picture(0), "图标1.png");
  EXPECT_EQ(picture(2), "图标13.png");
  EXPECT_EQ(bar->selectedIndex(), 2u);
  EXPECT_EQ(stacks[2]->view()->superview(), bar->contentView().get());
  bar->buttons[2]->tapFromUser();  // the selected tab again
  EXPECT_EQ(picture(2), "图标13.png");
  // The driver counts tabs from one, so "tab 4" selects index 3.
  ASSERT_TRUE(driver.run("tab 4").ok);
  EXPECT_EQ(picture(2), "图标3.png");
  EXPECT_EQ(picture(3), "图标14.png");
  EXPECT_EQ(bar->selectedIndex(), 3u);
}

TEST_F(CustomTabBarTest, HideAndShowFadeTheBarInPlace) {
  show();
  // Emptied here so that the two entries expected below come only from the hide and the show.
  platform::View::clearAnimationLog();
  bar->hideBar();
  EXPECT_EQ(bar->tabBarBackgroundView->alpha(), 0);
  // Hiding changes only the alpha; the bar stays in the view tree, yet the driver no longer finds
  // its pictures on the screen.
  EXPECT_EQ(bar->tabBarBackgroundView->superview(), bar->view().get());
  EXPECT_FALSE(driver.screenContains("图标11.png"));
  bar->showBar();
  EXPECT_EQ(bar->tabBarBackgroundView->alpha(), 1);
  ASSERT_EQ(platform::View::animationLog().size(), 2u);
  for (auto& animation : platform::View::animationLog()) EXPECT_DOUBLE_EQ(animation.duration, 0.3);
}

TEST_F(CustomTabBarTest, UnreadDotFollowsTheCount) {
  std::string count = "0";
  // Captures the string by reference, so each later assignment to count is what the bar reads
  // next.
  bar->unreadCountSource = [&] { return count; };
  show();
  EXPECT_TRUE(bar->messageCountLabel->isHidden());
  bar->showBar();
  EXPECT_TRUE(bar->messageCountLabel->isHidden());
  count = "3";
  bar->showBar();
  EXPECT_FALSE(bar->messageCountLabel->isHidden());
  // showBar() turns the dot on but does not write the number.
  EXPECT_EQ(bar->messageCountLabel->text, "");
  // The disappearance comes first so that the next transition is a real new appearance.
  bar->beginAppearanceTransition(false, false);
  bar->endAppearanceTransition();
  bar->beginAppearanceTransition(true, false);  // viewWillAppear: the text, visibility unchanged
  EXPECT_EQ(bar->messageCountLabel->text, "3");
  EXPECT_FALSE(bar->messageCountLabel->isHidden());
  // Changed between the two halves of the appearance; the showBar() that follows picks up the 0
  // and hides the dot.
  count = "0";
  bar->endAppearanceTransition();
  bar->showBar();
  EXPECT_TRUE(bar->messageCountLabel->isHidden());
}

// A tab root that brings the bar back when it comes into view again, as the tab roots do.
class TabRoot : public platform::ViewController {
 public:
  explicit TabRoot(std::vector<std::string>& log) : log_(log) {}
  void viewWillAppear(bool) override {
    log_.push_back("root.willAppear");
    // The cast gives null when there is no tab controller or it is of another type, and the root
    // then does nothing.
    if (auto bar = dynamic_cast<CustomTabBar*>(tabBarController())) bar->showBar();
  }
  void viewDidDisappear(bool) override { log_.push_back("root.didDisappear"); }

 private:
  // Held by reference, so the log has to outlive the controller.
  std::vector<std::string>& log_;
};

TEST_F(CustomTabBarTest, DetailScreensHideTheBarAndTheRootShowsItAgain) {
  std::vector<std::string> log;
  auto root = std::make_shared<TabRoot>(log);
  stacks[0] = std::make_shared<DirectionNavigationController>(root);
  bar->setViewControllers({stacks.begin(), stacks.end()});
  show();
  ASSERT_TRUE(driver.run("tap 图标3.png").ok);  // the picture takes no touches: its button does
  EXPECT_EQ(bar->selectedIndex(), 2u);
  ASSERT_TRUE(driver.run("tab 1").ok);
  // Drops the entries from the first display and the tab changes, leaving only the push and the
  // return.
  log.clear();
  // The bar is hidden by the code that opens the detail screen; the push does not do it.
  bar->hideBar();
  stacks[0]->pushViewController(std::make_shared<platform::ViewController>(), true);
  advance(platform::ViewController::kTransitionDuration);
  EXPECT_EQ(bar->tabBarBackgroundView->alpha(), 0);
  ASSERT_TRUE(driver.run("back").ok);
  // Already visible before the transition is run through, because the root calls showBar() in
  // viewWillAppear, at the start of the return.
  EXPECT_EQ(bar->tabBarBackgroundView->alpha(), 1);
  advance(platform::ViewController::kTransitionDuration);
  EXPECT_EQ(log, (std::vector<std::string>{"root.didDisappear", "root.willAppear"}));
}

TEST_F(CustomTabBarTest, WithoutACountSourceTheDotIsHidden) {
  show();
  EXPECT_TRUE(bar->messageCountLabel->isHidden());
}

TEST_F(CustomTabBarTest, StacksAreWhiteAndPortraitOnly) {
  show();
  EXPECT_EQ(stacks[0]->view()->backgroundColor(), platform::Color::white());
  EXPECT_EQ(stacks[0]->supportedInterfaceOrientations(), platform::OrientationMaskPortrait);
  EXPECT_TRUE(
      stacks[0]->shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation::PortraitUpsideDown));
  EXPECT_EQ(bar->supportedInterfaceOrientations(), platform::OrientationMaskPortrait);
}

}  // namespace
}  // namespace zorbe
