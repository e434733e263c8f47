#include "answering/ImageBrowser.h"

#include "app/CustomURLCache.h"
#include "app/MainWindow.h"
#include "platform/image/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace zorbe {

std::shared_ptr<ImageBrowser> ImageBrowser::initWithFrame(platform::Rect frame) {
  auto browser = std::shared_ptr<ImageBrowser>(new ImageBrowser(frame));
  const platform::Rect inside{0, 0, frame.size.width, frame.size.height};
  browser->aScrollView = std::make_shared<platform::ScrollView>(inside);
  browser->imageView = std::make_shared<platform::ImageView>(inside);
  browser->aScrollView->setUserInteractionEnabled(true);
  browser->imageView->setUserInteractionEnabled(true);
  std::weak_ptr<ImageBrowser> weak = browser;
  browser->imageView->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>([weak](auto&) {
    if (auto me = weak.lock()) me->dismiss();
  }));
  browser->aScrollView->addSubview(browser->imageView);
  browser->addSubview(browser->aScrollView);
  return browser;
}

void ImageBrowser::setUp() {
  aScrollView->minimumZoomScale = 1;
  aScrollView->maximumZoomScale = 10;
  aScrollView->delegate = std::static_pointer_cast<ImageBrowser>(shared_from_this());
  aScrollView->setBackgroundColor(platform::Color::black());
  imageView->contentMode = platform::ContentMode::ScaleAspectFit;
}

void ImageBrowser::loadImage() {
  aScrollView->zoomScale = 1;
  if (bigImageURL.empty()) return;
  imageView->setBackgroundColor(platform::Color::white());
  imageView->setImage({});
  // A picture the platform cannot decode (an animated one among them) shows nothing.
  if (auto picture = platform::Image::readFile(CustomURLCache::folderFor(bigImageURL) / "data")) {
    imageView->setImage(platform::Picture::fromImage(*picture, bigImageURL));
  }
}

void ImageBrowser::dismiss() {
  if (auto window = MainWindow::window()) window->setFrame(platform::Screen::mainScreen().bounds());
  platform::Application::shared().statusBarHidden = false;
  removeFromSuperview();
}

}  // namespace zorbe
