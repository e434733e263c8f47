// The conversion and the overlay registration open the QR reader under the scanning overlay: the
// reader set up for invite codes, its own buttons gone, the hint, and a cancel button that closes it.
#include <gtest/gtest.h>

#include <memory>

#include "accounts/NewRegisterViewController.h"
#include "accounts/ScanOverlay.h"
#include "accounts/ZhuanZhengYeMianViewController.h"
#include "app/DirectionZBarReaderViewController.h"
#include "platform/kits/ZBarImageScanner.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using platform::ZBarImageScanner;

class ScanOverlayTest : public test::UiTest {
 protected:
  template <class Screen>
  std::shared_ptr<DirectionZBarReaderViewController> scanFrom() {
    auto screen = std::make_shared<Screen>();
    nav->pushViewController(screen, false);
    runPending();
    screen->saoBtnClick();
    advance(1);
    // A screen inside a stack presents from the stack.
    auto presented = screen->presentedViewController() ? screen->presentedViewController()
                                                       : nav->presentedViewController();
    return std::dynamic_pointer_cast<DirectionZBarReaderViewController>(presented);
  }

  DatabaseSandbox database;
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  std::shared_ptr<platform::Window> window = [this] {
    auto w = std::make_shared<platform::Window>();
    nav->setNavigationBarHidden(true);
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
};

TEST_F(ScanOverlayTest, BothScreensOpenTheReaderUnderTheOverlayAndItsCancelClosesIt) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "conversion" : "overlay registration");
    auto reader =
        which == 0 ? scanFrom<ZhuanZhengYeMianViewController>() : scanFrom<NewRegisterViewController>();
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->readerView()->torchMode, 0);
    EXPECT_EQ(reader->readerView()->zoom, 1.0);
    EXPECT_EQ(reader->supportedOrientationsMask, 30u);
    EXPECT_EQ(
        reader->scanner().symbologySetting(ZBarImageScanner::kSymbologyI25, ZBarImageScanner::kConfigEnable),
        0);
    EXPECT_TRUE(driver.find(ScanOverlay::kHint));
    ASSERT_TRUE(driver.find("取消"));
    std::shared_ptr<platform::Button> cancel;
    for (const auto& view : reader->view()->subviews())
      if (auto button = std::dynamic_pointer_cast<platform::Button>(view)) cancel = button;
    ASSERT_TRUE(cancel);
    // On the 568-point screen the button sits lower and lets the picture show through.
    EXPECT_EQ(cancel->frame(), (platform::Rect{20, 424, 280, 40}));
    EXPECT_DOUBLE_EQ(cancel->alpha(), 0.7);
    // No other button of the reader is left inside its view's direct subviews.
    for (const auto& child : reader->view()->subviews())
      for (const auto& view : child->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<platform::Button>(view));
    ASSERT_TRUE(driver.tap(*cancel));
    advance(1);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_FALSE(nav->topViewController()->presentedViewController());
    nav->popViewControllerAnimated(false);
    runPending();
  }
}

}  // namespace
}  // namespace zorbe
