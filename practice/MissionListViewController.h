#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ViewController.h"
#include "practice/MissionRecord.h"
#include "practice/SelectMissonAction.h"

namespace zorbe {

class BookView;
class MissionCollectionView;
class NavHeaderView;
class noDataView;

// The mission list ("任务中心"), pushed by the mission centre's "更多": four tabs (own practice,
// homework, the weekly recommended practice, notices) over the last SystemConfig::loadDateTime days,
// finished papers and read notices included, in the database's order. Main thread.
class MissionListViewController : public platform::ViewController,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegate {
 public:
  // The tabs by position: tag and picture number.
  struct Tab {
    long tag;
    int imageNumber;
  };
  static constexpr Tab kTabs[] = {{1001, 4}, {1002, 1}, {1003, 2}, {1004, 3}};

  MissionListViewController();
  ~MissionListViewController() override;
  std::string typeName() const override { return "MissionListViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The records of a tab (blocking: database reads); any other tag has none.
  static MissionRecords recordsOfTab(long tag, const std::string& userID, platform::time::Date now,
                                     long long loadDays);
  // Fills the grid with the button's tab in the background; the latest fill started wins.
  void refreshDataSource(const platform::Button& button);
  void resetDataSourceBtn(platform::Button& button);
  void HeaderRefreshCenter();
  void EndRefreshing();
  void backFromMissionList();
  void toSetting();
  void showorHidenoDataImageviewWithDataSource();

  long numberOfItemsInSection(platform::CollectionView&, long) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& grid,
                                                                       platform::IndexPath path) override;
  void didSelectItemAtIndexPath(platform::CollectionView& grid, platform::IndexPath path) override;

  std::function<void()> startSynchronisation;
  MissionScreens screens;

  std::vector<std::shared_ptr<platform::Button>> buttons;
  int lastSelectedBtnIndex = 0;
  MissionRecords dataSource;
  std::shared_ptr<NavHeaderView> navHeaderView;
  std::shared_ptr<MissionCollectionView> missionCollectionView;
  std::shared_ptr<platform::RefreshHeader> refreshHeader;
  std::shared_ptr<noDataView> noDataImageView;
  std::shared_ptr<BookView> bookView;
  std::shared_ptr<SelectMissonAction> selectMissonAction;

 private:
  unsigned long fillGeneration_ = 0;
};

}  // namespace zorbe
