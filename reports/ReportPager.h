#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TableView.h"

namespace zorbe {

class ReportTabStrip;

// A paged horizontal view of tables, one page per button of its strip (table i tagged 1000 + i),
// the data source and delegate of its pages and of its own scrolling: a horizontal swipe of the
// pager that comes to rest selects the page's button; the pages' own scrolling changes nothing.
class ReportPager : public platform::ScrollView,
                    public platform::TableViewDataSource,
                    public platform::TableViewDelegate {
 public:
  using ScrollView::ScrollView;

  // Removes every subview and makes `count` pages of `pageHeight`.
  void buildPages(std::size_t count, double pageHeight);
  void reloadPages();
  // The page of a table (its tag − 1000), or -1.
  static long pageOf(const platform::TableView& table) { return table.tag - 1000; }

  std::weak_ptr<ReportTabStrip> topSVMain;
  std::vector<std::shared_ptr<platform::TableView>> tableViewArray;

  void scrollViewDidEndDecelerating(platform::ScrollView& scroll) override;
};

}  // namespace zorbe
