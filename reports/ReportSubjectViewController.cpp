/*
 * Shows the subject report by filling the process-wide tab bar and pager from cached data, and
 * fetches one month's points when a bar is tapped. Each appearance reads the rank text on a
 * background queue, rebuilds the shared views on the main queue, then loads the cached points in a
 * second background step. A tap arrives as a notification, is turned into a begin and end month,
 * and starts a server request for the selected subject. Since other screens can take over or
 * rebuild the shared views, late results are checked against the tab bar's generation before they
 * are used.
 */
#include "reports/ReportSubjectViewController.h"

#include <fmt/format.h>

#include "app/CustomTabBar.h"
#include "app/DateHelpers.h"
#include "app/NavHeaderView.h"
#include "app/Single.h"
#include "app/noDataView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/text/Text.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "reports/ReportRequestData.h"
#include "reports/ReportSubjectInfoCell.h"
#include "reports/SVTopScrollView.h"

namespace zorbe {

using platform::Rect;

ReportSubjectViewController::ReportSubjectViewController() = default;

// The observer is registered under this raw pointer in viewDidLoad, so it has to be removed before
// the object goes.
ReportSubjectViewController::~ReportSubjectViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void ReportSubjectViewController::viewDidLoad() {
  const auto screen = platform::Screen::mainScreen().bounds();
  view()->setBackgroundColor(platform::Color::white());
  auto header = std::make_shared<NavHeaderView>();
  header->titleLabel->text = "本月学科报告";
  header->leftButton->setImage(platform::Picture::named("back_n.png"));
  std::weak_ptr<ReportSubjectViewController> weak =
      std::static_pointer_cast<ReportSubjectViewController>(shared_from_this());
  header->leftButton->addTarget(
      [weak](platform::Control&) {
        if (auto me = weak.lock()) me->backFromReportSubject();
      },
      platform::ControlEventTouchUpInside);
  auto bar = SVTopScrollView::shareInstance();
  auto pager = SVRootScrollView::shareInstance();
  pager->tag = 9999;
  // The bar and pager may still sit in another screen's view, so they are detached before being
  // added here. The header is added last so that it lies above them and the indicator.
  bar->removeFromSuperview();
  pager->removeFromSuperview();
  view()->addSubview(bar);
  view()->addSubview(pager);
  activity = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorStyle::Gray);
  activity->setFrame({0, 0, 30, 30});
  activity->setCenter({screen.width() / 2, screen.height() / 2 + 30});
  activity->setIdentifier("subjectActivity");
  view()->addSubview(activity);
  view()->addSubview(header);
  platform::NotificationCenter::defaultCenter().addObserver(
      this, kMonthBarNotification, nullptr, [weak](const platform::Notification& note) {
        // The notification carries the bar as a weak pointer, so both the entry and the bar behind
        // it may be missing by now; either case ends the tap here.
        auto me = weak.lock();
        const auto* bar = note.get<std::weak_ptr<PRView>>("bar");
        auto tapped = bar ? bar->lock() : nullptr;
        if (me && tapped) me->monthBarTapped(*tapped);
      });
}

void ReportSubjectViewController::viewWillAppear(bool) {
  if (auto tabs = Single::sharedSingle().mainTabBar) tabs->hideBar();
  // The shared views may have moved to another screen meanwhile.
  auto bar = SVTopScrollView::shareInstance();
  auto pager = SVRootScrollView::shareInstance();
  // Indices 0 and 1 restore the order of viewDidLoad, bar below pager and both below the indicator
  // and header. Views that are still here stay where they are.
  if (bar->superview() != view().get()) view()->insertSubview(bar, 0);
  if (pager->superview() != view().get()) view()->insertSubview(pager, 1);
  std::weak_ptr<ReportSubjectViewController> weak =
      std::static_pointer_cast<ReportSubjectViewController>(shared_from_this());
  // The cache is read off the main thread, while views are touched only after the hop back. The
  // weak pointer lets the screen be released in between.
  platform::dispatchGlobal(platform::QueuePriority::High, [weak] {
    auto text = ReportRequestData::getReportSubjectPrFromLocalPath();
    platform::dispatchMain([weak, text = std::move(text)] {
      if (auto me = weak.lock()) me->showSubjects(text);
    });
  });
}

void ReportSubjectViewController::showSubjects(const std::optional<std::string>& text) {
  const auto screen = platform::Screen::mainScreen().bounds();
  auto bar = SVTopScrollView::shareInstance();
  auto pager = SVRootScrollView::shareInstance();
  // Counting starts from the first day of the current month, and only month numbers are passed on.
  // In March the range is "10" (five months back) to "04" (the next month), so it can cross a
  // year's end.
  const auto now = platform::time::now();
  const auto first = monthStartDate(now);
  const std::string start = dateStringWithFormat(dateByAddingMonths(first, -5), "MM");
  const std::string end = dateStringWithFormat(dateByAddingMonths(first, 1), "MM");
  auto records = PrValueModel::getPrValueModelArrayWithResponseString(text, start, end);
  if (records.empty()) {
    // No subjects: nothing of another opening (or another pupil) shows.
    bar->setNameArray({});
    bar->initWithNameButtons();
    pager->initWithViewsWithSVTopScrollView(bar);
    // The empty view is created once and kept over repeated empty loads. It goes below the
    // indicator, which must therefore exist already; viewDidLoad makes it.
    if (!emptyView) {
      emptyView = std::make_shared<noDataView>(Rect{0, 64, screen.width(), screen.height() - 64});
      emptyView->setIdentifier("subjectEmpty");
      view()->insertSubviewBelow(emptyView, *activity);
    }
    return;
  }
  if (emptyView) {
    emptyView->removeFromSuperview();
    emptyView.reset();
  }
  // The records are moved into the bar first, because the buttons and then the pager are built
  // from it.
  bar->setNameArray(std::move(records));
  bar->initWithNameButtons();
  pager->initWithViewsWithSVTopScrollView(bar);
  // Read after the rebuild above, so it stands for the records just set. If it differs when the
  // points arrive, they are dropped rather than merged into another set of subjects.
  const unsigned long generation = bar->generation;
  std::weak_ptr<ReportSubjectViewController> weak =
      std::static_pointer_cast<ReportSubjectViewController>(shared_from_this());
  platform::dispatchGlobal(platform::QueuePriority::High, [weak, generation] {
    auto points = ReportRequestData::getPointsPrFromLocal();
    if (!points) return;
    platform::dispatchMain([weak, generation, points = std::move(points)] {
      auto me = weak.lock();
      auto bar = SVTopScrollView::shareInstance();
      if (!me || bar->generation != generation) return;
      PrValueModel::FillThePointsPrArrayWithResponseString(points, bar->nameArray);
      SVRootScrollView::shareInstance()->reloadDataToTableViewPointsPr();
      // Preselects a subject only for a positive number written in digits alone: "12" is selected,
      // while "", "0" and "-3" leave the selection as it is. This runs after the points are filled
      // in, so without cached points it is not reached.
      const auto& id = me->currentSubjectID;
      if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos &&
          platform::text::integerValue(id) > 0)
        bar->selectNameButtonWithSubjectID(id);
    });
  });
}

void ReportSubjectViewController::backFromReportSubject() {
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Pads the caller's month in place, so a bar's "3" becomes "03" even when the year then proves
// unusable; without the zero the begin month would read "20233". The end is the following month:
// year "2023" with "3" gives "202303" and "202304", and with "12" gives "202312" and "202401". A
// missing or non-digit year, or a month outside 1 to 12, gives none.
std::optional<std::pair<std::string, std::string>> ReportSubjectViewController::monthsOfBar(
    const std::optional<std::string>& year, std::string& month) {
  const long long m = platform::text::integerValue(month);
  if (m >= 0 && m <= 9 && month.size() < 2) month = fmt::format("0{}", m);
  if (!year || year->empty() || year->find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const long long y = platform::text::integerValue(*year);
  if (m < 1 || m > 12 || y < 1) return std::nullopt;
  const std::string begin = *year + month;
  const std::string end = m == 12 ? fmt::format("{}01", y + 1) : fmt::format("{}{:02}", *year, m + 1);
  return std::pair{begin, end};
}

void ReportSubjectViewController::monthBarTapped(PRView& bar) {
  auto top = SVTopScrollView::shareInstance();
  // Channel IDs start at 100, so 100 is the first subject and 102 the third. The range check
  // covers an empty list and an ID that fits no subject.
  const long index = top->scrollViewSelectedChannelID - 100;
  if (index < 0 || index >= static_cast<long>(top->nameArray.size())) return;
  const auto months = monthsOfBar(bar.year, bar.month);
  if (!months) return;
  activity->startAnimating();
  getReportPointsPrFromServerWithBeginTime(months->first, months->second,
                                           top->nameArray[static_cast<std::size_t>(index)].subjectID);
}

void ReportSubjectViewController::getReportPointsPrFromServerWithBeginTime(const std::string& begin,
                                                                           const std::string& end,
                                                                           const std::string& subjectID) {
  std::weak_ptr<ReportSubjectViewController> weak =
      std::static_pointer_cast<ReportSubjectViewController>(shared_from_this());
  // Taken on the main thread before the request starts, to be compared when the reply comes back.
  const unsigned long generation = SVTopScrollView::shareInstance()->generation;
  platform::dispatchGlobal(platform::QueuePriority::High, [weak, begin, end, subjectID, generation] {
    auto reply = ReportRequestData::getPointsPrFromServerWithBeginTime(begin, end, subjectID);
    platform::dispatchMain([weak, generation, reply = std::move(reply)] {
      auto me = weak.lock();
      if (!me) return;
      auto bar = SVTopScrollView::shareInstance();
      // After the screen left, or the shared views were rebuilt, the reply belongs to nobody.
      if (reply && me->navigationController() && bar->generation == generation) {
        PrValueModel::FillThePointsPrArrayWithResponseString(reply, bar->nameArray);
        SVRootScrollView::shareInstance()->reloadTableViewWithID(bar->scrollViewSelectedChannelID);
      }
      // Stops the indicator started by the tap even when the reply is missing or was dropped;
      // otherwise it would keep spinning on a screen still in use.
      me->activity->stopAnimating();
    });
  });
}

}  // namespace zorbe
