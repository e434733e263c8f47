#include <gif_lib.h>
#include <gtest/gtest.h>

#include "answering/ImageBrowser.h"
#include "app/AppSettings.h"
#include "app/CustomURLCache.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/Util.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {
namespace {

using platform::Color;
using platform::Image;

// A GIF of `frames` frames of 3 x 2, each one colour of the palette (red, blue, green, ...).
std::string gifOf(int frames) {
  std::string bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(
      &bytes,
      [](GifFileType* file, const GifByteType* data, int length) {
        // The callback must be a plain function pointer, so the lambda captures nothing and
        // reaches the output string through UserData. Returning the full length tells the encoder
        // that the write succeeded.
        static_cast<std::string*>(file->UserData)
            ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        return length;
      },
      &error);
  // A GIF colour table has a power of two entries, hence a fourth colour that no frame uses.
  GifColorType colors[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  // The screen descriptor with the global palette has to precede the frames, which pass no palette
  // of their own and so index into this one.
  EGifPutScreenDesc(gif, 3, 2, 2, 0, map);
  for (int f = 0; f < frames; ++f) {
    EGifPutImageDesc(gif, 0, 0, 3, 2, false, nullptr);
    // The index cycles through 0, 1 and 2, so frame 0 is red, frame 1 blue, frame 2 green and
    // frame 3 red again. A red pixel therefore identifies the first frame of a two- or three-frame
    // GIF.
    GifPixelType row[3] = {static_cast<GifPixelType>(f % 3), static_cast<GifPixelType>(f % 3),
                           static_cast<GifPixelType>(f % 3)};
    for (int y = 0; y < 2; ++y) EGifPutLine(gif, row, 3);
  }
  // Closing writes the trailer, so the bytes are complete only after this call. The encoder keeps
  // its own copy of the palette, which is why the map is freed separately.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return bytes;
}

class ImageBrowserTest : public UiTest {
 protected:
  ImageBrowserTest() {
    Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
    window->makeKeyAndVisible();
    browser->setUp();
  }
  void show(const std::string& url) {
    // The address has to be set before loadImage, which takes no argument. Repeated calls reuse
    // the one browser, so a test can see what is left over from the picture before.
    browser->bigImageURL = url;
    browser->loadImage();
    window->addSubview(browser);
  }
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<ImageBrowser> browser = ImageBrowser::initWithFrame({0, 0, 320, 588});
};

TEST_F(ImageBrowserTest, CachedPicturesShowFittedOnWhiteAndMissingOnesShowNothing) {
  ASSERT_TRUE(CustomURLCache::storeReply("http://pic.zorbe.test/upload/q/a.png",
                                         Image(8, 4, 1, Color::black()).encodePNG(), "image/png"));
  ASSERT_TRUE(CustomURLCache::storeReply("http://pic.zorbe.test/upload/q/b.gif", gifOf(2), "image/gif"));
  EXPECT_EQ(browser->aScrollView->backgroundColor(), Color::black());
  EXPECT_EQ(browser->imageView->contentMode, platform::ContentMode::ScaleAspectFit);
  show("http://pic.zorbe.test/upload/q/a.png");
  EXPECT_EQ(browser->aScrollView->zoomScale, 1);
  EXPECT_EQ(browser->imageView->backgroundColor(), Color::white());
  ASSERT_FALSE(browser->imageView->image().isNull());
  EXPECT_EQ(browser->imageView->image().bitmap()->pixelWidth(), 8);
  // A ".gif" shows its first frame, still.
  show("http://pic.zorbe.test/upload/q/b.gif");
  ASSERT_FALSE(browser->imageView->image().isNull());
  // Frame 0 is red and frame 1 blue, so red shows that the first of the two frames was taken.
  EXPECT_EQ(browser->imageView->image().bitmap()->pixel(1, 1), Color::rgb255(255, 0, 0));
  EXPECT_TRUE(browser->imageView->animationImages.empty());
  // Missing: white and empty, the picture before gone.
  show("http://pic.zorbe.test/upload/q/none.png");
  EXPECT_TRUE(browser->imageView->image().isNull());
  EXPECT_EQ(browser->imageView->backgroundColor(), Color::white());
}

TEST_F(ImageBrowserTest, PinchingZoomsWithinOneToTen) {
  show("http://pic.zorbe.test/upload/q/none.png");
  struct Step {
    double pinch, zoom;
  };
  // Pinches multiply the current zoom and the result is clamped, so the order of the steps
  // matters: 1 x 2 = 2, 2 x 4 = 8, 8 x 3 = 24 becomes 10, 10 x 0.05 = 0.5 becomes 1, and 1 x 0.5
  // stays at 1.
  for (const auto& step : {Step{2, 2}, Step{4, 8}, Step{3, 10}, Step{0.05, 1}, Step{0.5, 1}}) {
    browser->aScrollView->pinchFromUser(step.pinch);
    EXPECT_DOUBLE_EQ(browser->aScrollView->zoomScale, step.zoom) << step.pinch;
    EXPECT_DOUBLE_EQ(browser->imageView->transform().a, step.zoom);
  }
  // Leaves the zoom at 3, so that the 1 expected after the next show can only come from a reset at
  // loading.
  browser->aScrollView->pinchFromUser(3);
  show("http://pic.zorbe.test/upload/q/none.png");
  EXPECT_EQ(browser->aScrollView->zoomScale, 1);
}

TEST_F(ImageBrowserTest, ATapClosesAndBringsTheStatusBarBack) {
  platform::Application::shared().statusBarHidden = true;
  show("http://pic.zorbe.test/upload/q/none.png");
  // The cast is unchecked and relies on the tap recogniser being the first one on the image view.
  ASSERT_TRUE(std::static_pointer_cast<platform::TapGestureRecognizer>(
                  browser->imageView->gestureRecognizers().front())
                  ->tap());
  EXPECT_FALSE(browser->superview());
  EXPECT_FALSE(platform::Application::shared().statusBarHidden);
  // The same browser shows the next picture.
  show("http://pic.zorbe.test/upload/q/none.png");
  EXPECT_EQ(browser->superview(), window.get());
}

// The download form: the placeholder fades in over half a second; the picture replaces it when it
// comes, and a failed download keeps the placeholder.
TEST_F(ImageBrowserTest, ADownloadShowsThePlaceholderUntilThePictureComes) {
  StandinFixture standin;
  auto config = std::make_shared<SystemConfig>();
  config->setAccessToken("token-of-the-pupil");
  Single::sharedSingle().setSystemConfig(config);
  const std::string jpeg = Image(6, 6, 1, Color::rgb255(0, 0, 255)).encodeJPEG(90);
  auto upload = Util::PhotoUploadRequest("token-of-the-pupil", "me.jpg", jpeg);
  upload->startSynchronous();
  ASSERT_TRUE(Util::PhotoUploadAccepted(upload->responseString()));

  // Earlier animations are dropped, so the last log entry below belongs to this load.
  platform::View::clearAnimationLog();
  browser->bigImageURL = AppSettings::shared().pictureHost() + "/upload/photo/me.jpg";
  browser->loadImageURLwithPersonnal();
  EXPECT_EQ(browser->imageView->image().name(), "user@2x.png");
  ASSERT_FALSE(platform::View::animationLog().empty());
  EXPECT_EQ(platform::View::animationLog().back().duration, 0.5);
  // The view's alpha already holds the end value while the fade is still being played.
  EXPECT_EQ(browser->imageView->alpha(), 1);
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return browser->imageView->image().name() != "user@2x.png"; }));
  ASSERT_TRUE(browser->imageView->image().bitmap());
  EXPECT_EQ(browser->imageView->image().bitmap()->pixelWidth(), 6);

  browser->bigImageURL = AppSettings::shared().pictureHost() + "/upload/photo/nobody.jpg";
  browser->loadImageURLwithPersonnal();
  platform::RunLoop::main().runUntil(
      [&] { return standin.requestsTo("/upload/photo/nobody.jpg").size() == 1; });
  // The request's arrival does not mean that its failure has been handled. The predicate never
  // holds, so the loop runs for the full 200 ms and gives a wrong replacement of the placeholder
  // time to show.
  platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(browser->imageView->image().name(), "user@2x.png");
  Single::sharedSingle().setSystemConfig(nullptr);
}

TEST(GifFirstFrameTest, DecodesTheFirstFrameAndRefusesOtherData) {
  const auto still = Image::decodeGIFFirstFrame(gifOf(1));
  ASSERT_TRUE(still);
  EXPECT_EQ(still->pixelWidth(), 3);
  EXPECT_EQ(still->pixelHeight(), 2);
  const auto animated = Image::decodeGIFFirstFrame(gifOf(3));
  ASSERT_TRUE(animated);
  // The far corner of the 3 x 2 picture is checked, so both rows must have been decoded, and from
  // the red frame.
  EXPECT_EQ(animated->pixel(2, 1), Color::rgb255(255, 0, 0));
  // A bare signature, a PNG and half a GIF must each give no image: an incomplete frame is
  // refused, not returned partly filled.
  EXPECT_FALSE(Image::decodeGIFFirstFrame("GIF89a"));
  EXPECT_FALSE(Image::decodeGIFFirstFrame(Image(2, 2).encodePNG()));
  const auto gif = gifOf(1);
  EXPECT_FALSE(Image::decodeGIFFirstFrame(gif.substr(0, gif.size() / 2)));
}

}  // namespace
}  // namespace zorbe::test
