/*
 * Shows a code reader over a root controller and hands frames straight to its reader view, so the
 * picture it sees is known. What the reader finds comes back through its delegate, and the
 * listener keeps it as texts, a picture width and a cancel count. The tests step the transition
 * time by hand and look at the running state on both sides of it.
 */
#include <gtest/gtest.h>

#include "platform/kits/ZBarReaderViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/QrFrame.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

class ReaderListener : public ZBarReaderDelegate {
 public:
  void imagePickerControllerDidFinishPickingMediaWithInfo(ZBarReaderViewController&,
                                                          const ZBarReaderResults& results) override {
    // Texts pile up over calls and are not cleared, so a size still at 1 after another frame means
    // that frame was not reported.
    for (const auto& symbol : results.symbols) texts.push_back(symbol.data);
    frameWidth = results.image.pixelWidth();
  }
  void imagePickerControllerDidCancel(ZBarReaderViewController&) override { ++cancels; }
  std::vector<std::string> texts;
  int frameWidth = 0;
  int cancels = 0;
};

class ZBarReaderViewControllerTest : public test::UiTest {
 protected:
  // The members declared below are initialised before this body runs, so they can be used here.
  ZBarReaderViewControllerTest() {
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    reader->readerDelegate = listener;
  }
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<ZBarReaderViewController> reader = std::make_shared<ZBarReaderViewController>();
  std::shared_ptr<ReaderListener> listener = std::make_shared<ReaderListener>();
};

TEST_F(ZBarReaderViewControllerTest, CameraRunsOnlyWhileTheReaderIsShown) {
  const Image frame = makeQrFrame("userid=42");
  EXPECT_TRUE(reader->readerView()->captureFrame(frame).empty());  // not shown: camera off

  root->presentViewController(reader, true);
  // An animated presentation is still under way at this point; the camera starts when the
  // transition has ended.
  EXPECT_FALSE(reader->readerView()->isRunning());
  advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(reader->readerView()->isRunning());
  reader->readerView()->captureFrame(frame);
  EXPECT_EQ(listener->texts, (std::vector<std::string>{"userid=42"}));
  EXPECT_EQ(listener->frameWidth, frame.pixelWidth());

  root->dismissViewControllerAnimated(true);
  advance(ViewController::kTransitionDuration);
  EXPECT_FALSE(reader->readerView()->isRunning());
  reader->readerView()->captureFrame(frame);
  EXPECT_EQ(listener->texts.size(), 1u);
}

TEST_F(ZBarReaderViewControllerTest, FramesWithoutCodesAreNotReportedAndCancelIsTheControlsButton) {
  root->presentViewController(reader, false);
  // Presented without animation, so the frame can be given at once, with no time stepped first.
  reader->readerView()->captureFrame(Image(80, 60, 1, Color::white()));
  EXPECT_TRUE(listener->texts.empty());

  ASSERT_TRUE(driver.run("tap Cancel").ok);
  EXPECT_EQ(listener->cancels, 1);
}

TEST_F(ZBarReaderViewControllerTest, ControlsAndOverlayFollowTheOpenersSettings) {
  auto overlay = std::make_shared<View>(Rect(0, 0, 320, 100));
  overlay->setIdentifier("openerOverlay");
  // Both settings are made before presenting, since the view is looked at right after it.
  reader->showsZBarControls = false;
  reader->cameraOverlayView = overlay;
  root->presentViewController(reader, false);
  EXPECT_EQ(reader->view()->findById("zbarControls"), nullptr);
  EXPECT_EQ(reader->view()->findById("openerOverlay"), overlay);
}

}  // namespace
}  // namespace zorbe::platform
