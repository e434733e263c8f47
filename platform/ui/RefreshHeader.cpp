/*
 * Makes room above a scroll view's content by growing the top inset while refreshing and taking
 * the same amount back afterwards, with one flag keeping the two changes paired.
 */
#include "platform/ui/RefreshHeader.h"

#include <nlohmann/json.hpp>

namespace zorbe::platform {

std::shared_ptr<RefreshHeader> RefreshHeader::attach(ScrollView& scrollView, std::function<void()> action) {
  auto header = std::make_shared<RefreshHeader>(std::move(action));
  header->setFrame({0, -kHeight, scrollView.bounds().width(), kHeight});
  header->autoresizingMask = AutoresizingFlexibleWidth;
  scrollView.addSubview(header);
  scrollView.refreshHeader = header;
  return header;
}

RefreshHeader::RefreshHeader(std::function<void()> action) : action_(std::move(action)) {}

ScrollView* RefreshHeader::scrollView() const { return dynamic_cast<ScrollView*>(superview()); }

void RefreshHeader::beginRefreshing() {
  if (refreshing_) return;
  refreshing_ = true;
  if (auto scroll = scrollView()) {
    scroll->contentInset.top += kHeight;
    scroll->setContentOffset({scroll->contentOffset().x, -scroll->contentInset.top});
  }
  // The action may drop the last other reference to the header, so this one keeps it alive until
  // the call returns. It needs a header owned by a shared_ptr, as attach makes it.
  auto keep = shared_from_this();
  if (action_) action_();
}

void RefreshHeader::endRefreshing() {
  if (!refreshing_) return;
  refreshing_ = false;
  if (auto scroll = scrollView()) {
    scroll->contentInset.top -= kHeight;
    // With no other inset the offset goes from -54 to 0, while content already scrolled down to
    // 200 stays put.
    if (scroll->contentOffset().y < -scroll->contentInset.top)
      scroll->setContentOffset({scroll->contentOffset().x, -scroll->contentInset.top});
  }
}

void RefreshHeader::pulledBy(double distance) {
  if (distance >= kHeight) beginRefreshing();
}

void RefreshHeader::describeProperties(nlohmann::ordered_json& out) const {
  if (refreshing_) out["refreshing"] = true;
}

}  // namespace zorbe::platform
