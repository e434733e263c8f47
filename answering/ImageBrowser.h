#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

namespace zorbe {

// One picture full screen, zoomable, closed by a tap on it. It is a plain view that its opener lays
// over the application's windows; one opener keeps one browser for every picture it shows.
class ImageBrowser : public platform::View, public platform::ScrollViewDelegate {
 public:
  static std::shared_ptr<ImageBrowser> initWithFrame(platform::Rect frame);
  std::string typeName() const override { return "ImageBrowser"; }

  // Zoom from 1 to 10, black behind the picture, the picture fitted without distortion.
  void setUp();
  // Shows the picture of `bigImageURL` from the picture cache (white and empty when it lacks one).
  void loadImage();
  // Gives the main window the screen's bounds, shows the status bar and leaves the windows.
  void dismiss();

  std::shared_ptr<platform::View> viewForZoomingInScrollView(platform::ScrollView&) override {
    return imageView;
  }

  std::shared_ptr<platform::ImageView> imageView;
  std::shared_ptr<platform::ScrollView> aScrollView;
  std::string bigImageURL;

 private:
  using platform::View::View;
};

}  // namespace zorbe
