/*
 * Builds the month bar, the pager with a table per month, and the cell that draws a month's
 * subjects as bars. The bar owns the month records in nameArray; the pager finds the bar through
 * topSVMain and reads its rows from there, so new data shows once nameArray is set and the pages
 * are reloaded. Fill the bar before the pager, because the number of pages comes from nameArray.
 */
#include "reports/MonthTopScrollView.h"

#include <fmt/format.h>

#include <cmath>

#include "app/ApplicationFont.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "reports/PointPRView.h"

namespace zorbe {

using platform::Color;
using platform::Rect;

namespace {

// Returned by reference so that shareInstance can fill the same slot that resetForTesting empties.
std::shared_ptr<MonthTopScrollView>& sharedBar() {
  static std::shared_ptr<MonthTopScrollView> bar;
  return bar;
}
std::shared_ptr<PointsRootScrollView>& sharedPager() {
  static std::shared_ptr<PointsRootScrollView> pager;
  return pager;
}

constexpr double kPageHeight = 365;

}  // namespace

std::shared_ptr<MonthTopScrollView> MonthTopScrollView::shareInstance() {
  auto& bar = sharedBar();
  // The screen width is read only here, when the instance is made, and later calls return the same
  // bar.
  if (!bar) {
    const double W = platform::Screen::mainScreen().bounds().width();
    bar = std::make_shared<MonthTopScrollView>(Rect{0, 114, W, 44});
    bar->setIdentifier("monthBar");
  }
  return bar;
}

void MonthTopScrollView::resetForTesting() { sharedBar().reset(); }

void MonthTopScrollView::initWithNameButtons() {
  // No button origins yet means the buttons have not been built. Their titles come from nameArray,
  // so setNameArray has to run first.
  if (buttonOriginXArray.empty()) {
    std::vector<std::string> titles;
    for (const auto& month : nameArray)
      titles.push_back(fmt::format("{}月", platform::text::integerValue(month.month)));
    buildButtons(titles, {7, 28, 5, 42, 3, applicationFont(15), applicationFont(15)});
    for (const auto& sub : subviews()) {
      // Only the buttons are moved, as the strip may hold other subviews. 22 is half of the bar's
      // height of 44.
      if (auto button = std::dynamic_pointer_cast<platform::Button>(sub))
        button->setCenter({button->center().x, 22});
    }
    setBackgroundColor(Color::rgb255(248, 248, 248));
    showsHorizontalScrollIndicator = showsVerticalScrollIndicator = false;
    pagingEnabled = false;
    // The records end with the current month, so the sixth button, tag 105, is the one to start
    // on.
    if (auto current = buttonWithTag(105); current && !current->isSelected()) selectNameButton(*current);
    return;
  }
  // On a later fill the buttons stay, and selecting the current channel again keeps the user's
  // month.
  if (auto shown = buttonWithTag(scrollViewSelectedChannelID)) selectNameButton(*shown);
}

std::shared_ptr<PointsRootScrollView> PointsRootScrollView::shareInstance() {
  auto& pager = sharedPager();
  if (!pager) {
    const double W = platform::Screen::mainScreen().bounds().width();
    pager = std::make_shared<PointsRootScrollView>(Rect{0, 159, W, kPageHeight});
    pager->setIdentifier("monthPager");
  }
  return pager;
}

void PointsRootScrollView::resetForTesting() { sharedPager().reset(); }

void PointsRootScrollView::initWithViewsWithSVTopScrollView(const std::shared_ptr<MonthTopScrollView>& top) {
  // Pages are built once, so their number stays that of the first fill.
  if (!tableViewArray.empty()) return;
  topSVMain = top;
  // The bar and the pager get to know each other here. shared_from_this needs the pager to be held
  // by a shared_ptr, as shareInstance does.
  top->pager = std::static_pointer_cast<platform::ScrollView>(shared_from_this());
  buildPages(top->nameArray.size(), kPageHeight);
}

void PointsRootScrollView::reloadDataToTableViewPointsPr() { reloadPages(); }

// Gives a pointer into the bar's nameArray, or null if the bar is gone or the page has no record.
// setNameArray replaces the records, so the pointer must not be kept beyond the current call.
const MonthPointsModel* PointsRootScrollView::monthOf(const platform::TableView& table) const {
  auto top = std::static_pointer_cast<MonthTopScrollView>(topSVMain.lock());
  const long page = pageOf(table);
  if (!top || page < 0 || page >= static_cast<long>(top->nameArray.size())) return nullptr;
  return &top->nameArray[static_cast<std::size_t>(page)];
}

std::pair<std::string, const std::vector<SubjectPrEntry>*> PointsRootScrollView::rowOf(
    const MonthPointsModel& m, long row) const {
  // An absent list and an empty one count the same here. With both lists filled, row 0 is the
  // better and row 1 the weaker; with only one filled, that list takes row 0.
  const bool good = m.goodSubjectPrarray && !m.goodSubjectPrarray->empty();
  const bool bad = m.badSubjectPrarray && !m.badSubjectPrarray->empty();
  if (good && (row == 0 || !bad)) return {"表现较好的学科", &*m.goodSubjectPrarray};
  if (bad) return {"表现较差的学科", &*m.badSubjectPrarray};
  return {"", nullptr};
}

long PointsRootScrollView::numberOfRowsInSection(platform::TableView& table, long) {
  const auto* month = monthOf(table);
  // Not filled yet: no rows and no notice either, so "no data" does not show while a load may
  // still bring some.
  if (!month || !month->goodSubjectPrarray || !month->badSubjectPrarray) {
    showEmptyState(table, false);
    return 0;
  }
  const bool good = !month->goodSubjectPrarray->empty(), bad = !month->badSubjectPrarray->empty();
  showEmptyState(table, !good && !bad);
  // Two empty lists still give one row, but rowOf finds no list for it, so its height is 0 and
  // only the notice is seen.
  return good && bad ? 2 : 1;
}

std::shared_ptr<platform::TableViewCell> PointsRootScrollView::cellForRowAtIndexPath(
    platform::TableView& table, platform::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<SubjectPrTableViewCell>(
      table.dequeueReusableCellWithIdentifier("CellReport"));
  // The title can start empty because it is set below for new and reused cells alike.
  if (!cell) cell = std::make_shared<SubjectPrTableViewCell>("CellReport", "");
  const auto* month = monthOf(table);
  const auto [title, list] =
      month ? rowOf(*month, path.row) : std::pair<std::string, const std::vector<SubjectPrEntry>*>{};
  cell->setTitleLabel(title);
  // A row without a list passes an empty one, which also clears the bars of a reused cell.
  cell->addUIWithPrArray(list ? *list : std::vector<SubjectPrEntry>{}, false);
  return cell;
}

std::optional<double> PointsRootScrollView::heightForRowAtIndexPath(platform::TableView& table,
                                                                    platform::IndexPath path) {
  const auto* month = monthOf(table);
  if (!month) return 0;
  const auto list = rowOf(*month, path.row).second;
  if (!list) return 0;
  // Three subjects to a line of 180 points: 4 subjects give ceil(4 / 3) = 2 lines and 360 points.
  // addUIWithPrArray places its divider by the same sum, so change both together.
  return std::ceil(static_cast<double>(list->size()) / 3) * 180;
}

void PointsRootScrollView::showEmptyState(platform::TableView& table, bool shown) {
  auto existing = table.viewWithTag(4321);
  // The tag search may find the table itself; taking that for the notice would remove the whole
  // page.
  if (existing && existing.get() == &table) existing = nullptr;
  if (!shown) {
    if (existing) existing->removeFromSuperview();
    table.setBackgroundColor(Color::white());
    return;
  }
  table.setBackgroundColor(Color::rgb255(238, 238, 238));
  // The row count can be asked for many times, and this keeps a second notice from being laid over
  // the first.
  if (existing) return;
  auto empty = std::make_shared<platform::View>(table.bounds());
  empty->tag = 4321;
  empty->setIdentifier("monthEmpty");
  // Touches go through the notice to the table beneath.
  empty->setUserInteractionEnabled(false);
  const double cx = table.bounds().width() / 2, cy = table.bounds().height() / 2;
  auto picture = std::make_shared<platform::ImageView>(platform::Picture::named("empty.png"));
  picture->setCenter({cx, cy - 50});
  empty->addSubview(picture);
  auto label = std::make_shared<platform::Label>();
  label->text = "暂无数据";
  label->font = applicationFont(16);
  label->textColor = Color::rgb255(153, 153, 153);
  label->sizeToFit();
  label->setCenter({cx, cy + 30});
  empty->addSubview(label);
  table.addSubview(empty);
}

// Sets up the parts that stay for the cell's life. The divider waits hidden until addUIWithPrArray
// knows how many lines there are.
SubjectPrTableViewCell::SubjectPrTableViewCell(const std::string& reuseIdentifier, const std::string& title)
    : TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier) {
  selectionStyle = platform::TableViewCellSelectionStyle::None;
  titleLabel = std::make_shared<platform::Label>(Rect{20, 0, 200, 40});
  titleLabel->font = applicationFont(17);
  titleLabel->text = title;
  contentView()->addSubview(titleLabel);
  const double W = platform::Screen::mainScreen().bounds().width();
  divider = std::make_shared<platform::View>(Rect{0, 44, W, 1});
  divider->tag = 1234;
  divider->setBackgroundColor(Color::rgb255(212, 212, 212));
  divider->setHidden(true);
  contentView()->addSubview(divider);
}

void SubjectPrTableViewCell::setTitleLabel(const std::string& title) { titleLabel->text = title; }

void SubjectPrTableViewCell::addUIWithPrArray(const std::vector<SubjectPrEntry>& entries, bool) {
  // Loops over a copy, since removing a bar changes the subview list. The title and the divider
  // are no PointPRView and stay.
  for (const auto& sub : std::vector(contentView()->subviews())) {
    if (std::dynamic_pointer_cast<PointPRView>(sub)) sub->removeFromSuperview();
  }
  double x = 50;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const std::size_t line = k / 3, column = k % 3;
    if (column == 0) x = 50;
    const auto& entry = entries[k];
    auto bar =
        std::make_shared<PointPRView>(Rect{x, 50 + 140.0 * static_cast<double>(line), 20, 90},
                                      platform::text::doubleValue(platform::text::valueText(entry, "Pr")),
                                      platform::text::valueText(entry, "SubjectName"));
    contentView()->addSubview(bar);
    bar->addGesToReportMonthWithSubjectID(platform::text::valueText(entry, "SubjectID"));
    bar->setIdentifier("subjectPr" + platform::text::valueText(entry, "SubjectID"));
    x += 20 + 75;
  }
  const double lines = std::ceil(static_cast<double>(entries.size()) / 3);
  const double W = platform::Screen::mainScreen().bounds().width();
  // Puts the divider at the row's lower edge, for example at 360 for two lines.
  divider->setFrame({0, lines * 180, W, 1});
  divider->setHidden(entries.empty());
}

}  // namespace zorbe
