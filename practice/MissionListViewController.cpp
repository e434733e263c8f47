/*
 * Shows the records of one of four tabs in a grid and keeps them current. A tab tap, the view's
 * appearance, a pull on the grid and the end of a synchronisation all lead to refreshDataSource,
 * which reads the database on a background queue through recordsOfTab and installs the result on
 * the main queue. The grid callbacks answer from dataSource alone, so it changes only there,
 * directly before the grid reloads. A tapped tile is handed to a SelectMissonAction, one at a
 * time.
 */
#include "practice/MissionListViewController.h"

#include <fmt/format.h>

#include "app/BookView.h"
#include "app/CustomTabBar.h"
#include "app/NavHeaderView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/noDataView.h"
#include "content/CurrentUser.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "practice/MissionCollectionView.h"
#include "practice/MissionCollectionViewCell.h"
#include "sync/DownLoadAndUpdateService.h"

namespace zorbe {

using platform::Color;
using platform::Picture;
using platform::Rect;

namespace {

constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";

// Adds the papers behind what the list already holds, in their given order; the list shares
// ownership of them.
void appendPapers(MissionRecords& list, const std::vector<std::shared_ptr<Paper>>& papers) {
  for (const auto& paper : papers) list.emplace_back(paper);
}

}  // namespace

MissionListViewController::MissionListViewController()
    : startSynchronisation(&DownLoadAndUpdateService::StartService) {}

MissionListViewController::~MissionListViewController() {
  // The observer was registered under this object's address, so the entry must go before the
  // address becomes invalid.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MissionListViewController::viewDidLoad() {
  const Rect screen = platform::Screen::mainScreen().bounds();
  const double W = screen.width(), H = screen.height();
  // shared_from_this needs a shared_ptr that already owns the controller, so the view must not be
  // loaded from the constructor.
  auto self = std::static_pointer_cast<MissionListViewController>(shared_from_this());
  // The callbacks below hold this weak pointer: the controller owns the buttons that store them,
  // and a strong one would form a cycle that keeps it alive.
  std::weak_ptr<MissionListViewController> weak = self;

  platform::NotificationCenter::defaultCenter().addObserver(this, DownLoadAndUpdateService::kEndRefreshing,
                                                            nullptr, [weak](const auto&) {
                                                              if (auto me = weak.lock()) me->EndRefreshing();
                                                            });
  view()->setBackgroundColor(Color::rgb255(241, 241, 241));

  navHeaderView = std::make_shared<NavHeaderView>();
  navHeaderView->titleLabel->text = "任务中心";
  navHeaderView->leftButton->setImage(Picture::named("back_n.png"));
  navHeaderView->leftButton->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->backFromMissionList();
      },
      platform::ControlEventTouchUpInside);
  navHeaderView->rightButon->setImage(Picture::named("nav_banzi.png"));
  navHeaderView->rightButon->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->toSetting();
      },
      platform::ControlEventTouchUpInside);
  view()->addSubview(navHeaderView);

  auto tabBar = std::make_shared<platform::ImageView>(Rect{0, H - 49, W, 49});
  tabBar->setImage(Picture::named("tab.png"));
  tabBar->setUserInteractionEnabled(true);
  view()->insertSubview(tabBar, 1);
  // Each button takes a quarter of the width, for example 93.75 points on a screen 375 wide.
  const double q = static_cast<float>(W * 0.25);
  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    auto button = std::make_shared<platform::Button>(Rect{static_cast<double>(i) * q, 0, q, 49});
    button->setImage(Picture::named(fmt::format("missiontab_{}.png", kTabs[i].imageNumber)));
    button->setImage(Picture::named(fmt::format("missiontab_{}_s.png", kTabs[i].imageNumber)),
                     platform::ControlStateSelected);
    // The tag ties a button to its records: refreshDataSource looks it up in kTabs and
    // recordsOfTab selects the query by it.
    button->tag = kTabs[i].tag;
    button->addTarget(
        [weak](platform::Control& control) {
          if (auto me = weak.lock()) me->resetDataSourceBtn(static_cast<platform::Button&>(control));
        },
        platform::ControlEventTouchUpInside);
    // The first tab starts selected, in step with lastSelectedBtnIndex being 0 at the end of this
    // method.
    button->setSelected(i == 0);
    tabBar->addSubview(button);
    // Buttons are stored in kTabs order, so lastSelectedBtnIndex is valid for both.
    buttons.push_back(button);
  }

  missionCollectionView = std::make_shared<MissionCollectionView>(Rect{0, 49, W, H - 93}, W);
  // The class has to be registered before the grid asks for its first cell, since
  // cellForItemAtIndexPath dequeues by this identifier.
  missionCollectionView->registerClass<MissionCollectionViewCell>(
      MissionCollectionViewCell::kReuseIdentifier);
  missionCollectionView->dataSource = std::shared_ptr<platform::CollectionViewDataSource>(self);
  missionCollectionView->setDelegate(self);
  missionCollectionView->setBackgroundColor(Color::rgb255(241, 241, 241));
  // Lets the grid be pulled down for a refresh even when its tiles do not fill the screen.
  missionCollectionView->alwaysBounceVertical = true;
  view()->addSubview(missionCollectionView);
  // The grid ends at H - 44 but the bar starts at H - 49, so they overlap by 5 points and the bar
  // has to lie in front.
  view()->bringSubviewToFront(*tabBar);
  refreshHeader = platform::RefreshHeader::attach(*missionCollectionView, [weak] {
    if (auto me = weak.lock()) me->HeaderRefreshCenter();
  });

  noDataImageView = std::make_shared<noDataView>(
      Rect{0, 0, missionCollectionView->bounds().width(), missionCollectionView->bounds().height()});
  missionCollectionView->addSubview(noDataImageView);
  bookView = std::make_shared<BookView>(Rect{0, 0, W, H});
  view()->addSubview(bookView);
  // The book view covers the whole screen and stays transparent here; didSelectItemAtIndexPath
  // passes it to the action.
  bookView->setAlpha(0);

  // Done last, because the book view was added after the header and would otherwise lie above it.
  view()->bringSubviewToFront(*navHeaderView);
  lastSelectedBtnIndex = 0;
}

// Reads the tab again on each appearance, so changes made on a screen opened from here show on
// return.
void MissionListViewController::viewWillAppear(bool) {
  if (lastSelectedBtnIndex >= 0 && lastSelectedBtnIndex < static_cast<int>(buttons.size()))
    refreshDataSource(*buttons[lastSelectedBtnIndex]);
}

// Uses no controller state: user, time and window come in as arguments, which lets
// refreshDataSource call it on a background queue.
MissionRecords MissionListViewController::recordsOfTab(long tag, const std::string& userID,
                                                       platform::time::Date now, long long loadDays) {
  MissionRecords list;
  if (userID.empty()) return list;
  // With 7 days and a `now` of 2015-05-22 10:00:00 the window starts at 2015-05-15 10:00:00. With
  // 0 days it starts at `now` itself.
  const std::string windowStart =
      platform::time::format(now - std::chrono::seconds(loadDays * 86400), kTimePattern);
  switch (tag) {
    case 1001:
      appendPapers(list, Paper::GetPaperArrayFromSQLFrom({{"examType", "0"},
                                                          {"hasQuestion", "1"},
                                                          {"hasAllQues", "1"},
                                                          {"userID", userID},
                                                          {"createTime>", windowStart}},
                                                         false));
      break;
    case 1002:
      appendPapers(list, Paper::GetPaperArrayFromSQLFrom({{"hasQuestion", "1"},
                                                          {"hasAllQues", "1"},
                                                          {"userID", userID},
                                                          {"teacherName", ""},
                                                          {"createTime>", windowStart}},
                                                         false));
      break;
    case 1003: {
      auto papers = Paper::GetPaperArrayFromSQLFrom({{"examType", "21"},
                                                     {"hasQuestion", "1"},
                                                     {"hasAllQues", "1"},
                                                     {"createTime>", windowStart},
                                                     {"userID", userID}},
                                                    false);
      // The weekly placeholders are worked out from the stored papers, so the query comes first,
      // yet they are put in front of those papers in the list.
      appendPapers(list, Paper::GetUnSelectRecommendPaperArrayWithArray(papers));
      appendPapers(list, papers);
      break;
    }
    // This query receives `now` rather than the window's start, so loadDays plays no part in this
    // tab.
    case 1004:
      for (auto& notice : MessageNotice::GetMessageNoticeFromSQLWithUserID(
               userID, platform::time::format(now, kTimePattern), "all"))
        list.emplace_back(std::move(notice));
      break;
    default:
      break;
  }
  return list;
}

void MissionListViewController::refreshDataSource(const platform::Button& button) {
  int position = -1;
  for (std::size_t i = 0; i < std::size(kTabs); ++i)
    if (kTabs[i].tag == button.tag) position = static_cast<int>(i);
  // An unknown tag returns before the generation is raised, so a fill already running can still
  // install its list.
  if (position < 0) return;
  const long tag = button.tag;
  // If tab 1001 starts fill 4 and tab 1002 starts fill 5 before it finishes, the result of fill 4
  // is dropped whenever it arrives.
  const unsigned long generation = ++fillGeneration_;
  auto config = Single::sharedSingle().systemConfig();
  // Read here, before the work leaves the main thread. Without a configuration the window is 0
  // days.
  const long long days = config ? config->loadDateTime() : 0;
  std::weak_ptr<MissionListViewController> weak =
      std::static_pointer_cast<MissionListViewController>(shared_from_this());
  // The task takes plain values and a weak pointer, not the button, whose reference need not
  // outlive this call. The user is looked up when the task runs.
  platform::dispatchGlobal(platform::QueuePriority::Default, [weak, tag, position, generation, days] {
    auto records = recordsOfTab(tag, currentUserID(), platform::time::now(), days);
    // The grid reads dataSource on the main thread, so the list is handed over there; moving it
    // avoids a copy.
    platform::dispatchMain([weak, position, generation, records = std::move(records)]() mutable {
      auto me = weak.lock();
      // Only the fill started last shows: never an earlier one, nor one of another tab.
      if (!me || generation != me->fillGeneration_) return;
      me->lastSelectedBtnIndex = position;
      // The list must be replaced before reloadData, because the grid then asks for the count and
      // the cells from it.
      me->dataSource = std::move(records);
      me->missionCollectionView->reloadData();
      me->showorHidenoDataImageviewWithDataSource();
    });
  });
}

void MissionListViewController::showorHidenoDataImageviewWithDataSource() {
  auto empty = noDataImageView;
  const double alpha = dataSource.empty() ? 1 : 0;
  // The animation block holds the view itself, so it does not depend on the controller staying
  // alive.
  platform::View::animate(0.3, [empty, alpha] { empty->setAlpha(alpha); });
}

// The highlight moves at once, while the grid keeps its old tiles until the background read is
// installed.
void MissionListViewController::resetDataSourceBtn(platform::Button& button) {
  for (auto& each : buttons) each->setSelected(each.get() == &button);
  refreshDataSource(button);
}

void MissionListViewController::HeaderRefreshCenter() {
  if (lastSelectedBtnIndex >= 0 && lastSelectedBtnIndex < static_cast<int>(buttons.size()))
    refreshDataSource(*buttons[lastSelectedBtnIndex]);
  // The stored records are read first, so the pull has an effect even when a run is already
  // loading and no second one is started.
  if (!Single::sharedSingle().downLoadPaperIsLoading() && startSynchronisation) startSynchronisation();
}

void MissionListViewController::EndRefreshing() {
  // The notification is observed before the header is attached in viewDidLoad, hence the check.
  // The tab is read again to pick up what the synchronisation stored.
  if (refreshHeader) refreshHeader->endRefreshing();
  if (lastSelectedBtnIndex >= 0 && lastSelectedBtnIndex < static_cast<int>(buttons.size()))
    refreshDataSource(*buttons[lastSelectedBtnIndex]);
}

void MissionListViewController::backFromMissionList() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void MissionListViewController::toSetting() {
  // Without a settings screen supplied in `screens`, the button does nothing.
  if (!screens.settings) return;
  if (auto nav = navigationController()) nav->pushViewController(screens.settings(), true);
}

long MissionListViewController::numberOfItemsInSection(platform::CollectionView&, long) {
  return static_cast<long>(dataSource.size());
}

std::shared_ptr<platform::CollectionViewCell> MissionListViewController::cellForItemAtIndexPath(
    platform::CollectionView& grid, platform::IndexPath path) {
  auto cell = std::static_pointer_cast<MissionCollectionViewCell>(
      grid.dequeueReusableCellWithReuseIdentifier(MissionCollectionViewCell::kReuseIdentifier, path));
  // The frame comes before the record, since updateUIWithModel computes fonts and positions from
  // the cell's bounds.
  cell->setFrame(grid.frameForItemAtIndexPath(path));
  cell->updateUIWithModel(dataSource[path.row]);
  return cell;
}

void MissionListViewController::didSelectItemAtIndexPath(platform::CollectionView& grid,
                                                         platform::IndexPath path) {
  // Deselecting comes before the checks, so a tap that is then ignored does not leave the tile
  // highlighted.
  grid.deselectItemAtIndexPath(path, true);
  // While an earlier action is working, further taps are dropped, so a double tap does not replace
  // it.
  if (selectMissonAction && selectMissonAction->isWorking()) return;
  if (path.row < 0 || path.row >= static_cast<long>(dataSource.size())) return;
  // Keeping the action in a member holds it alive after this method returns and lets the next tap
  // ask whether it is still working.
  selectMissonAction = std::make_shared<SelectMissonAction>();
  selectMissonAction->viewController = shared_from_this();
  selectMissonAction->bookView = bookView;
  selectMissonAction->screens = screens;
  selectMissonAction->selectMissonWithModel(dataSource[path.row]);
}

}  // namespace zorbe
