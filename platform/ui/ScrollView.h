#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace zorbe::platform {

class RefreshHeader;
class ScrollView;
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
};

// A view whose bounds origin is its content offset.
class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(Rect frame);
  std::string typeName() const override { return "ScrollView"; }

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size) { contentSize_ = size; }
  Point contentOffset() const { return bounds().origin; }
  // Moves the content; tells the delegate (didScroll, and didEndScrollingAnimation after
  // 0.3 s on the clock when animated).
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset;
  bool pagingEnabled = false;
  bool scrollEnabled = true;
  bool bounces = true;
  // Whether a vertical pull past the top is taken even when the content is shorter than the view.
  bool alwaysBounceVertical = false;
  // The pull-to-refresh header on the view (RefreshHeader::attach sets it).
  std::weak_ptr<RefreshHeader> refreshHeader;
  bool showsHorizontalScrollIndicator = true, showsVerticalScrollIndicator = true;
  bool scrollsToTop = true;
  double minimumZoomScale = 1, maximumZoomScale = 1, zoomScale = 1;
  std::weak_ptr<ScrollViewDelegate> delegate;
  // Zooms to `scale`, kept within the limits: the delegate's zooming view is scaled by its
  // transform and the content size follows it.
  void setZoomScale(double scale);
  // A person's pinch by `scale` (a factor on the zoom now), within the limits.
  void pinchFromUser(double scale) { setZoomScale(zoomScale * scale); }

  // The largest offset the content allows.
  Point maximumOffset() const;
  // A person's drag by `delta` of content (positive x shows content further right): the
  // dragging and deceleration callbacks in order; with paging the offset ends on a page. A drag
  // that would go above the top of the content, where the view bounces vertically, is a pull of
  // the refresh header by that much.
  void dragFromUser(Point delta);
  // The page shown (horizontal paging).
  int currentPage() const;

 protected:
  virtual void didChangeOffset() {}
  void describeProperties(nlohmann::ordered_json& out) const override;

 private:
  Size contentSize_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace zorbe::platform
