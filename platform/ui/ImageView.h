#pragma once

#include <vector>

#include "platform/ui/Picture.h"
#include "platform/ui/View.h"

namespace zorbe::platform {

// A picture on screen, or a cycle of pictures (animation frames). Takes no touches by default.
class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(Rect frame);
  explicit ImageView(Picture picture);  // sized to the picture
  ~ImageView() override;
  std::string typeName() const override { return "ImageView"; }

  const Picture& image() const { return image_; }
  void setImage(Picture picture) { image_ = std::move(picture); }
  Picture highlightedImage;
  bool highlighted = false;

  std::vector<Picture> animationImages;
  double animationDuration = 0;  // seconds a cycle; 0: 1/30 s a frame
  int animationRepeatCount = 0;  // 0: without end
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The frame shown now (the still picture when not animating).
  const Picture& currentPicture() const;

  Size sizeThatFits(Size) const override { return image_.size(); }
  std::string pictureName() const override { return currentPicture().name(); }

 protected:
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  void scheduleFrame();
  Picture image_;
  bool animating_ = false;
  std::size_t frame_ = 0;
  int cycles_ = 0;
  TimerId timer_ = 0;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

}  // namespace zorbe::platform
