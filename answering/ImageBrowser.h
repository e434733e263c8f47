#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace zorbe {

// The full-screen picture viewer (thin for now: the answering work builds its zoom and fade). It
// shows the picture of an address behind a placeholder; a tap on it closes the viewer.
class ImageBrowser : public platform::View {
 public:
  explicit ImageBrowser(platform::Rect frame);
  std::string typeName() const override { return "ImageBrowser"; }

  void setUp();
  void setBigImageURL(std::optional<std::string> url) { bigImageURL = std::move(url); }
  // Loads the address through the picture download cache, placeholder "user@2x.png".
  void loadImageURLwithPersonnal();
  void close();

  std::optional<std::string> bigImageURL;
  std::shared_ptr<platform::ImageView> imageView;

 private:
  std::shared_ptr<platform::Button> closer_;
};

}  // namespace zorbe
