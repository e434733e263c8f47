/*
 * Shows a still picture, a highlighted one or the current frame of an animation. Frames advance
 * through a chain of one-shot timers on the main run loop, each of which schedules the next, until
 * the repeat count is reached or the animation is stopped. `timer_` holds the pending link of that
 * chain, and 0 means there is none.
 */
#include "platform/ui/ImageView.h"

#include <nlohmann/json.hpp>

namespace zorbe::platform {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

// The size is read in the delegated constructor call, before the body moves the picture away.
ImageView::ImageView(Picture picture) : ImageView(Rect{0, 0, picture.size().width, picture.size().height}) {
  image_ = std::move(picture);
}

ImageView::~ImageView() {
  if (timer_) RunLoop::main().cancelTimer(timer_);
}

const Picture& ImageView::currentPicture() const {
  if (animating_ && !animationImages.empty()) return animationImages[frame_ % animationImages.size()];
  if (highlighted && !highlightedImage.isNull()) return highlightedImage;
  return image_;
}

void ImageView::startAnimating() {
  if (animating_ || animationImages.empty()) return;
  animating_ = true;
  frame_ = 0;
  cycles_ = 0;
  scheduleFrame();
}

void ImageView::stopAnimating() {
  animating_ = false;
  if (timer_) RunLoop::main().cancelTimer(timer_);
  timer_ = 0;
}

void ImageView::scheduleFrame() {
  // The duration covers a whole cycle: 3 pictures in 1.5 s give 0.5 s a frame.
  double perFrame = animationDuration > 0 ? animationDuration / animationImages.size() : 1.0 / 30;
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = RunLoop::main().postDelayed(durationFromSeconds(perFrame), [weak] {
    auto self = std::static_pointer_cast<ImageView>(weak.lock());
    if (!self || !self->animating_) return;
    self->timer_ = 0;
    // `frame_` counts on across cycles, so a multiple of the picture count marks a cycle's end:
    // with 3 pictures and a repeat count of 2, the animation stops when it reaches 6.
    if (++self->frame_ % self->animationImages.size() == 0 && self->animationRepeatCount > 0 &&
        ++self->cycles_ >= self->animationRepeatCount) {
      self->stopAnimating();
      return;
    }
    self->scheduleFrame();
  });
}

void ImageView::describeProperties(nlohmann::ordered_json& out) const {
  out["image"] = currentPicture().name();
  if (animating_) out["animating"] = animationImages.size();
}

}  // namespace zorbe::platform
