/*
 * Shows three rankings in one table by copying the chosen list into dataArray, which the table's
 * callbacks read. build must run first: it creates the table, the header with its tabs and the
 * underlines, then selects a tab. Each tab handler records rankType, moves the underline, swaps
 * the list and reloads, and a tap on a row is routed by that rankType. Apart from this,
 * changeTipViewUI reloads the user's rank cache from its file and fills the header's tip.
 */
#include "reports/RankView.h"

#include "app/ApplicationFont.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/RankCacheFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "reports/RankCache.h"
#include "reports/RankTableViewCell.h"
#include "reports/ReportRequestData.h"
#include "reports/TipView.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

RankView::RankView(Rect frame) : View(frame) { setBackgroundColor(Color::clear()); }

// Needs the view to be owned by a shared_ptr already, because the table and the tab buttons are
// given pointers to it.
void RankView::build() {
  const double width = platform::Screen::mainScreen().bounds().width();
  tableView = std::make_shared<platform::TableView>(bounds(), platform::TableViewStyle::Grouped);
  tableView->setIdentifier("rankTable");
  auto self = std::static_pointer_cast<RankView>(shared_from_this());
  tableView->dataSource = self;
  tableView->setDelegate(self);
  tableView->rowHeight = 56;
  tableView->sectionHeaderHeight = 50;
  tableView->separatorNone = true;
  tableView->setTableFooterView(std::make_shared<platform::View>(Rect{0, 0, 0.5, 0.5}));
  addSubview(tableView);

  header = std::make_shared<TipView>(Rect{0, 0, width, 170});
  // The band ends at 125, where the 44-point tab strip begins; together they fill the header down
  // to 169 of its 170 points.
  auto band = std::make_shared<platform::View>(Rect{0, 115, width, 10});
  band->setBackgroundColor({0.918, 0.918, 0.918, 1});
  header->addSubview(band);
  auto strip = std::make_shared<platform::View>(Rect{0, 125, width, 44});
  strip->setBackgroundColor(Color::white());
  header->addSubview(strip);
  auto cup = std::make_shared<platform::Button>(Rect{0, 0, 110, 44});
  cup->setImage(platform::Picture::named("奖杯"));
  cup->setTitle("做题量");
  cup->titleLabel()->font = applicationFont(16);
  cup->setTitleColor(Color::black());
  cup->setUserInteractionEnabled(false);
  strip->addSubview(cup);
  // underline points at the member that will refer to the tab's line. Types and members don't run
  // in parallel: type 2 uses bView3 and type 3 uses bView2, and the click handlers rely on this
  // pairing.
  struct RankTab {
    const char* title;
    double x;
    long type;
    std::weak_ptr<platform::View>* underline;
    const char* id;
  };
  // The view owns the buttons through its header, so a strong pointer in their handlers would form
  // a cycle and keep the view alive.
  std::weak_ptr<RankView> weak = self;
  for (const RankTab& tab : {RankTab{"全国排行", 115, 1, &bView, "allRankTab"},
                             RankTab{"本省排行", 180, 2, &bView3, "provinceRankTab"},
                             RankTab{"好友排行", 250, 3, &bView2, "friendRankTab"}}) {
    auto button = std::make_shared<platform::Button>(Rect{tab.x, 0, 55, 44});
    button->setTitle(tab.title);
    button->setTitleColor(Color::black());
    button->titleLabel()->font = applicationFont(13);
    button->setIdentifier(tab.id);
    const long type = tab.type;
    button->addTarget(
        [weak, type](platform::Control&) {
          if (auto me = weak.lock()) me->selectTab(type);
        },
        platform::ControlEventTouchUpInside);
    auto underline = std::make_shared<platform::View>(Rect{0, 42, 55, 2});
    underline->setBackgroundColor(Color::rgb255(248, 108, 0));
    underline->setHidden(true);
    button->addSubview(underline);
    *tab.underline = underline;
    strip->addSubview(button);
  }
  tableView->setTableHeaderView(header);
  // Comes last, as it uses the table and the underlines made above.
  allRankBtnClick();
}

void RankView::selectTab(long type) {
  switch (type) {
    case 2:
      provinceRankBtnClick();
      break;
    case 3:
      friendRankBtnClick();
      break;
    default:
      allRankBtnClick();
      break;
  }
}

// dataArray receives a copy, so a later change to rankArray leaves the rows as they are until this
// runs again. The add button belongs to the friends tab and is taken away here.
void RankView::allRankBtnClick() {
  rankType = 1;
  if (auto add = addBtn.lock()) add->removeFromSuperview();
  if (auto v = bView.lock()) v->setHidden(false);
  if (auto v = bView2.lock()) v->setHidden(true);
  if (auto v = bView3.lock()) v->setHidden(true);
  dataArray = rankArray;
  tableView->reloadData();
  tableView->setUserInteractionEnabled(true);
}

void RankView::provinceRankBtnClick() {
  rankType = 2;
  if (auto add = addBtn.lock()) add->removeFromSuperview();
  if (auto v = bView.lock()) v->setHidden(true);
  if (auto v = bView2.lock()) v->setHidden(true);
  if (auto v = bView3.lock()) v->setHidden(false);
  dataArray = provinceRankArray;
  tableView->reloadData();
  tableView->setUserInteractionEnabled(true);
}

// Differs from the other two tabs when the list is empty: a button for adding friends is laid over
// the table. Any earlier button is removed first, so repeated taps on the tab don't stack them.
void RankView::friendRankBtnClick() {
  rankType = 3;
  if (auto add = addBtn.lock()) add->removeFromSuperview();
  if (auto v = bView.lock()) v->setHidden(true);
  if (auto v = bView2.lock()) v->setHidden(false);
  if (auto v = bView3.lock()) v->setHidden(true);
  dataArray = friendRankArray;
  tableView->reloadData();
  tableView->setUserInteractionEnabled(true);
  if (!friendRankArray.empty()) return;
  const auto screen = platform::Screen::mainScreen().bounds();
  auto add = std::make_shared<platform::Button>(Rect{0, 0, 168, 136});
  add->setImage(platform::Picture::named("add_friend"));
  add->setImage(platform::Picture::named("add_friend"), platform::ControlStateHighlighted);
  // The centre sits 272 points above the bottom, moved down 40 on a 480-point screen: 480 - 272 +
  // 40 = 248, against 568 - 272 = 296.
  add->setCenter({screen.width() / 2, screen.height() - 272 + (screen.height() == 480 ? 40 : 0)});
  add->setIdentifier("addFriend");
  std::weak_ptr<RankView> weak = std::static_pointer_cast<RankView>(shared_from_this());
  add->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->addBtnClick();
      },
      platform::ControlEventTouchUpInside);
  addSubview(add);
  // Held weakly because the superview owns the button; once it is removed and freed, lock gives
  // null and the tab handlers skip it.
  addBtn = add;
}

void RankView::addBtnClick() {
  if (auto d = delegate.lock()) d->rankViewAddBtnClick();
}

long RankView::numberOfRowsInSection(platform::TableView&, long) {
  return static_cast<long>(dataArray.size());
}

std::shared_ptr<platform::TableViewCell> RankView::cellForRowAtIndexPath(platform::TableView& table,
                                                                         platform::IndexPath path) {
  auto cell = RankTableViewCell::cellWithTableView(table);
  // The place shown comes from the row's position and overwrites the entry's own rank: row 0
  // becomes 1. The reference makes this write go to dataArray, not to the list it was copied from.
  // at throws if the row is beyond the list.
  auto& row = dataArray.at(static_cast<std::size_t>(path.row));
  row.rank = static_cast<int>(path.row + 1);
  cell->setRank(row);
  return cell;
}

// The row number passed on is an index into the list of the tab in rankType. Deselecting comes
// first so that it happens without a delegate too.
void RankView::didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  auto d = delegate.lock();
  if (!d) return;
  if (rankType == 1) d->rankViewAllRankCellDidClick(path.row);
  if (rankType == 2) d->rankViewProvinceRankCellDidClick(path.row);
  if (rankType == 3) d->rankViewMyFriendCellDidClick(path.row);
}

// done, when given, runs once on every path: at once when no user is signed in, otherwise on the
// main queue after the read. The view must be owned by a shared_ptr, and build must have created
// the header before the result arrives.
void RankView::changeTipViewUI(std::function<void()> done) {
  const std::string userID = ReportRequestData::currentUserID();
  if (userID.empty()) {
    if (done) done();
    return;
  }
  // Taken before the read, as install below replaces the held cache and the tip needs the earlier
  // ranking to compare with.
  const auto held = RankCache::heldFor(userID);
  const int refresh = RankCache::beginRefresh(userID);
  std::weak_ptr<RankView> weak = std::static_pointer_cast<RankView>(shared_from_this());
  RankCacheFile::read(userID, [weak, userID, held, refresh, done](std::optional<std::string> text) {
    platform::dispatchMain([weak, userID, held, refresh, done, text = std::move(text)] {
      // Ends the refresh before the checks that may return, so each beginRefresh is matched even
      // if the view is gone or the user has changed.
      const long long counted = RankCache::endRefresh(refresh);
      auto me = weak.lock();
      // The user changed meanwhile: the file read belongs to nobody on screen.
      if (!me || ReportRequestData::currentUserID() != userID) {
        if (done) done();
        return;
      }
      auto cache = RankCache::parseFile(text);
      // A positive result of endRefresh is applied to the parsed file before it is installed;
      // otherwise the file's figures would replace the held ones without it.
      if (cache.is_object() && counted > 0)
        RankCache::count(cache, counted, RankCache::figure(cache, "LastDoQuestionCount"));
      // With a held ranking of 120 and 100 in the file, the tip compares 120 with 100. With
      // nothing held, both sides come from the file and are equal.
      const long long previous =
          held.is_object() ? RankCache::figure(held, "MyRanking") : RankCache::figure(cache, "MyRanking");
      RankCache::install(userID, cache);
      auto config = Single::sharedSingle().systemConfig();
      const auto tip = RankTip::compute(previous, cache, config ? config->getRankStr() : std::string());
      // The stored string is replaced just when compute supplies a new one; without a config
      // nothing is saved.
      if (tip.newRankStr && config) config->saveRankStr(*tip.newRankStr);
      me->header->UpdateUIWithEmotion(tip.image, tip.text, tip.todayCount, tip.totalCount, tip.rank);
      if (done) done();
    });
  });
}

}  // namespace zorbe
