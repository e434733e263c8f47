#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/time/Time.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ViewController.h"
#include "practice/MissionRecord.h"
#include "practice/SelectMissonAction.h"

namespace zorbe {

class BookView;
class MessageHeaderView;
class MissionCollectionView;
class NavHeaderView;
class noDataView;

// The mission centre, root of the first tab ("待完成任务"): the pupil's due work as tiles (unread
// notices, the weekly recommended practice, unfinished homework and own practice of the last 30
// days, newest first, at most 17) followed by the tile that opens new practice; a banner above the
// grid for the ranking tip; pulling the grid down synchronises. Lives for the whole run. Main thread.
class MissionCenterViewController : public platform::ViewController,
                                    public platform::CollectionViewDataSource,
                                    public platform::CollectionViewDelegate {
 public:
  static constexpr std::size_t kMaxTiles = 17;
  static constexpr double kWindowSeconds = 2592000;  // 30 days
  static constexpr int kBannerTicks = 5;

  MissionCenterViewController();
  ~MissionCenterViewController() override;
  std::string typeName() const override { return "MissionCenterViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The banner (the view is loaded first).
  std::shared_ptr<MessageHeaderView> headerView();
  // Slides the banner out, keeps it out for five ticks of one second and slides it back; a call
  // during a countdown starts it again.
  void showHeaderView();
  void hidebgView();
  // Rebuilds the tile list in the background; the latest refresh started installs its list.
  void refreshDataSource();
  void HeaderRefreshCenter();
  void EndRefreshing();
  void reloadTableView();
  void toMissionListVC();

  // The tiles of the user at `now`, newest first, at most kMaxTiles (blocking: database reads). No
  // user: none.
  static MissionRecords tileRecords(const std::string& userID, platform::time::Date now);

  // --- grid ---
  long numberOfItemsInSection(platform::CollectionView&, long) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(platform::CollectionView& grid,
                                                                       platform::IndexPath path) override;
  void didSelectItemAtIndexPath(platform::CollectionView& grid, platform::IndexPath path) override;

  // Starts a synchronisation run (DownLoadAndUpdateService::StartService unless a test sets another).
  std::function<void()> startSynchronisation;
  // Screens of other folders the tiles open.
  MissionScreens screens;

  MissionRecords dataSource;
  std::shared_ptr<NavHeaderView> navHeaderView;
  std::shared_ptr<platform::View> bgView;
  std::shared_ptr<MissionCollectionView> missionCollectionView;
  std::shared_ptr<platform::RefreshHeader> refreshHeader;
  std::shared_ptr<BookView> bookView;
  std::shared_ptr<noDataView> nodataView;
  std::shared_ptr<SelectMissonAction> selectMissonAction;
  int timerSum = 0;
  std::optional<platform::TimerId> timerTemp;

 private:
  void addUI();
  std::shared_ptr<MessageHeaderView> headerView_;
  unsigned long refreshGeneration_ = 0;
  unsigned long bannerGeneration_ = 0;
};

}  // namespace zorbe
