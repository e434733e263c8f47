/*
 * Lays a picture over a black background with a button of the same size on top.
 * loadImageURLwithPersonnal builds these parts on first use and then fills in the picture.
 */
#include "answering/ImageBrowser.h"

#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using namespace platform;

ImageBrowser::ImageBrowser(Rect frame) : View(frame) {}

void ImageBrowser::setUp() {
  // Makes a second call harmless: the picture and the button are added once.
  if (imageView) return;
  setBackgroundColor(Color::black());
  imageView = std::make_shared<ImageView>(bounds());
  imageView->setIdentifier("browserImage");
  addSubview(imageView);
  // Added after the picture, so it lies above it and receives the tap anywhere on the viewer.
  closer_ = std::make_shared<Button>(bounds());
  closer_->setIdentifier("closeBrowser");
  std::weak_ptr<ImageBrowser> weak = std::static_pointer_cast<ImageBrowser>(shared_from_this());
  closer_->addTarget(
      [weak](Control&) {
        if (auto me = weak.lock()) me->close();
      },
      ControlEventTouchUpInside);
  addSubview(closer_);
}

void ImageBrowser::loadImageURLwithPersonnal() {
  if (!imageView) setUp();
  const Picture placeholder = Picture::named("user@2x.png");
  // Without an address the placeholder itself stays as the picture.
  if (bigImageURL) {
    ImageDownloadCache::shared().setImage(imageView, *bigImageURL, placeholder);
  } else {
    imageView->setImage(placeholder);
  }
}

void ImageBrowser::close() { removeFromSuperview(); }

}  // namespace zorbe
