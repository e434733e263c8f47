#include <gtest/gtest.h>

#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/UserGuideViewController.h"
#include "platform/kits/UsageStatistics.h"
#include "platform/store/UserDefaults.h"
#include "startup/AppDelegate.h"
#include "tests/support/AppTest.h"

namespace zorbe {
namespace {

TEST(UserGuidePictures, NamedByScreenHeightAndPage) {
  EXPECT_EQ(UserGuideViewController::pictureName(480, 0), "iFour0");
  EXPECT_EQ(UserGuideViewController::pictureName(568, 4), "iFive4");
  EXPECT_EQ(UserGuideViewController::pictureName(667, 2), "iSix2");
  EXPECT_EQ(UserGuideViewController::pictureName(736, 1), "iSixP1");
  EXPECT_EQ(UserGuideViewController::pictureName(812, 1), "");
}

class UserGuideTest : public test::AppTest {};

TEST_F(UserGuideTest, APanOnTheLastPageEndsTheGuideOnce) {
  launch();
  ASSERT_TRUE(std::dynamic_pointer_cast<UserGuideViewController>(root()));
  driver.pan(*driver.find("iFive0"), {-100, 0});  // only the last page ends it
  advance(1.0);
  EXPECT_TRUE(std::dynamic_pointer_cast<UserGuideViewController>(root()));
  for (int i = 0; i < 4; ++i) driver.swipe(platform::SwipeLeft);
  ASSERT_TRUE(driver.pan(*driver.find("iFive4"), {-100, 0}));
  EXPECT_TRUE(std::dynamic_pointer_cast<UserGuideViewController>(root()));  // fading out
  advance(1.0);
  EXPECT_EQ(root(), Single::sharedSingle().loginNav);
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("luachAppCount"), 1);
  auto events = platform::UsageStatistics::second().pageEvents();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().pageName, "引导页页面");
}

TEST_F(UserGuideTest, OpenedAgainLaterItReturnsToTheTabBar) {
  skipGuide();
  launch();
  auto guide = std::make_shared<UserGuideViewController>();
  MainWindow::window()->setRootViewController(guide);
  guide->pushLoginVC();
  advance(1.0);
  EXPECT_EQ(root(), Single::sharedSingle().mainTabBar);
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("luachAppCount"), 2);
}

}  // namespace
}  // namespace zorbe
