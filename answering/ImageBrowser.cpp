#include "answering/ImageBrowser.h"

#include "app/CustomURLCache.h"
#include "app/MainWindow.h"
#include "platform/image/Image.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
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

ImageBrowser::~ImageBrowser() { cancelDownload(); }

void ImageBrowser::setUp() {
  aScrollView->minimumZoomScale = 1;
  aScrollView->maximumZoomScale = 10;
  aScrollView->delegate = std::static_pointer_cast<ImageBrowser>(shared_from_this());
  aScrollView->setBackgroundColor(platform::Color::black());
  imageView->contentMode = platform::ContentMode::ScaleAspectFit;
}

void ImageBrowser::loadImage() {
  cancelDownload();
  aScrollView->setZoomScale(1);
  if (bigImageURL.empty()) return;
  imageView->setAlpha(1);
  imageView->setBackgroundColor(platform::Color::white());
  imageView->setImage({});
  const auto data = platform::readFile(CustomURLCache::folderFor(bigImageURL) / "data");
  if (!data) return;
  // A picture that does not decode shows nothing.
  const auto picture = platform::text::hasSuffix(bigImageURL, ".gif")
                           ? platform::Image::decodeGIFFirstFrame(*data)
                           : platform::Image::decode(*data);
  if (picture) imageView->setImage(platform::Picture::fromImage(*picture, bigImageURL));
}

void ImageBrowser::loadImageURLwithPersonnal() {
  cancelDownload();
  aScrollView->setZoomScale(1);
  if (bigImageURL.empty()) return;
  imageView->setAlpha(0);
  imageView->setImage(platform::Picture::named(kDownloadPlaceholder));
  auto view = imageView;
  platform::View::animate(kFadeInSeconds, [view] { view->setAlpha(1); });
  download_ = platform::HttpRequest::requestWithURL(bigImageURL);
  download_->setDelegate(std::weak_ptr<platform::HttpRequestDelegate>(
      std::static_pointer_cast<ImageBrowser>(shared_from_this())));
  download_->startAsynchronous();
}

void ImageBrowser::requestFinished(const std::shared_ptr<platform::HttpRequest>& request) {
  if (request != download_) return;
  download_.reset();
  const int status = request->responseStatusCode();
  if (status < 200 || status >= 300) return;
  const auto& body = request->responseData();
  auto picture = platform::Image::decode(body);
  if (!picture) picture = platform::Image::decodeGIFFirstFrame(body);
  if (picture) imageView->setImage(platform::Picture::fromImage(*picture, request->url()));
}

void ImageBrowser::requestFailed(const std::shared_ptr<platform::HttpRequest>& request) {
  if (request == download_) download_.reset();
}

void ImageBrowser::cancelDownload() {
  if (download_) download_->clearDelegatesAndCancel();
  download_.reset();
}

void ImageBrowser::dismiss() {
  if (auto window = MainWindow::window()) window->setFrame(platform::Screen::mainScreen().bounds());
  platform::Application::shared().statusBarHidden = false;
  removeFromSuperview();
}

}  // namespace zorbe
