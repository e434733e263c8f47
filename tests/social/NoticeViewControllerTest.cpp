/*
 * Pushes a notice page onto a navigation controller in a visible window and looks for its texts on
 * the screen. The title is set before the push and the detail after it, so both orders are
 * covered.
 */
#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "social/NoticeViewController.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

class NoticeViewControllerTest : public test::UiTest {};

TEST_F(NoticeViewControllerTest, ShowsTitleAndTextGivenBeforeOrAfterItsViewLoads) {
  auto nav = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  nav->setNavigationBarHidden(true);
  auto window = std::make_shared<platform::Window>();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  auto page = std::make_shared<NoticeViewController>();
  page->setTitle("同学,你好");
  nav->pushViewController(page, false);
  page->setDetail("    先说这么多");
  EXPECT_TRUE(driver.screenContains("通知"));
  EXPECT_TRUE(driver.screenContains("同学,你好"));
  EXPECT_TRUE(driver.screenContains("先说这么多"));
  ASSERT_TRUE(driver.back());
  advance(1);
  // Going back must take this very page off the top, so the controllers are compared by pointer.
  EXPECT_NE(nav->topViewController(), page);
}

}  // namespace
}  // namespace zorbe
