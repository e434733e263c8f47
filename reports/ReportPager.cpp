/*
 * Lays out tables side by side in a paging scroll view and reports the page it settles on to the
 * tab strip. buildPages must run before reloadPages has tables to work on, and may run again,
 * since it discards the old pages.
 */
#include "reports/ReportPager.h"

#include <cmath>

#include "platform/ui/Application.h"
#include "reports/ReportTabStrip.h"

namespace zorbe {

void ReportPager::buildPages(std::size_t count, double pageHeight) {
  for (const auto& sub : std::vector(subviews())) sub->removeFromSuperview();
  tableViewArray.clear();
  const double W = platform::Screen::mainScreen().bounds().width();
  // The pager must be owned by a shared_ptr before this call.
  auto self = std::dynamic_pointer_cast<ReportPager>(shared_from_this());
  for (std::size_t i = 0; i < count; ++i) {
    auto table = std::make_shared<platform::TableView>(
        platform::Rect{static_cast<double>(i) * W, 0, W, pageHeight}, platform::TableViewStyle::Plain);
    table->tag = 1000 + static_cast<long>(i);
    table->setBackgroundColor(platform::Color::white());
    table->separatorNone = true;
    table->dataSource = self;
    table->setDelegate(self);
    addSubview(table);
    tableViewArray.push_back(table);
  }
  setContentSize({static_cast<double>(count) * W, pageHeight});
  pagingEnabled = true;
  bounces = false;
  showsHorizontalScrollIndicator = showsVerticalScrollIndicator = false;
  delegate = self;
}

void ReportPager::reloadPages() {
  for (auto& table : tableViewArray) table->reloadData();
}

void ReportPager::scrollViewDidEndDecelerating(platform::ScrollView& scroll) {
  // The pages have the pager as their delegate too, so their vertical scrolling also arrives here.
  if (&scroll != this) return;
  const double W = platform::Screen::mainScreen().bounds().width();
  // An offset of 750 at width 375 gives page 2; the width test avoids dividing by zero.
  if (auto strip = topSVMain.lock(); strip && W > 0)
    strip->pagerDidEndSwipe(static_cast<long>(std::trunc(contentOffset().x / W)));
}

}  // namespace zorbe
