#pragma once

#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

namespace zorbe {

// One picture full screen, zoomable, closed by a tap on it. It is a plain view that its opener lays
// over the application's windows; one opener keeps one browser for every picture it shows. It
// tells its opener nothing.
class ImageBrowser : public platform::View,
                     public platform::ScrollViewDelegate,
                     public platform::HttpRequestDelegate {
 public:
  static constexpr const char* kDownloadPlaceholder = "user@2x.png";
  static constexpr double kFadeInSeconds = 0.5;

  static std::shared_ptr<ImageBrowser> initWithFrame(platform::Rect frame);
  ~ImageBrowser() override;
  std::string typeName() const override { return "ImageBrowser"; }

  // Zoom from 1 to 10, black behind the picture, the picture fitted without distortion.
  void setUp();
  // Accepted for the openers that pass one; the browser reports nothing.
  void setTheDelegate(std::weak_ptr<void>) {}
  // Shows the picture of `bigImageURL` from the picture cache (white and empty when it lacks one;
  // the first frame, still, of a ".gif").
  void loadImage();
  // Shows the picture of `bigImageURL` downloaded: the placeholder fades in at once and stays
  // until the picture arrives (for good when the download fails).
  void loadImageURLwithPersonnal();
  // Gives the main window the screen's bounds, shows the status bar and leaves the windows.
  void dismiss();

  std::shared_ptr<platform::View> viewForZoomingInScrollView(platform::ScrollView&) override {
    return imageView;
  }
  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

  std::shared_ptr<platform::ImageView> imageView;
  std::shared_ptr<platform::ScrollView> aScrollView;
  std::string bigImageURL;

 private:
  using platform::View::View;
  void cancelDownload();
  std::shared_ptr<platform::HttpRequest> download_;
};

}  // namespace zorbe
