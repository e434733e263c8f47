/*
 * Tests the scanner, movie and image picker screens for the orientations they allow, the page
 * views they log and the layout they leave behind. Each screen is presented from a root controller
 * in a window; animated transitions are run through with advance(), the others take effect at
 * once. Page views are counted in two process-wide UsageStatistics objects, which the fixture
 * empties before and after each test, and both must record the same events.
 */
#include <gtest/gtest.h>

#include "app/DirectionImagePickerController.h"
#include "app/DirectionMPMoviePlayerViewController.h"
#include "app/DirectionZBarReaderViewController.h"
#include "platform/kits/UsageStatistics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/QrFrame.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using namespace platform;
using Kind = UsageStatistics::PageEventKind;

// A screen that opens the scanner the way the registration screens do, and reads a code.
class ScannerOpener : public ViewController, public ZBarReaderDelegate {
 public:
  std::shared_ptr<DirectionZBarReaderViewController> openScanner() {
    auto reader = std::make_shared<DirectionZBarReaderViewController>();
    reader->readerView()->torchMode = 0;
    reader->readerView()->zoom = 1;
    // shared_from_this() needs the opener to be owned by a shared_ptr already, so tests create it
    // with make_shared. It yields a base pointer, hence the cast back before use as a delegate.
    reader->readerDelegate = std::static_pointer_cast<ScannerOpener>(shared_from_this());
    reader->supportedOrientationsMask = 30;
    reader->wantsFullScreenLayout = true;
    reader->showsZBarControls = true;
    reader->tracksSymbols = true;
    reader->cameraCaptureMode = 1;
    reader->cameraOverlayView = std::make_shared<View>(Rect(0, 0, 320, 568));
    // Switches this one symbology off; the first test reads the 0 back from the scanner.
    reader->scanner().setSymbology(ZBarImageScanner::kSymbologyI25, ZBarImageScanner::kConfigEnable, 0);
    presentViewController(reader, true);
    return reader;
  }
  void imagePickerControllerDidFinishPickingMediaWithInfo(ZBarReaderViewController& reader,
                                                          const ZBarReaderResults& results) override {
    // Takes the first symbol without a check, so it relies on being called only with at least one
    // result.
    read = results.symbols.front().data;
    reader.dismissViewControllerAnimated(true);
  }
  std::string read;
};

class CameraWrappersTest : public test::UiTest {
 protected:
  CameraWrappersTest() {
    UsageStatistics::first().reset();
    UsageStatistics::second().reset();
  }
  ~CameraWrappersTest() override {
    UsageStatistics::first().reset();
    UsageStatistics::second().reset();
  }
  void show(std::shared_ptr<ViewController> root) {
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
  }
  // One start followed by one end. The whole list is compared, so a repeated, missing or swapped
  // event fails the test.
  static std::vector<UsageStatistics::PageEvent> once(const char* page) {
    return {{Kind::Start, page}, {Kind::End, page}};
  }
  std::shared_ptr<Window> window = std::make_shared<Window>();
};

TEST_F(CameraWrappersTest, ScannerReadsAQrCodeLogsOnePageViewAndStopsTheCamera) {
  auto opener = std::make_shared<ScannerOpener>();
  show(opener);
  auto reader = opener->openScanner();
  // The scanner is presented with animation, so the transition has to finish before the camera is
  // expected to run.
  advance(ViewController::kTransitionDuration);
  ASSERT_TRUE(reader->readerView()->isRunning());
  EXPECT_EQ(
      reader->scanner().symbologySetting(ZBarImageScanner::kSymbologyI25, ZBarImageScanner::kConfigEnable),
      0);

  // Decoding the frame leads to the opener's callback, which stores the text and dismisses the
  // scanner. The advance after it completes that dismissal, which ends the page view and stops the
  // camera.
  reader->readerView()->captureFrame(makeQrFrame("http://download.zorbe.test/invite?userid=1024"));
  advance(ViewController::kTransitionDuration);

  EXPECT_EQ(opener->read, "http://download.zorbe.test/invite?userid=1024");
  EXPECT_EQ(opener->presentedViewController(), nullptr);
  EXPECT_FALSE(reader->readerView()->isRunning());
  EXPECT_EQ(UsageStatistics::first().pageEvents(), once(DirectionZBarReaderViewController::kPageName));
  EXPECT_EQ(UsageStatistics::second().pageEvents(), once(DirectionZBarReaderViewController::kPageName));
}

TEST_F(CameraWrappersTest, ScannerStaysInPortraitWhenTheDeviceTurns) {
  auto opener = std::make_shared<ScannerOpener>();
  show(opener);
  auto reader = opener->openScanner();
  advance(ViewController::kTransitionDuration);

  // The opener's mask of all four orientations is for the reader view; the screen stays upright.
  EXPECT_FALSE(Application::shared().rotateTo(InterfaceOrientation::LandscapeLeft));
  EXPECT_FALSE(Application::shared().rotateTo(InterfaceOrientation::LandscapeRight));
  // A refused rotation must leave the current orientation as it was.
  EXPECT_EQ(Application::shared().orientation, InterfaceOrientation::Portrait);
  // The per-orientation query is checked separately from rotateTo(): it accepts upside-down
  // portrait but not landscape.
  EXPECT_TRUE(reader->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown));
  EXPECT_FALSE(reader->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
}

TEST_F(CameraWrappersTest, MovieScreenIsLandscapeOnlyAndLogsItsPageViews) {
  auto root = std::make_shared<ViewController>();
  show(root);
  auto movie = std::make_shared<DirectionMPMoviePlayerViewController>("http://res.zorbe.test/upload/v/1.mp4");
  root->presentViewController(movie, false);
  // Presenting the screen is enough to start playback; the test makes no play call.
  EXPECT_EQ(movie->moviePlayer().playbackState(), MoviePlaybackState::Playing);
  EXPECT_TRUE(Application::shared().rotateTo(InterfaceOrientation::LandscapeLeft));
  EXPECT_FALSE(Application::shared().rotateTo(InterfaceOrientation::Portrait));

  root->dismissViewControllerAnimated(false);
  EXPECT_EQ(movie->moviePlayer().playbackState(), MoviePlaybackState::Stopped);
  // 24 is 8 + 16, two of the four bits in the scanner's mask of 30 (2 + 4 + 8 + 16).
  EXPECT_EQ(movie->supportedInterfaceOrientations(), 24u);
  EXPECT_EQ(UsageStatistics::first().pageEvents(), once(DirectionMPMoviePlayerViewController::kPageName));
  EXPECT_EQ(UsageStatistics::second().pageEvents(), once(DirectionMPMoviePlayerViewController::kPageName));
}

TEST_F(CameraWrappersTest, PickerMovesItsContentBelowTheStatusBarFromVersionSeven) {
  for (const auto& [version, originY] : {std::pair{"7.0", -20.0}, std::pair{"6.1", 0.0}}) {
    // Set before the picker is created, so that it finds the right version whenever it reads it.
    Device::currentDevice().systemVersion = version;
    auto root = std::make_shared<ViewController>();
    show(root);
    // The window starts 20 points down and 20 shorter (568 - 20 = 548), so the later check shows
    // that presenting the picker puts it back to the full screen.
    window->setFrame({0, 20, 320, 548});
    auto picker = std::make_shared<DirectionImagePickerController>();
    root->presentViewController(picker, false);
    // A negative bounds origin moves the content down: with -20, a subview at y = 0 appears 20
    // points below the top edge.
    EXPECT_EQ(picker->view()->bounds().origin, (Point{0, originY})) << version;
    EXPECT_EQ(window->frame(), Screen::mainScreen().bounds()) << version;
    // Dismissed so that the next version starts with nothing presented.
    root->dismissViewControllerAnimated(false);
  }
}

}  // namespace
}  // namespace zorbe
