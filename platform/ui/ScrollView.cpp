/*
 * Keeps the scroll position in the origin of the view's bounds and moves it for callers, drags and
 * pinches. A drag works out a target within the content's limits and then goes through
 * setContentOffset, which stores the origin before it runs the subclass hook and the delegate.
 * Limits are applied in dragFromUser alone; setContentOffset takes the offset as given.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ui/RefreshHeader.h"

namespace zorbe::platform {

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

// Content 1000 high with a bottom inset of 20 in a view 600 high gives 420. Content shorter than
// the view gives minus the leading inset, so the maximum is never below the minimum and the clamp
// in dragFromUser has valid bounds.
Point ScrollView::maximumOffset() const {
  return {std::max(-contentInset.left, contentSize_.width + contentInset.right - bounds().width()),
          std::max(-contentInset.top, contentSize_.height + contentInset.bottom - bounds().height())};
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  Rect b = bounds();
  bool moved = b.origin != offset;
  b.origin = offset;
  setBounds(b);
  if (moved) {
    didChangeOffset();
    if (auto d = delegate.lock()) d->scrollViewDidScroll(*this);
  }
  if (animated) {
    // The task holds the view weakly, so a pending callback does not keep it alive. It is posted
    // even when the offset did not change.
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().postDelayed(std::chrono::milliseconds(300), [weak] {
      auto self = std::static_pointer_cast<ScrollView>(weak.lock());
      if (!self) return;
      if (auto d = self->delegate.lock()) d->scrollViewDidEndScrollingAnimation(*self);
    });
  }
}

void ScrollView::dragFromUser(Point delta) {
  if (!scrollEnabled) return;
  // Delegate callbacks may release the last other owner of this view, so it is held until the drag
  // ends.
  auto keep = shared_from_this();
  auto d = delegate.lock();
  if (d) d->scrollViewWillBeginDragging(*this);
  Point max = maximumOffset();
  Point target{std::clamp(contentOffset().x + delta.x, -contentInset.left, max.x),
               std::clamp(contentOffset().y + delta.y, -contentInset.top, max.y)};
  if (pagingEnabled) {
    // Ends on the next page in the direction of the drag.
    double w = bounds().width(), h = bounds().height();
    if (w > 0 && delta.x != 0) {
      // The nearest page is moved by one, whatever the length of the drag: width 320, offset 330
      // and a positive delta give page 1 + 1, so 640.
      double page = std::floor(contentOffset().x / w + 0.5) + (delta.x > 0 ? 1 : -1);
      target.x = std::clamp(page * w, 0.0, std::max(0.0, max.x));
    }
    if (h > 0 && delta.y != 0) {
      double page = std::floor(contentOffset().y / h + 0.5) + (delta.y > 0 ? 1 : -1);
      target.y = std::clamp(page * h, 0.0, std::max(0.0, max.y));
    }
  }
  // Taken before the offset changes below. At offset 30 with no inset, a delta of -50 leaves a
  // pull of 20.
  const double pull = -(contentOffset().y + delta.y) - contentInset.top;
  setContentOffset(target);
  if (auto header = refreshHeader.lock();
      header && pull > 0 && bounces && (alwaysBounceVertical || contentSize_.height > bounds().height()))
    header->pulledBy(pull);
  if (d) {
    d->scrollViewDidEndDragging(*this, true);
    d->scrollViewWillBeginDecelerating(*this);
    d->scrollViewDidEndDecelerating(*this);
  }
}

int ScrollView::currentPage() const {
  double w = bounds().width();
  return w > 0 ? static_cast<int>(std::floor(contentOffset().x / w + 0.5)) : 0;
}

void ScrollView::describeProperties(nlohmann::ordered_json& out) const {
  out["contentSize"] = {contentSize_.width, contentSize_.height};
  if (contentOffset() != Point{}) out["contentOffset"] = {contentOffset().x, contentOffset().y};
  if (pagingEnabled) out["paging"] = true;
}

void ScrollView::setZoomScale(double scale) {
  // The scale is stored even when no delegate offers a view to zoom. The inner max keeps the
  // clamp's bounds in order if the maximum is set below the minimum.
  zoomScale = std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
  auto listener = delegate.lock();
  auto zoomed = listener ? listener->viewForZoomingInScrollView(*this) : nullptr;
  if (!zoomed) return;
  zoomed->setTransform(AffineTransform::scale(zoomScale, zoomScale));
  setContentSize({zoomed->bounds().width() * zoomScale, zoomed->bounds().height() * zoomScale});
}

}  // namespace zorbe::platform
