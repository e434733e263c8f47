/*
 * Runs a grid of the current user's notices and papers, followed by a tile for adding a new
 * practice. Loading, appearing and the end of a synchronisation lead to refreshDataSource, which
 * gathers records on a background queue and swaps them in on the main one. The refresh header
 * starts a synchronisation and is stopped by its end notification. A tap opens the new-practice
 * screen or hands the record to a SelectMissonAction. The banner is revealed by sliding the whole
 * panel down, and a countdown slides it back.
 */
#include "practice/MissionCenterViewController.h"

#include <algorithm>

#include "app/ApplicationFont.h"
#include "app/BookView.h"
#include "app/CustomTabBar.h"
#include "app/NavHeaderView.h"
#include "app/Single.h"
#include "app/noDataView.h"
#include "content/CurrentUser.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "practice/MessageHeaderView.h"
#include "practice/MissionCollectionView.h"
#include "practice/MissionCollectionViewCell.h"
#include "practice/MissionListViewController.h"
#include "practice/NewExamViewController.h"
#include "sync/DownLoadAndUpdateService.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

namespace {

constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";
const Color kGridColour = Color::rgb255(241, 241, 241);

void appendPapers(MissionRecords& list, const std::vector<std::shared_ptr<Paper>>& papers) {
  for (const auto& paper : papers) list.emplace_back(paper);
}

}  // namespace

MissionCenterViewController::MissionCenterViewController()
    : startSynchronisation(&DownLoadAndUpdateService::StartService) {
  title = "待完成任务";
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers are in place before the view exists, so their handlers must cope with an
  // unloaded view: reloadTableView loads it, EndRefreshing checks for it. They capture this
  // directly, which is why the destructor has to remove them.
  center.addObserver(this, "LoginReload", nullptr, [this](const auto&) { reloadTableView(); });
  center.addObserver(this, DownLoadAndUpdateService::kEndRefreshing, nullptr,
                     [this](const auto&) { EndRefreshing(); });
}

MissionCenterViewController::~MissionCenterViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // The timer repeats, so without this it would go on firing after the controller is gone, with
  // its weak pointer finding nothing.
  if (timerTemp) platform::RunLoop::main().cancelTimer(*timerTemp);
}

void MissionCenterViewController::viewDidLoad() {
  view()->setBackgroundColor(Color::white());
  addUI();
}

void MissionCenterViewController::addUI() {
  const Rect screen = platform::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  // shared_from_this needs the controller to be owned by a shared_ptr already, so this setup
  // cannot move into the constructor. The callbacks hold it weakly because the controller owns the
  // views that keep them.
  std::weak_ptr<MissionCenterViewController> weak =
      std::static_pointer_cast<MissionCenterViewController>(shared_from_this());

  navHeaderView = std::make_shared<NavHeaderView>();
  navHeaderView->titleLabel->text = "待完成任务";
  navHeaderView->rightButon->setTitle("更多");
  navHeaderView->rightButon->titleLabel()->font = applicationFont(17);
  navHeaderView->rightButon->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->toMissionListVC();
      },
      platform::ControlEventTouchUpInside);
  view()->addSubview(navHeaderView);

  // The panel starts 40 above the view, so the grid at y 89 shows at 49 and the banner at y 49
  // shows at 9. showHeaderView moves the panel down by 50, which brings the banner to 59.
  bgView = std::make_shared<platform::View>(Rect{0, -40, W, H + 40});
  bgView->setBackgroundColor(kGridColour);
  view()->addSubview(bgView);

  missionCollectionView = std::make_shared<MissionCollectionView>(Rect{0, 89, W, H - 95}, W);
  missionCollectionView->setBackgroundColor(kGridColour);
  missionCollectionView->alwaysBounceVertical = true;
  auto self = std::static_pointer_cast<MissionCenterViewController>(shared_from_this());
  missionCollectionView->dataSource = std::shared_ptr<platform::CollectionViewDataSource>(self);
  missionCollectionView->setDelegate(self);
  // Both cell classes must be registered before the grid asks for cells, since
  // cellForItemAtIndexPath dequeues them by these identifiers.
  missionCollectionView->registerClass<MissionCollectionViewCell>(
      MissionCollectionViewCell::kReuseIdentifier);
  missionCollectionView->registerClass<AddMissionCollectionViewCell>(
      AddMissionCollectionViewCell::kReuseIdentifier);
  bgView->addSubview(missionCollectionView);
  refreshHeader = platform::RefreshHeader::attach(*missionCollectionView, [weak] {
    if (auto me = weak.lock()) me->HeaderRefreshCenter();
  });

  headerView_ = std::make_shared<MessageHeaderView>(Rect{0, 49, W, 50});
  headerView_->setBackgroundColor(Color::white());
  bgView->addSubview(headerView_);

  // Kept the grid's size; the grid always shows the add tile, so it is never placed.
  nodataView = std::make_shared<noDataView>(Rect{0, 0, W, H - 95});

  // The panel was added after the navigation header and would otherwise cover it, with the banner
  // lying over it at rest. The book view is added later still, so it lies above everything, and
  // stays transparent for now.
  view()->bringSubviewToFront(*navHeaderView);
  refreshDataSource();
  bookView = std::make_shared<BookView>(Rect{0, 0, W, H});
  view()->addSubview(bookView);
  bookView->setAlpha(0);
}

void MissionCenterViewController::viewWillAppear(bool) {
  auto& single = Single::sharedSingle();
  if (single.mainTabBar) single.mainTabBar->showBar();
  // While papers are downloading the grid is left as it is; EndRefreshing reloads it when the run
  // ends.
  if (!single.downLoadPaperIsLoading()) refreshDataSource();
}

std::shared_ptr<MessageHeaderView> MissionCenterViewController::headerView() {
  // Called for its side effect: loading the view runs addUI, which creates the banner.
  view();
  return headerView_;
}

// Works from its arguments and the stored records without touching the controller, so
// refreshDataSource can run it off the main thread. An empty user gives an empty list.
MissionRecords MissionCenterViewController::tileRecords(const std::string& userID, platform::time::Date now) {
  MissionRecords list;
  if (userID.empty()) return list;
  const std::string nowText = platform::time::format(now, kTimePattern);
  // The pattern runs from year to second in fixed widths, so the texts sort in time order:
  // "2024-03-09 23:00:00" comes before "2024-03-10 01:00:00". The papers below must have been
  // created after this start.
  const std::string windowStart = platform::time::format(
      now - std::chrono::seconds(static_cast<long long>(kWindowSeconds)), kTimePattern);

  for (auto& notice : MessageNotice::GetMessageNoticeFromSQLWithUserID(userID, nowText, "0"))
    list.emplace_back(std::move(notice));

  Paper::Conditions recommended = {{"examType", "21"},
                                   {"hasQuestion", "1"},
                                   {"hasAllQues", "1"},
                                   {"userID", userID},
                                   {"createTime>", windowStart}};
  // This first query sets no condition on completion and leaves the choice to the unselected
  // filter.
  appendPapers(list, Paper::GetUnSelectRecommendPaperArrayWithArray(
                         Paper::GetPaperArrayFromSQLFrom(recommended, false)));
  // The same conditions are reused with one more, so this line must stay after the query above, or
  // that one would lose its completed papers.
  recommended.emplace_back("isComplete", "0");
  appendPapers(list, Paper::GetPaperArrayFromSQLFrom(recommended, false));

  appendPapers(list, Paper::GetPaperArrayFromSQLFrom({{"isComplete", "0"},
                                                      {"hasQuestion", "1"},
                                                      {"hasAllQues", "1"},
                                                      {"userID", userID},
                                                      {"teacherName", ""},
                                                      {"createTime>", windowStart}},
                                                     false));
  appendPapers(list, Paper::GetPaperArrayFromSQLFrom({{"examType", "0"},
                                                      {"isComplete", "0"},
                                                      {"hasQuestion", "1"},
                                                      {"hasAllQues", "1"},
                                                      {"userID", userID},
                                                      {"createTime>", windowStart}},
                                                     false));

  // Newest first; records of equal times keep the order they joined in.
  std::stable_sort(list.begin(), list.end(), [](const MissionRecord& a, const MissionRecord& b) {
    return missionRecordTime(a) > missionRecordTime(b);
  });
  // The cut comes after the sort, so the oldest records are the ones dropped. Cutting earlier
  // would favour whichever query ran first.
  if (list.size() > kMaxTiles) list.resize(kMaxTiles);
  return list;
}

// Each call takes a new number, and the result is used only if that number is still the latest. If
// refresh 5 starts while 4 is still reading, the records of 4 are dropped even when they arrive
// last.
void MissionCenterViewController::refreshDataSource() {
  const unsigned long generation = ++refreshGeneration_;
  std::weak_ptr<MissionCenterViewController> weak =
      std::static_pointer_cast<MissionCenterViewController>(shared_from_this());
  platform::dispatchGlobal(platform::QueuePriority::Default, [weak, generation] {
    // The user and the time are read when the background task runs, not when the refresh was asked
    // for.
    auto tiles = tileRecords(currentUserID(), platform::time::now());
    platform::dispatchMain([weak, generation, tiles = std::move(tiles)]() mutable {
      auto me = weak.lock();
      // A refresh started later has the last word, whichever ends first.
      if (!me || generation != me->refreshGeneration_) return;
      // The records are replaced on the main thread and the grid reloaded straight after, so its
      // item count and its cells come from the same list.
      me->dataSource = std::move(tiles);
      if (me->missionCollectionView) me->missionCollectionView->reloadData();
      if (me->nodataView) {
        auto empty = me->nodataView;
        const double alpha = me->dataSource.empty() ? 1 : 0;
        platform::View::animate(0.3, [empty, alpha] { empty->setAlpha(alpha); });
      }
    });
  });
}

void MissionCenterViewController::HeaderRefreshCenter() {
  // A run in progress ends with "EndRefreshing", which stops the header.
  if (!Single::sharedSingle().downLoadPaperIsLoading() && startSynchronisation) startSynchronisation();
}

void MissionCenterViewController::EndRefreshing() {
  // The notification can come before the view is loaded, when there is no header yet. No refresh
  // is needed then, because addUI starts one itself.
  if (refreshHeader) refreshHeader->endRefreshing();
  if (isViewLoaded()) refreshDataSource();
}

void MissionCenterViewController::reloadTableView() {
  // Loading the view first creates refreshHeader, which the next line uses without a check.
  view();
  refreshHeader->beginRefreshing();
}

void MissionCenterViewController::toMissionListVC() {
  // The bar is hidden for the pushed screen; viewWillAppear shows it again on return.
  if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
  auto list = std::make_shared<MissionListViewController>();
  list->screens = screens;
  // The list gets this controller's synchronisation function, so a replacement set here applies
  // there too.
  list->startSynchronisation = startSynchronisation;
  if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void MissionCenterViewController::showHeaderView() {
  view();
  // A repeated call makes the completion of an earlier slide stale. Without the number, two calls
  // in quick succession would each start a timer, and the count would run down twice as fast.
  const unsigned long generation = ++bannerGeneration_;
  if (timerTemp) {
    platform::RunLoop::main().cancelTimer(*timerTemp);
    timerTemp.reset();
  }
  std::weak_ptr<MissionCenterViewController> weak =
      std::static_pointer_cast<MissionCenterViewController>(shared_from_this());
  auto panel = bgView;
  // The translation is measured from the resting place, so calling this while the banner is out
  // leaves the panel at 50 instead of moving it to 100.
  platform::View::animate(
      0.5, [panel] { panel->setTransform(platform::AffineTransform::translation(0, 50)); },
      [weak, generation](bool) {
        auto me = weak.lock();
        if (!me || generation != me->bannerGeneration_) return;
        // The countdown starts when the slide has ended, so the time spent sliding does not
        // shorten the banner's stay.
        me->timerSum = kBannerTicks;
        me->timerTemp =
            platform::RunLoop::main().scheduleTimer(platform::durationFromSeconds(1.0), true, [weak] {
              if (auto me = weak.lock()) me->hidebgView();
            });
      },
      2.0, platform::AnimationCurve::EaseInOut);
}

void MissionCenterViewController::hidebgView() {
  platform::log::info("timerSum {}", timerSum);
  // Runs once a second. From a count of 3, the first two ticks leave 2 and 1 and return; the third
  // reaches 0, stops the timer and slides the panel back.
  --timerSum;
  if (timerSum > 0) return;
  if (timerTemp) {
    platform::RunLoop::main().cancelTimer(*timerTemp);
    // Clearing the handle keeps showHeaderView and the destructor from cancelling a timer that has
    // already ended.
    timerTemp.reset();
  }
  auto panel = bgView;
  platform::View::animate(
      0.5, [panel] { panel->setTransform(platform::AffineTransform::identity()); }, {}, 2.0,
      platform::AnimationCurve::EaseInOut);
}

long MissionCenterViewController::numberOfItemsInSection(platform::CollectionView&, long) {
  // The extra item is the add tile: three records give four items with the add tile at row 3, and
  // an empty list still shows it at row 0.
  return static_cast<long>(dataSource.size()) + 1;
}

std::shared_ptr<platform::CollectionViewCell> MissionCenterViewController::cellForItemAtIndexPath(
    platform::CollectionView& grid, platform::IndexPath path) {
  platform::log::debug("{}", path.row);
  // This test must come before the record is read, because the add tile's row lies one past the
  // end of dataSource.
  if (path.row == static_cast<long>(dataSource.size()))
    return grid.dequeueReusableCellWithReuseIdentifier(AddMissionCollectionViewCell::kReuseIdentifier, path);
  auto cell = std::static_pointer_cast<MissionCollectionViewCell>(
      grid.dequeueReusableCellWithReuseIdentifier(MissionCollectionViewCell::kReuseIdentifier, path));
  // A reused cell may still carry another tile's frame and record, so both are set each time.
  cell->setFrame(grid.frameForItemAtIndexPath(path));
  cell->updateUIWithModel(dataSource[path.row]);
  return cell;
}

void MissionCenterViewController::didSelectItemAtIndexPath(platform::CollectionView& grid,
                                                           platform::IndexPath path) {
  // Done before the early returns, so that a tap that leads nowhere does not leave its tile
  // selected.
  grid.deselectItemAtIndexPath(path, true);
  // One tile's work at a time: a second tap while it runs would open a second screen.
  if (selectMissonAction && selectMissonAction->isWorking()) return;
  if (path.row == static_cast<long>(dataSource.size())) {
    platform::log::info("++++++++++++++");
    if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
    if (auto nav = navigationController())
      nav->pushViewController(std::make_shared<NewExamViewController>(), true);
    return;
  }
  // A row equal to the size has already returned as the add tile, so what passes here is a valid
  // index into dataSource.
  if (path.row < 0 || path.row > static_cast<long>(dataSource.size())) return;
  // The action is kept in a member so that it outlives this call and the next tap can ask whether
  // it is still working. Its screen, book view and screens are set before it starts on the record.
  selectMissonAction = std::make_shared<SelectMissonAction>();
  selectMissonAction->viewController = shared_from_this();
  selectMissonAction->bookView = bookView;
  selectMissonAction->screens = screens;
  selectMissonAction->selectMissonWithModel(dataSource[path.row]);
}

}  // namespace zorbe
