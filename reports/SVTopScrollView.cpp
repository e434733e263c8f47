/*
 * Provides the subject bar and its pager as shared instances made on first use, and fills the
 * table on each page. The caller sets nameArray, calls initWithNameButtons, then passes the bar to
 * initWithViewsWithSVTopScrollView, which links the two. From then on the table callbacks turn a
 * table into its page index and read the subject at that index in the bar's nameArray, so tabs and
 * pages must keep the same order. The row count and kindOf have to agree on which outline lists
 * are present.
 */
#include "reports/SVTopScrollView.h"

#include "app/ApplicationFont.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "reports/GoodPointCell.h"
#include "reports/ReportSubjectInfoCell.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

namespace {

// Returns a reference to the slot itself, so that shareInstance can fill it and resetForTesting
// can empty it.
std::shared_ptr<SVTopScrollView>& sharedBar() {
  static std::shared_ptr<SVTopScrollView> bar;
  return bar;
}
std::shared_ptr<SVRootScrollView>& sharedPager() {
  static std::shared_ptr<SVRootScrollView> pager;
  return pager;
}

// What remains below the pager's top edge at 98, which is the bar's top 54 plus its height 44.
double pageHeight() { return platform::Screen::mainScreen().bounds().height() - 98; }

}  // namespace

std::shared_ptr<SVTopScrollView> SVTopScrollView::shareInstance() {
  auto& bar = sharedBar();
  if (!bar) {
    const double W = platform::Screen::mainScreen().bounds().width();
    bar = std::make_shared<SVTopScrollView>(Rect{0, 54, W, 44});
    bar->setIdentifier("subjectBar");
    bar->setBackgroundColor(Color::rgb255(248, 248, 248));
  }
  return bar;
}

// Drops only this reference: a caller still holding the old bar keeps it, while the next
// shareInstance makes a new one.
void SVTopScrollView::resetForTesting() { sharedBar().reset(); }

void SVTopScrollView::initWithNameButtons() {
  std::vector<std::string> titles;
  for (const auto& subject : nameArray) titles.push_back(subject.subjectName);
  // The first tab starts at 5 and each is 20 wider than its text; the underline covers 40 to 42 of
  // the bar's 44 points.
  buildButtons(titles, {5, 20, 5, 40, 2, platform::Font::system(15), applicationFont(15)});
  ++generation;
  setContentOffset({0, 0});
}

void SVTopScrollView::selectNameButtonWithSubjectID(const std::string& subjectID) {
  long tag = 100;
  for (std::size_t i = 0; i < nameArray.size(); ++i) {
    // The first match wins, and without one the tag stays 100. If the bar has no buttons, the
    // lookup below finds nothing and the call has no effect.
    if (platform::text::integerValue(nameArray[i].subjectID) == platform::text::integerValue(subjectID)) {
      tag = 100 + static_cast<long>(i);
      break;
    }
  }
  if (auto button = buttonWithTag(tag)) selectNameButton(*button);
}

std::shared_ptr<SVRootScrollView> SVRootScrollView::shareInstance() {
  auto& pager = sharedPager();
  if (!pager) {
    const double W = platform::Screen::mainScreen().bounds().width();
    pager = std::make_shared<SVRootScrollView>(Rect{0, 98, W, pageHeight()});
    pager->setIdentifier("subjectPager");
    pager->setBackgroundColor(Color::rgb255(211, 211, 211));
  }
  return pager;
}

void SVRootScrollView::resetForTesting() { sharedPager().reset(); }

void SVRootScrollView::initWithViewsWithSVTopScrollView(const std::shared_ptr<SVTopScrollView>& top) {
  topSVMain = top;
  top->pager = std::static_pointer_cast<platform::ScrollView>(shared_from_this());
  // The page count is taken from nameArray now, so the subjects must be set before this call and
  // the pages rebuilt when their number changes.
  buildPages(top->nameArray.size(), pageHeight());
  setContentOffset({0, 0});
}

void SVRootScrollView::reloadDataToTableViewPointsPr() { reloadPages(); }

void SVRootScrollView::reloadTableViewWithID(long tag) {
  // Tag 102 reloads page 2; a tag with no page is ignored.
  const long page = tag - 100;
  if (page >= 0 && page < static_cast<long>(tableViewArray.size()))
    tableViewArray[static_cast<std::size_t>(page)]->reloadData();
}

// The pointer leads into the bar's nameArray and is good only until that array is replaced, so use
// it within the callback and don't store it. It is null when the bar is gone or the table has no
// subject.
const PrValueModel* SVRootScrollView::subjectOf(const platform::TableView& table) const {
  auto top = std::static_pointer_cast<SVTopScrollView>(topSVMain.lock());
  const long page = pageOf(table);
  if (!top || page < 0 || page >= static_cast<long>(top->nameArray.size())) return nullptr;
  return &top->nameArray[static_cast<std::size_t>(page)];
}

int SVRootScrollView::kindOf(const PrValueModel& subject, long row) const {
  if (row == 0) return 0;
  const bool good = subject.goodOutlinesPrarray && !subject.goodOutlinesPrarray->empty();
  // Row 1 holds the better outlines only if there are any. With none, the weaker ones move up: a
  // subject with only weak outlines has two rows, and its row 1 is kind 2.
  if (row == 1 && good) return 1;
  return 2;
}

long SVRootScrollView::numberOfRowsInSection(platform::TableView& table, long) {
  const auto* subject = subjectOf(table);
  if (!subject) return 0;
  // The chart row is there for each subject, even one without outlines.
  long rows = 1;
  if (subject->goodOutlinesPrarray && !subject->goodOutlinesPrarray->empty()) ++rows;
  if (subject->badOutlinesPrarray && !subject->badOutlinesPrarray->empty()) ++rows;
  return rows;
}

std::shared_ptr<platform::TableViewCell> SVRootScrollView::cellForRowAtIndexPath(platform::TableView& table,
                                                                                 platform::IndexPath path) {
  const auto* subject = subjectOf(table);
  // A missing subject is treated as kind 0, which is why the code after that branch can
  // dereference subject without a check.
  const int kind = subject ? kindOf(*subject, path.row) : 0;
  if (kind == 0) {
    auto cell =
        std::dynamic_pointer_cast<ReportSubjectInfoCell>(table.dequeueReusableCellWithIdentifier("Cell1"));
    if (!cell) {
      cell = std::make_shared<ReportSubjectInfoCell>("Cell1");
      cell->setBackgroundColor(Color::rgb255(238, 238, 238));
      cell->selectionStyle = platform::TableViewCellSelectionStyle::None;
    }
    if (subject) cell->setPrViewValueWithArrayPr(subject->PrArray);
    return cell;
  }
  // The heading is given only when a cell is made, so the two kinds need separate identifiers;
  // with a shared one, a reused cell could carry the wrong heading.
  const char* identifier = kind == 1 ? "Cell2" : "Cell3";
  auto cell = std::dynamic_pointer_cast<GoodPointCell>(table.dequeueReusableCellWithIdentifier(identifier));
  if (!cell)
    cell = std::make_shared<GoodPointCell>(identifier, kind == 1 ? "掌握较好的知识点" : "掌握较差的知识点");
  const auto& list = kind == 1 ? subject->goodOutlinesPrarray : subject->badOutlinesPrarray;
  // The lists are optional, and an absent one is shown as an empty one.
  cell->setPointPrViewWithArray(list.value_or(std::vector<nlohmann::ordered_json>{}), subject->subjectID);
  return cell;
}

std::optional<double> SVRootScrollView::heightForRowAtIndexPath(platform::TableView&,
                                                                platform::IndexPath path) {
  return path.row == 0 ? ReportSubjectInfoCell::rowHeight() : 180.0;
}

}  // namespace zorbe
