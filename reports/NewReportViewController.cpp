/*
 * Runs the learning report screen, whose two halves share one area: the rankings in rankView, and
 * the month bar with its pager. The two segment buttons switch between them by alpha, so both
 * halves stay in the view tree. When the screen appears, loads start on a background queue and
 * hand their results to the main queue, where views and fields are changed. Stored replies serve
 * until usable service replies replace them, and remain the fallback if a request fails.
 * loadsRunning counts the loads under way, and the completions hold the controller weakly so that
 * it can go away meanwhile.
 */
#include "reports/NewReportViewController.h"

#include "app/ApplicationFont.h"
#include "app/CustomTabBar.h"
#include "app/DateHelpers.h"
#include "app/NavHeaderView.h"
#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "app/Util.h"
#include "app/noDataView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "reports/MonthTopScrollView.h"
#include "reports/QVRootController.h"
#include "reports/ReportRequestData.h"
#include "reports/ReportSubjectViewController.h"
#include "reports/TipView.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

namespace {

// The three rankings: their endpoint, query, folder and reply test.
struct RankingKind {
  const ServiceEndpoint* endpoint;
  const char *first, *firstValue, *second, *secondValue;
  // Names the stored reply for reportFile; it has to match the names that readRankLists reads.
  const char* folder;
  // Picks the reply test, as the friend ranking has a different one from the other two.
  bool friends;
};

// The order is fixed by the callers of fetchRanking: 0 is the overall ranking, 1 the province, 2
// the friends.
const RankingKind kRankings[] = {
    {&endpoints::report_gettopicranking, "type", "0", "count", "30", "rankList", false},
    {&endpoints::report_gettopicranking, "type", "2", "count", "30", "provinceRankList", false},
    {&endpoints::report_getusersdoquestionrank, "pageIndex", "1", "pageSize", "100", "friendRankList", true},
};

// reportFile may give an empty path; that reads as no text, just as if nothing were stored.
std::optional<std::string> readIfPath(const std::filesystem::path& path) {
  if (path.empty()) return std::nullopt;
  return platform::readFile(path);
}

struct RankLists {
  std::vector<Rank> all, province, friends;
};

// Reads and parses three files, so its callers run it on the background queue and only hand the
// result to the main one.
RankLists readRankLists() {
  return {Rank::listOf(readIfPath(ReportRequestData::reportFile("rankList"))),
          Rank::listOf(readIfPath(ReportRequestData::reportFile("provinceRankList"))),
          Rank::friendListOf(readIfPath(ReportRequestData::reportFile("friendRankList")))};
}

}  // namespace

NewReportViewController::NewReportViewController() { title = "学习报告"; }

// Needs the controller to be owned by a shared_ptr already, so it cannot be used in the
// constructor.
std::weak_ptr<NewReportViewController> NewReportViewController::weakSelf() {
  return std::static_pointer_cast<NewReportViewController>(shared_from_this());
}

// addNav goes first: addUI ends in toShowFenXi, which sets the state of the segment buttons.
void NewReportViewController::viewDidLoad() {
  view()->setBackgroundColor({238 / 255.0, 238 / 255.0, 238 / 255.0, 1});
  addNav();
  addUI();
}

void NewReportViewController::addNav() {
  const double W = platform::Screen::mainScreen().bounds().width();
  auto weak = weakSelf();
  toReportBtn = std::make_shared<platform::Button>(Rect{W - 50, 65, 48, 44});
  toReportBtn->setImage(platform::Picture::named("nav_report.png"));
  toReportBtn->setIdentifier("toReportBtn");
  toReportBtn->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->toNext();
      },
      platform::ControlEventTouchUpInside);
  view()->addSubview(toReportBtn);
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "学习报告";
  view()->addSubview(header);

  btnFenXi = std::make_shared<platform::Button>();
  btnReport = std::make_shared<platform::Button>();
  btnFenXi->setBackgroundImage(platform::Picture::named("left_normal.png"));
  btnFenXi->setBackgroundImage(platform::Picture::named("left_hover.png"), platform::ControlStateSelected);
  btnFenXi->setBackgroundImage(platform::Picture::named("right_normal.png"),
                               platform::ControlStateHighlighted);
  btnReport->setBackgroundImage(platform::Picture::named("right_normal.png"));
  btnReport->setBackgroundImage(platform::Picture::named("right_hove.png"), platform::ControlStateSelected);
  btnReport->setBackgroundImage(platform::Picture::named("right_normal.png"),
                                platform::ControlStateHighlighted);
  btnFenXi->setTitle("做题量分析");
  btnReport->setTitle("牛值分析");
  btnFenXi->setIdentifier("btnFenXi");
  btnReport->setIdentifier("btnReport");
  // The title and font have to be set before sizeToFit, because the fitted size is used for the
  // frames below.
  for (auto* button : {&btnFenXi, &btnReport}) {
    (*button)->setTitleColor(Color::white(), platform::ControlStateSelected);
    (*button)->setTitleColor({1 / 3.0, 1 / 3.0, 1 / 3.0, 1});
    (*button)->titleLabel()->font = applicationFont(17);
    (*button)->sizeToFit();
  }
  // Both segments take btnReport's size and stand edge to edge: with a width of 110 they start at
  // x = 50 and x = 160.
  const auto size = btnReport->bounds().size;
  btnFenXi->setFrame({50, 74, size.width, size.height});
  btnReport->setFrame({50 + size.width, 74, size.width, size.height});
  btnFenXi->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->toShowFenXi();
      },
      platform::ControlEventTouchUpInside);
  btnReport->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->toShowReport();
      },
      platform::ControlEventTouchUpInside);
  view()->addSubview(btnFenXi);
  view()->addSubview(btnReport);
  // rankView does not exist yet, so this call only marks the selected segment and returns early.
  toShowFenXi();
}

void NewReportViewController::addUI() {
  const auto screen = platform::Screen::mainScreen().bounds();
  auto bar = MonthTopScrollView::shareInstance();
  auto pager = PointsRootScrollView::shareInstance();
  // The bar ends at 114 + 44 = 158; the line fills the one point left before the pager starts at
  // 159.
  auto line = std::make_shared<platform::View>(Rect{0, bar->frame().maxY(), screen.width(), 1});
  line->setBackgroundColor({212 / 255.0, 212 / 255.0, 212 / 255.0, 1});
  view()->addSubview(line);
  pager->tag = 9999;
  bar->setUserInteractionEnabled(true);
  view()->addSubview(bar);
  view()->addSubview(pager);
  // Starts at the bar's top and is 44 + 365 = 409 high, so it lies over the bar and the pager. It
  // is added after them and therefore covers them while its alpha is 1.
  rankView = std::make_shared<RankView>(
      Rect{0, bar->frame().y(), screen.width(), bar->frame().height() + pager->frame().height()});
  rankView->build();
  rankView->delegate = std::static_pointer_cast<NewReportViewController>(shared_from_this());
  rankView->setIdentifier("rankView");
  view()->addSubview(rankView);
  activity = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorStyle::Gray);
  activity->setFrame({0, 0, 30, 30});
  activity->setCenter({screen.width() / 2, screen.height() / 2 + 30});
  activity->setIdentifier("reportActivity");
  view()->addSubview(activity);
  // Added last so that it lies on top, and kept at alpha 0 until a load ends with nothing to show.
  noDataImageView = std::make_shared<noDataView>(Rect{0, 114, screen.width(), screen.height() - 114});
  noDataImageView->setAlpha(0);
  noDataImageView->setIdentifier("reportNoData");
  view()->addSubview(noDataImageView);
  // The segments' state was set before the halves existed.
  toShowFenXi();
}

// Runs at each appearance, so coming back from a pushed screen starts all loads again. showBar
// undoes the hideBar done before a push.
void NewReportViewController::viewWillAppear(bool) {
  auto& single = Single::sharedSingle();
  single.currentVC = shared_from_this();
  if (single.mainTabBar) single.mainTabBar->showBar();
  // The shared views may have been taken by nobody else, but keep them here.
  auto bar = MonthTopScrollView::shareInstance();
  auto pager = PointsRootScrollView::shareInstance();
  // Inserted below rankView rather than added, since adding would put the shared view on top of
  // the rankings.
  if (bar->superview() != view().get()) view()->insertSubviewBelow(bar, *rankView);
  if (pager->superview() != view().get()) view()->insertSubviewBelow(pager, *rankView);
  // Counted up before the work starts and down in its callback; the other loads keep the same
  // pairing.
  ++loadsRunning;
  rankView->changeTipViewUI([weak = weakSelf()] {
    if (auto me = weak.lock()) --me->loadsRunning;
  });
  const bool reachable = Util::reachable();
  // The stored ranks are asked for in any case, the service only when reachable. The two may
  // finish in either order, which serverRanksShown settles.
  reSetReportDataSourceFromLoacal();
  if (reachable) reSetReportDataSourceFromServer();
  getRankList();
  getFriendRankList();
  getProvinceRankList();
  getRankData();
}

void NewReportViewController::toShowFenXi() {
  btnFenXi->setSelected(true);
  btnReport->setSelected(false);
  // Still null during addNav, when the halves have not been built.
  if (!rankView) return;
  MonthTopScrollView::shareInstance()->setAlpha(0);
  PointsRootScrollView::shareInstance()->setAlpha(0);
  rankView->setAlpha(1);
  noDataImageView->setAlpha(0);
}

void NewReportViewController::toShowReport() {
  btnReport->setSelected(true);
  btnFenXi->setSelected(false);
  // responseString is the text last taken by applyMonths. Without usable ranks the notice appears
  // instead of the month views, provided it is still in the view tree.
  if (ReportRequestData::isUsableRanks(responseString)) {
    MonthTopScrollView::shareInstance()->setAlpha(1);
    PointsRootScrollView::shareInstance()->setAlpha(1);
  } else if (noDataImageView->superview()) {
    noDataImageView->setAlpha(1);
  }
  rankView->setAlpha(0);
}

void NewReportViewController::toNext() {
  // The arrow follows the selected segment: subject reports from the month half, the trend chart
  // from the rankings. The tab bar is hidden in both cases and returns in viewWillAppear.
  if (btnReport->isSelected()) {
    if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
    if (auto* navigation = navigationController())
      navigation->pushViewController(std::make_shared<ReportSubjectViewController>(), true);
  } else {
    if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
    showTrend();
  }
}

void NewReportViewController::showTrend() {
  auto trend = std::make_shared<QVRootController>();
  // getRankData fills this on the main queue, so a tap before it finishes passes on the value from
  // before.
  trend->input = rankView->trend;
  if (auto* navigation = navigationController()) navigation->pushViewController(trend, true);
}

// Shows a reply in the month views; call it on the main queue. The steps depend on their order:
// the button titles and the number of pages come from nameArray, and the reload at the end makes
// existing pages read the new records.
void NewReportViewController::applyMonths(const std::optional<std::string>& text) {
  auto months = MonthPointsModel::sixMonthsTo(platform::time::now());
  MonthPointsModel::FillTheMonthPointsModelArrayWithResponseString(text, months);
  auto bar = MonthTopScrollView::shareInstance();
  auto pager = PointsRootScrollView::shareInstance();
  bar->setNameArray(std::move(months));
  bar->initWithNameButtons();
  pager->initWithViewsWithSVTopScrollView(bar);
  pager->reloadDataToTableViewPointsPr();
  ranksShown = true;
  responseString = text;
  noDataImageView->setAlpha(0);
  // While the rankings are selected the month views are filled but stay hidden; toShowReport
  // reveals them later.
  if (btnReport->isSelected()) {
    bar->setAlpha(1);
    pager->setAlpha(1);
  }
}

// Does nothing if ranks have been shown, if the rankings half is selected, or if the notice has
// been taken out of the view.
void NewReportViewController::showEmptyStateUnlessRanks() {
  if (ranksShown || btnFenXi->isSelected() || !noDataImageView->superview()) return;
  noDataImageView->setAlpha(1);
}

// Reads the stored reply in the background and applies it only if no service reply was shown
// first.
void NewReportViewController::reSetReportDataSourceFromLoacal() {
  ++loadsRunning;
  platform::dispatchGlobal(platform::QueuePriority::High, [weak = weakSelf()] {
    auto text = ReportRequestData::getReportSubjectPrFromLocalPath();
    platform::dispatchMain([weak, text = std::move(text)] {
      auto me = weak.lock();
      if (!me) return;
      --me->loadsRunning;
      if (ReportRequestData::isUsableRanks(text)) {
        // A later service reply has the newer figures.
        if (!me->serverRanksShown) me->applyMonths(text);
        return;
      }
      // Only the service load stops the indicator it started; the empty state is for nothing shown.
      me->showEmptyStateUnlessRanks();
    });
  });
}

// The indicator runs and the arrow button is locked until the reply has been handled; both are
// released whether it was usable or not.
void NewReportViewController::reSetReportDataSourceFromServer() {
  activity->startAnimating();
  toReportBtn->setUserInteractionEnabled(false);
  ++loadsRunning;
  platform::dispatchGlobal(platform::QueuePriority::High, [weak = weakSelf()] {
    auto subjects = ReportRequestData::getReportSubjectPrFromServer();
    const bool usable = ReportRequestData::isUsableRanks(subjects);
    // Fetched only after usable ranks, and still in the background, so the months appear once this
    // call has returned too.
    if (usable) ReportRequestData::getPointsPrFromServer();
    platform::dispatchMain([weak, subjects = std::move(subjects), usable] {
      auto me = weak.lock();
      if (!me) return;
      --me->loadsRunning;
      if (usable) {
        // Set before applying, so that a slower read of the stored reply cannot put older figures
        // back.
        me->serverRanksShown = true;
        // The notice leaves for good: only addUI adds it, and the superview checks elsewhere then
        // skip it.
        me->noDataImageView->removeFromSuperview();
        me->applyMonths(subjects);
      } else {
        me->showEmptyStateUnlessRanks();
      }
      me->activity->stopAnimating();
      me->toReportBtn->setUserInteractionEnabled(true);
    });
  });
}

void NewReportViewController::rebuildRankLists(std::weak_ptr<NewReportViewController> weak) {
  // Held by a shared_ptr so that the block can move the lists out without being mutable and
  // without copying them.
  auto lists = std::make_shared<RankLists>(readRankLists());
  platform::dispatchMain([weak, lists] {
    auto me = weak.lock();
    if (!me) return;
    me->rankView->rankArray = std::move(lists->all);
    me->rankView->provinceRankArray = std::move(lists->province);
    me->rankView->friendRankArray = std::move(lists->friends);
  });
}

// Refreshes one ranking in three stages: show what is stored, make the blocking request in the
// background, then read the files again and show the result. An unusable reply is not written, so
// the earlier ranking stays.
void NewReportViewController::fetchRanking(int which) {
  ++loadsRunning;
  platform::dispatchGlobal(platform::QueuePriority::High, [weak = weakSelf(), which] {
    // The index is not checked, so only 0, 1 and 2 may be passed.
    const auto& kind = kRankings[which];
    const auto file = ReportRequestData::reportFile(kind.folder);
    rebuildRankLists(weak);
    const auto outcome = ServiceRequest(*kind.endpoint)
                             .query(kind.first, kind.firstValue)
                             .query(kind.second, kind.secondValue)
                             .tokenLast()
                             .runSynchronous();
    // The reply is tested only if the transport worked, and with the test that fits its kind.
    const bool usable = !outcome.isTransportFailure() && (kind.friends ? Rank::isFriendReply(outcome.reply)
                                                                       : Rank::isRankingReply(outcome.reply));
    // Written atomically because the other two fetches read the same files and must not meet a
    // half-written one.
    if (usable && !file.empty()) platform::writeFileAtomically(file, outcome.reply);
    // All three are read again, not just this one, as another fetch may have stored its reply in
    // the meantime.
    auto lists = std::make_shared<RankLists>(readRankLists());
    platform::dispatchMain([weak, which, lists] {
      auto me = weak.lock();
      if (!me) return;
      auto& view = *me->rankView;
      view.rankArray = std::move(lists->all);
      view.provinceRankArray = std::move(lists->province);
      view.friendRankArray = std::move(lists->friends);
      if (which == 0) {
        // The tip update counts as a load of its own. It is added before this fetch is taken off
        // below, so the count does not drop to zero between them.
        ++me->loadsRunning;
        view.changeTipViewUI([weak] {
          if (auto again = weak.lock()) --again->loadsRunning;
        });
        view.allRankBtnClick();
      } else {
        view.tableView->reloadData();
      }
      --me->loadsRunning;
    });
  });
}

void NewReportViewController::getRankList() { fetchRanking(0); }
void NewReportViewController::getProvinceRankList() { fetchRanking(1); }
void NewReportViewController::getFriendRankList() { fetchRanking(2); }

// Loads the points of the trend chart from the first of this month up to today: on the 17th, that
// is the 1st to the 17th.
void NewReportViewController::getRankData() {
  ++loadsRunning;
  platform::dispatchGlobal(platform::QueuePriority::High, [weak = weakSelf()] {
    const auto file = ReportRequestData::reportFile("QVLineList", "Line");
    const auto now = platform::time::now();
    const auto outcome = ServiceRequest(endpoints::report_getnearlydaysranking)
                             .query("startdate", dateStringWithFormat(monthStartDate(now), "yyyy-MM-dd"))
                             .query("enddate", dateStringWithFormat(now, "yyyy-MM-dd"))
                             .tokenLast()
                             .runSynchronous();
    if (!outcome.isTransportFailure() && Rank::isRankingReply(outcome.reply) && !file.empty())
      platform::writeFileAtomically(file, outcome.reply);
    // The input is read from the file whether or not the request worked, so a failed one leaves
    // the last stored line in use.
    auto input = TrendInput::fromText(readIfPath(file));
    // Mutable, because the captured input is moved out when the block runs.
    platform::dispatchMain([weak, input = std::move(input)]() mutable {
      auto me = weak.lock();
      if (!me) return;
      me->rankView->trend = std::move(input);
      --me->loadsRunning;
    });
  });
}

void NewReportViewController::push(std::shared_ptr<platform::ViewController> screen) {
  // Checked before the tab bar is hidden; otherwise a factory that returns null would leave this
  // screen without its bar.
  if (!screen) return;
  if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
  if (auto* navigation = navigationController()) navigation->pushViewController(std::move(screen), true);
}

// The screens factories may be unset, and then the tap does nothing.
void NewReportViewController::rankViewAddBtnClick() {
  if (screens.addFriend) push(screens.addFriend());
}

void NewReportViewController::rankViewAllRankCellDidClick(long row) {
  // The lists are replaced whenever a load ends, so the row is checked against the present size:
  // with 30 entries, 0 to 29 pass. Testing for a negative row first keeps the cast to size_t
  // valid.
  if (row < 0 || row >= static_cast<long>(rankView->rankArray.size()) || !screens.friendDetail) return;
  push(screens.friendDetail(rankView->rankArray[static_cast<std::size_t>(row)].UserID));
}

void NewReportViewController::rankViewProvinceRankCellDidClick(long row) {
  if (row < 0 || row >= static_cast<long>(rankView->provinceRankArray.size()) || !screens.friendDetail)
    return;
  push(screens.friendDetail(rankView->provinceRankArray[static_cast<std::size_t>(row)].UserID));
}

// A friend's row opens the chat, while rows of the other two rankings open the friend detail.
void NewReportViewController::rankViewMyFriendCellDidClick(long row) {
  if (row < 0 || row >= static_cast<long>(rankView->friendRankArray.size()) || !screens.chat) return;
  push(screens.chat(rankView->friendRankArray[static_cast<std::size_t>(row)].UserID));
}

}  // namespace zorbe
