#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TableView.h"
#include "reports/Rank.h"
#include "reports/TrendInput.h"

namespace zorbe::platform {
class Button;
}

namespace zorbe {

class TipView;

// What the ranking view tells the report tab.
class RankViewAddDelegate {
 public:
  virtual ~RankViewAddDelegate() = default;
  virtual void rankViewAddBtnClick() {}
  virtual void rankViewAllRankCellDidClick(long) {}
  virtual void rankViewProvinceRankCellDidClick(long) {}
  virtual void rankViewMyFriendCellDidClick(long) {}
};

// The question-count half of the report tab: the tip over three tabs of rankings (nationwide,
// province, friends), and the trend chart's input. The report tab fills the lists; a list shows once
// its tab is selected again. Main thread only.
class RankView : public platform::View,
                 public platform::TableViewDataSource,
                 public platform::TableViewDelegate {
 public:
  explicit RankView(platform::Rect frame);
  std::string typeName() const override { return "RankView"; }
  // Builds the table and selects the nationwide tab (after construction: it needs shared_from_this).
  void build();

  void allRankBtnClick();
  void provinceRankBtnClick();
  void friendRankBtnClick();
  void addBtnClick();
  // The tip from the rank cache of the signed-in user, reloaded from its file; `done` runs after.
  void changeTipViewUI(std::function<void()> done = {});

  std::shared_ptr<TipView> header;
  std::shared_ptr<platform::TableView> tableView;
  std::vector<Rank> rankArray, friendRankArray, provinceRankArray, dataArray;
  TrendInput trend;
  std::weak_ptr<RankViewAddDelegate> delegate;
  std::weak_ptr<platform::View> bView, bView2, bView3;
  std::weak_ptr<platform::Button> addBtn;
  long rankType = 1;

  long numberOfRowsInSection(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&,
                                                                 platform::IndexPath) override;
  void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath) override;

 private:
  void selectTab(long type);
};

}  // namespace zorbe
