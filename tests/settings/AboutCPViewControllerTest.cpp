/*
 * Feeds version replies straight to the about screen's handler and checks the alert each one
 * raises, the address its second button opens, and which device names count as able to place
 * calls.
 */
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "settings/AboutCPViewController.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

class AboutCPViewControllerTest : public test::UiTest {
 protected:
  // Popups are shared by the whole process, so those left open would reach the next test.
  ~AboutCPViewControllerTest() override { platform::ButtonPopup::dismissAllForTesting(); }
  // Null unless exactly one popup is shown and it is an alert.
  static std::shared_ptr<platform::AlertView> shownAlert() {
    auto popups = platform::ButtonPopup::shownPopups();
    return popups.size() == 1 ? std::dynamic_pointer_cast<platform::AlertView>(popups[0]) : nullptr;
  }
};

// The version check (which nothing sends): the same version says so; another offers its address.
TEST_F(AboutCPViewControllerTest, TheVersionCheckReplies) {
  auto about = std::make_shared<AboutCPViewController>();
  about->versionCheckFinished({{"VersionNumber", "1.0"}});
  auto same = shownAlert();
  ASSERT_TRUE(same);
  EXPECT_EQ(same->title, "更新");
  EXPECT_EQ(same->message, "您已经是最新版本，无需更新。");
  // Without this the next reply would make two popups, and shownAlert() would return null.
  platform::ButtonPopup::dismissAllForTesting();

  about->versionCheckFinished({{"VersionNumber", "2.1"},
                               {"UpdateDetails", "修复了课表"},
                               {"UpdateURL", "http://download.zorbe.test/app"}});
  auto newer = shownAlert();
  ASSERT_TRUE(newer);
  EXPECT_EQ(newer->title, "有新的版本更新 v2.1");
  EXPECT_EQ(newer->message, " \n 修复了课表");
  ASSERT_EQ(newer->numberOfButtons(), 2);
  EXPECT_EQ(newer->buttonTitleAtIndex(0), "关闭");
  // The list belongs to the shared application, so it is emptied before the click that is to fill
  // it.
  platform::Application::shared().openedURLs.clear();
  newer->clickButtonFromUser(1);
  EXPECT_EQ(platform::Application::shared().openedURLs,
            std::vector<std::string>{"http://download.zorbe.test/app"});
  EXPECT_TRUE(AboutCPViewController::canPlaceCalls("iPhone"));
  EXPECT_FALSE(AboutCPViewController::canPlaceCalls("iPad"));
}

}  // namespace
}  // namespace zorbe
