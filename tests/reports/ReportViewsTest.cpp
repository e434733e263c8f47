/*
 * Checks the report views against exact texts, frames and requests: the trend chart, the
 * percentile bar, the month bar with its pager, and the subject report screen. The chart is built
 * straight from numbers, while the month views are filled in memory and the subject report reads
 * cache files written before it opens. The month and subject views are shared instances, so the
 * fixtures reset them before use and the tests then reach the same objects through
 * shareInstance(). Moves and replies finish on the main run loop, so a test turns the loop for a
 * fixed time before it looks at the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/noDataView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"
#include "reports/GoodPointCell.h"
#include "reports/MonthTopScrollView.h"
#include "reports/PointPRView.h"
#include "reports/QVLineGraphView.h"
#include "reports/QVRootController.h"
#include "reports/ReportSubjectInfoCell.h"
#include "reports/ReportSubjectViewController.h"
#include "reports/SVTopScrollView.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using platform::Rect;

// Hidden labels are skipped and the order of the rest is kept, so a test can compare one list and
// cover both text and visibility.
std::vector<std::string> visibleTexts(const std::vector<std::shared_ptr<platform::Label>>& labels) {
  std::vector<std::string> out;
  for (const auto& label : labels)
    if (!label->isHidden()) out.push_back(label->text);
  return out;
}

// The chart of the trend screen: labels, grid, line, points and their ranks.
TEST(TrendChartTest, LabelsLayersAndPoints) {
  // Builds a laid-out chart from a maximum and one count per day. Days are numbered from 1 and the
  // rank of day i + 1 is 100 + i, so ranks can't be mistaken for counts. The range, the x values
  // and the plot are all in place before setupTheView, which is given only the ranks.
  auto chart = [](int maximum, std::vector<long long> counts) {
    auto graph = std::make_shared<QVLineGraphView>(Rect{0, 0, 568, 320});
    graph->yAxisRange = maximum;
    auto plot = std::make_shared<QVPlot>();
    std::vector<long long> ranks;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      graph->xAxisValues.push_back(std::to_string(i + 1));
      plot->plottingValues.emplace_back(static_cast<long long>(i + 1), counts[i]);
      ranks.push_back(static_cast<long long>(100 + i));
    }
    graph->addPlot(plot);
    graph->setupTheView(ranks);
    return std::pair{graph, plot};
  };
  // The y labels of the maximum 10, bottom to top.
  auto [ten, tenPlot] = chart(10, {0, 10, 5});
  std::vector<std::string> ys = visibleTexts(ten->yLabels);
  // Ten labels over a range of 10 make nine steps of 10/9, and these texts are the rounded values:
  // the fifth is 4.44, shown as 4, the sixth 5.56, shown as 6. That is why no 5 appears.
  EXPECT_EQ(ys, (std::vector<std::string>{"0", "1", "2", "3", "4", "6", "7", "8", "9", "10"}));
  // A row is 28.6 high: the view's 320 less 34, in ten parts. The top line is one row down and the
  // bottom line ten rows down, at 286, so the ten labels are spread over nine intervals.
  const double row = (320.0 - 34) / 10;
  EXPECT_NEAR(ten->yLabels.back()->center().y, row * 1, 1e-9);  // d = 9 on the top line
  // A count equal to the maximum on the top line, 0 on the bottom line.
  EXPECT_EQ(tenPlot->xPoints[1].y, std::ceil(row));
  // The maximum is rounded up, from 28.6 to 29, whereas 286 is already whole.
  EXPECT_EQ(tenPlot->xPoints[0].y, 320 - 34);
  // Layers in z order: grid, fill, line (animated over a second), points.
  auto layers = ten->layers->layersInDrawingOrder();
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(layers[0]->name, "grid");
  EXPECT_EQ(layers[1]->name, "fill");
  EXPECT_EQ(layers[2]->name, "line");
  EXPECT_EQ(layers[3]->name, "points");
  // One path element for each of the three days.
  EXPECT_EQ(layers[3]->path.elements().size(), 3u);
  // The animation is looked up on the container by property and layer name together, not on the
  // line layer itself.
  const auto* animation = ten->layers->animationForKey("strokeEnd.line");
  ASSERT_TRUE(animation);
  EXPECT_EQ(animation->duration, 1);
  EXPECT_EQ(animation->values, (std::vector<double>{0, 1}));
  // The canvas draws them: one stroke for the grid, a fill, the line, then the circles.
  const auto& commands = ten->layers->displayedCanvas().commands();
  std::vector<std::string> ops;
  for (const auto& c : commands) ops.push_back(c.op);
  // Four layers give five commands because the points layer is both filled and stroked.
  EXPECT_EQ(ops, (std::vector<std::string>{"stroke", "fill", "stroke", "fill", "stroke"}));
  EXPECT_EQ(visibleTexts(ten->pointLabels), (std::vector<std::string>{"100", "101", "102"}));

  // With 11 days the even days' ranks are hidden; their buttons stay.
  auto [eleven, elevenPlot] = chart(10, std::vector<long long>(11, 1));
  // Days 1, 3, 5, 7, 9 and 11 keep their rank, which makes six; index 1 is day 2. The eleven
  // buttons below show that a day without a visible rank still has its own.
  EXPECT_EQ(visibleTexts(eleven->pointLabels).size(), 6u);
  EXPECT_TRUE(eleven->pointLabels[1]->isHidden());
  EXPECT_EQ(eleven->findAll([](const platform::View& v) { return v.typeName() == "Button"; }).size(), 11u);

  // No days: the grid alone.
  auto [none, nonePlot] = chart(10, {});
  EXPECT_EQ(none->layers->sublayers().size(), 1u);
  EXPECT_TRUE(none->pointLabels.empty());
}

// The percentile bar, the month rows and the pages.
class MonthPagerTest : public ContentTest {
 protected:
  // The resets come before shareInstance(), or bar_ and pager_ would go on holding the instances
  // from before the reset.
  void SetUp() override {
    ContentTest::SetUp();
    MonthTopScrollView::resetForTesting();
    PointsRootScrollView::resetForTesting();
    window_ = std::make_shared<platform::Window>();
    window_->makeKeyAndVisible();
    bar_ = MonthTopScrollView::shareInstance();
    pager_ = PointsRootScrollView::shareInstance();
    pager_->tag = 9999;
    window_->addSubview(bar_);
    window_->addSubview(pager_);
  }
  // The order matters: the bar gets its months before it builds buttons for them, and the pager is
  // handed the bar once it is filled. The layout pass at the end lets frames and offsets be read
  // at once. A test may call this again to refill the same two views.
  void fill(std::vector<MonthPointsModel> months) {
    bar_->setNameArray(std::move(months));
    bar_->initWithNameButtons();
    pager_->initWithViewsWithSVTopScrollView(bar_);
    pager_->reloadDataToTableViewPointsPr();
    window_->layoutIfNeeded();
  }
  // Six months in ascending order, fixed so that the clock plays no part; "12" at index 5 stands
  // for the current one. Both subject lists are present in each month, the good one empty and the
  // weak one as given, so by default a month has data but no subjects.
  static std::vector<MonthPointsModel> months(std::vector<SubjectPrEntry> weak = {}) {
    std::vector<MonthPointsModel> out;
    for (const char* m : {"07", "08", "09", "10", "11", "12"}) {
      MonthPointsModel model;
      model.month = m;
      model.goodSubjectPrarray.emplace();
      model.badSubjectPrarray = weak;
      out.push_back(model);
    }
    return out;
  }
  // The predicate never holds, so each turn runs to its 120 ms limit, about half a second in all.
  // That leaves time for a move that starts only when another has ended.
  void settleAnimations() {
    for (int i = 0; i < 4; ++i)
      platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(120));
  }

  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<MonthTopScrollView> bar_;
  std::shared_ptr<PointsRootScrollView> pager_;
};

TEST_F(MonthPagerTest, PercentileBarColoursAndFrames) {
  struct Case {
    double pr;
    const char* value;
    bool gold;
    double lineY;
  };
  // The line sits at 90 * (1 - pr / 100) - 1, so 50 gives 44 and 49.6 gives 44.36. The colour
  // follows the exact value and the text the rounded one: 49.6 reads "50" but is not gold, while
  // 50 itself is. At 100 the line lies one point above the bar's top edge.
  for (const Case& c : {Case{50, "50", true, 90 * 0.5 - 1}, Case{49.6, "50", false, 90 * (1 - 0.496) - 1},
                        Case{100, "100", true, -1}, Case{0, "0", false, 89}}) {
    SCOPED_TRACE(c.pr);
    PointPRView bar(Rect{50, 50, 20, 90}, c.pr, "数学");
    EXPECT_EQ(bar.prValueLabel->text, c.value);
    EXPECT_EQ(bar.prValueView->backgroundColor(),
              c.gold ? platform::Color::rgb255(255, 213, 7) : platform::Color::rgb255(242, 109, 110));
    EXPECT_NEAR(bar.prValueView->frame().y(), c.lineY, 1e-9);
    EXPECT_EQ(bar.prValueView->frame().x(), -25);
  }
}

TEST_F(MonthPagerTest, FourWeakSubjectsMakeOneRowOfTwoLines) {
  std::vector<SubjectPrEntry> weak;
  for (int i = 0; i < 4; ++i) weak.push_back({{"SubjectID", 200 + i}, {"SubjectName", "学科"}, {"Pr", "20"}});
  fill(months(weak));
  auto& page = *pager_->tableViewArray[5];
  // The empty good list takes no row, so the weak subjects are row 0 and not row 1.
  ASSERT_EQ(pager_->numberOfRowsInSection(page, 0), 1);
  EXPECT_EQ(pager_->heightForRowAtIndexPath(page, {0, 0}), 360);
  auto cell = std::dynamic_pointer_cast<SubjectPrTableViewCell>(pager_->cellForRowAtIndexPath(page, {0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->titleLabel->text, "表现较差的学科");
  std::vector<std::pair<double, double>> origins;
  for (const auto& sub : cell->contentView()->subviews())
    if (auto bar = std::dynamic_pointer_cast<PointPRView>(sub))
      origins.emplace_back(bar->frame().x(), bar->frame().y());
  // Three bars fit on a line, 95 apart, and the fourth starts again at x 50, 140 lower.
  EXPECT_EQ(origins, (std::vector<std::pair<double, double>>{{50, 50}, {145, 50}, {240, 50}, {50, 190}}));
  EXPECT_FALSE(cell->divider->isHidden());
  EXPECT_FALSE(page.findById("monthEmpty"));
}

TEST_F(MonthPagerTest, EmptyMonthsComeAndGoAndTheSelectionStays) {
  fill(months());
  // The current month is selected at the first build, the bar keeping it in view.
  settleAnimations();
  // Ids are 100 plus the month's index and pages are 320 wide, so the last of six months is id 105
  // at offset 1600.
  EXPECT_EQ(bar_->userSelectedChannelID, 105);
  EXPECT_EQ(bar_->scrollViewSelectedChannelID, 105);
  EXPECT_EQ(pager_->contentOffset().x, 5 * 320);
  // The same as saying that the button's right edge, less the scroll offset, is within the 320
  // wide bar.
  EXPECT_LE(bar_->buttonOriginXArray[5] - bar_->contentOffset().x, 320 - bar_->buttonWithArray[5]);
  auto& page = *pager_->tableViewArray[2];
  // Called for its effect on the page, so the count is dropped: the empty mark is looked for right
  // after.
  pager_->numberOfRowsInSection(page, 0);
  EXPECT_TRUE(page.findById("monthEmpty"));
  // Tapping another month moves the underline and then the page; a second visit keeps the month.
  bar_->buttonWithTag(102)->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  settleAnimations();
  EXPECT_EQ(pager_->contentOffset().x, 2 * 320);
  EXPECT_EQ(bar_->shadowImageView->frame().x(), bar_->buttonOriginXArray[2]);
  auto later = months({{{"SubjectID", 202}, {"SubjectName", "数学"}, {"Pr", "12"}}});
  // The second build must not jump back to the current month, 105, as the first one did.
  fill(later);
  settleAnimations();
  EXPECT_EQ(bar_->scrollViewSelectedChannelID, 102);
  // The page reference was taken before the refill, so this also relies on the pager keeping its
  // page views instead of replacing them.
  EXPECT_EQ(pager_->numberOfRowsInSection(page, 0), 1);
  EXPECT_FALSE(page.findById("monthEmpty"));
  // A swipe of the pager selects its page's month; the pages' own scrolling does not.
  page.dragFromUser({0, 100});
  EXPECT_EQ(bar_->scrollViewSelectedChannelID, 102);
  // One page width to the right, from index 2 to index 3. The buttons must follow as well, with
  // the old one deselected.
  pager_->dragFromUser({320, 0});
  settleAnimations();
  EXPECT_EQ(bar_->scrollViewSelectedChannelID, 103);
  EXPECT_TRUE(bar_->buttonWithTag(103)->isSelected());
  EXPECT_FALSE(bar_->buttonWithTag(102)->isSelected());
}

TEST_F(MonthPagerTest, BarsOpenTheSubjectReportOfAPositiveId) {
  auto root = std::make_shared<platform::ViewController>();
  auto nav = std::make_shared<platform::NavigationController>(root);
  window_->setRootViewController(nav);
  // The bar is handed no controller of its own; root is made the current one so that a push lands
  // on the stack checked below.
  Single::sharedSingle().currentVC = root;
  // Zero, text, a negative number and an empty id must each leave the stack at its root alone.
  for (const char* id : {"0", "abc", "-3", ""}) {
    PointPRView bar(Rect{0, 0, 20, 90}, 50, "x");
    auto shared = std::make_shared<PointPRView>(Rect{0, 0, 20, 90}, 50, "x");
    shared->addGesToReportMonthWithSubjectID(id);
    std::static_pointer_cast<platform::TapGestureRecognizer>(shared->gestureRecognizers()[0])->tap();
    EXPECT_EQ(nav->viewControllers().size(), 1u) << id;
  }
  auto shared = std::make_shared<PointPRView>(Rect{0, 0, 20, 90}, 50, "x");
  shared->addGesToReportMonthWithSubjectID("203");
  std::static_pointer_cast<platform::TapGestureRecognizer>(shared->gestureRecognizers()[0])->tap();
  auto report = std::dynamic_pointer_cast<ReportSubjectViewController>(nav->topViewController());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->currentSubjectID, "203");
}

// The subject report over the caches, and the month bars' request.
class SubjectReportTest : public ContentTest {
 protected:
  // The plain root controller gives the tests something to pop back to between two subject
  // reports.
  void SetUp() override {
    ContentTest::SetUp();
    SVTopScrollView::resetForTesting();
    SVRootScrollView::resetForTesting();
    Single::sharedSingle().systemConfig()->setAccessToken("subject-token");
    nav_ = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    window_ = std::make_shared<platform::Window>();
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
  }
  // The file is named after the pupil, 7, and the folder tells which cache it is: subjectPr for
  // the ranks by month, pointsPr for the outlines.
  static void write(const char* folder, const std::string& text) {
    const auto path = platform::Sandbox::documents() / "report" / folder / "7.txt";
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(path, text));
  }
  // The id is set before the push, since the screen reads it while it opens. Without an argument
  // it stays empty and no subject is asked for.
  std::shared_ptr<ReportSubjectViewController> open(const std::string& subjectID = {}) {
    auto screen = std::make_shared<ReportSubjectViewController>();
    screen->currentSubjectID = subjectID;
    nav_->pushViewController(screen, false);
    settle();
    return screen;
  }
  // Half a second of run loop in five turns, for the cache reads, replies and moves that follow an
  // appearance or a tap.
  static void settle() {
    for (int i = 0; i < 5; ++i)
      platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
  }
  // Three subjects with ids 202, 203 and 204, each with one rank in the current month: 100, 49 and
  // -2. The month follows the clock but the year is always 2015. The value still turns up in the
  // last bar, so bars are matched by month alone, and the year can be recognised later in the
  // request.
  static std::string subjects() {
    ordered_json list = ordered_json::array();
    const auto months = MonthPointsModel::sixMonthsTo(platform::time::now());
    int i = 0;
    for (const char* name : {"数学", "英语", "物理"}) {
      list.push_back({{"SubjectID", 202 + i},
                      {"SubjectName", name},
                      {"PrInfo", ordered_json::array(
                                     {{{"Year", 2015}, {"Month", months[5].month}, {"Pr", 100 - 51 * i}}})}});
      ++i;
    }
    return list.dump();
  }

  StandinFixture standin_;
  std::shared_ptr<platform::NavigationController> nav_;
  std::shared_ptr<platform::Window> window_;
};

TEST_F(SubjectReportTest, OpensOnTheGivenSubjectOnceTheOutlinesAreRead) {
  write("subjectPr", subjects());
  write(
      "pointsPr",
      R"([{"SubjectName":"物理","GoodOutlines":[],"BadOutlines":[{"OutlineID":1,"OutlineName":"力","Pr":10,"QuestionCount":4},
      {"OutlineID":2,"OutlineName":"光","Pr":30,"QuestionCount":4},{"OutlineID":3,"OutlineName":"电","Pr":30,"QuestionCount":4},
      {"OutlineID":4,"OutlineName":"热","Pr":30,"QuestionCount":4},{"OutlineID":5,"OutlineName":"声","Pr":30,"QuestionCount":4}]}])");
  auto screen = open("204");
  auto bar = SVTopScrollView::shareInstance();
  auto pager = SVRootScrollView::shareInstance();
  ASSERT_EQ(bar->nameArray.size(), 3u);
  // Subject 204 is the third in the cache, index 2, hence id 102 and the third page.
  EXPECT_EQ(bar->scrollViewSelectedChannelID, 102);
  EXPECT_EQ(pager->contentOffset().x, 2 * 320);
  auto& page = *pager->tableViewArray[2];
  // The chart is row 0. The empty good list takes no row, so the weak outlines come straight after
  // it.
  ASSERT_EQ(pager->numberOfRowsInSection(page, 0), 2);
  auto outlines = std::dynamic_pointer_cast<GoodPointCell>(pager->cellForRowAtIndexPath(page, {0, 1}));
  ASSERT_TRUE(outlines);
  EXPECT_EQ(outlines->titleLabel->text, "掌握较差的知识点");
  // Five outlines at 95 each, the same spacing as the subject bars of the month pager.
  EXPECT_EQ(outlines->prScrollView->contentSize().width, 475);
  // The chart row: 100 reaches the "100" line; 49 red, 0 shows nothing.
  auto chart = std::dynamic_pointer_cast<ReportSubjectInfoCell>(
      pager->cellForRowAtIndexPath(*pager->tableViewArray[0], {0, 0}));
  ASSERT_TRUE(chart);
  const double u = ReportSubjectInfoCell::rowHeight() / 7;
  // The row is divided into seven units. The frame starts 20 above the "100" line, at one unit
  // plus 10, and ends at the zero line, at six units plus 10, so the scale covers five units.
  EXPECT_NEAR(chart->bars[5]->frame().y(), u * 1 + 10 - 20, 1e-9);
  EXPECT_NEAR(chart->bars[5]->frame().maxY(), u * 6 + 10, 1e-9);
  EXPECT_EQ(chart->bars[5]->displayText(), "100");
  // Index 0 is the oldest month, for which the cache has no entry: no text and no height.
  EXPECT_EQ(chart->bars[0]->displayText(), "");
  EXPECT_EQ(chart->bars[0]->prView->frame().height(), 0);
  auto english = std::dynamic_pointer_cast<ReportSubjectInfoCell>(
      pager->cellForRowAtIndexPath(*pager->tableViewArray[1], {0, 0}));
  // English has 49, just under the middle.
  EXPECT_EQ(english->bars[5]->valueLabel->textColor, platform::Color::rgb255(208, 97, 100));
  EXPECT_FALSE(screen->emptyView);

  // An unknown id leaves the first subject.
  nav_->popToRootViewControllerAnimated(false);
  open("999");
  // The bar is the same shared one that stood at 102 a moment ago, so the selection of the earlier
  // visit must not carry over.
  EXPECT_EQ(SVTopScrollView::shareInstance()->scrollViewSelectedChannelID, 100);
}

TEST_F(SubjectReportTest, EmptyStateComesAndGoesAndNoOutlineCacheKeepsTheFirstSubject) {
  // A cache that can be read but lists no subject, as opposed to a missing file.
  write("subjectPr", "[]");
  auto screen = open("203");
  ASSERT_TRUE(screen->emptyView);
  EXPECT_TRUE(SVTopScrollView::shareInstance()->nameArray.empty());
  // Exactly one, so the empty state is not stacked on itself while the screen opens.
  EXPECT_EQ(
      screen->view()->findAll([](const platform::View& v) { return v.typeName() == "noDataView"; }).size(),
      1u);
  write("subjectPr", subjects());
  // The same screen appears again over the new cache, which shows that the files are read on each
  // appearance and not just on the first.
  screen->viewWillAppear(false);
  settle();
  EXPECT_FALSE(screen->emptyView);
  EXPECT_TRUE(
      screen->view()->findAll([](const platform::View& v) { return v.typeName() == "noDataView"; }).empty());
  // No outline cache: the chart rows only, the first subject stays.
  EXPECT_EQ(SVTopScrollView::shareInstance()->scrollViewSelectedChannelID, 100);
  EXPECT_EQ(SVRootScrollView::shareInstance()->numberOfRowsInSection(
                *SVRootScrollView::shareInstance()->tableViewArray[0], 0),
            1);
}

TEST_F(SubjectReportTest, AMonthBarAsksForItsMonthOfTheSubjectOnShow) {
  write("subjectPr", subjects());
  standin_.script(
      "/report/getusersubjectgoodandbadoutlineprs",
      standin::StandinScript::text(
          R"([{"SubjectName":"数学","GoodOutlines":[{"OutlineID":1,"OutlineName":"有理数","Pr":80,"QuestionCount":2}]}])"));
  auto screen = open();
  auto pager = SVRootScrollView::shareInstance();
  auto chart = std::dynamic_pointer_cast<ReportSubjectInfoCell>(
      pager->cellForRowAtIndexPath(*pager->tableViewArray[0], {0, 0}));
  // A month without a rank sends nothing and the indicator stays still.
  std::static_pointer_cast<platform::TapGestureRecognizer>(chart->bars[0]->gestureRecognizers()[0])->tap();
  // Checked before the run loop turns, so this is the direct effect of the tap.
  EXPECT_FALSE(screen->activity->isAnimating());
  std::static_pointer_cast<platform::TapGestureRecognizer>(chart->bars[5]->gestureRecognizers()[0])->tap();
  EXPECT_TRUE(screen->activity->isAnimating());
  settle();
  // The reply has been handled by now, and the indicator must stop with it.
  EXPECT_FALSE(screen->activity->isAnimating());
  const auto requests = standin_.requestsTo("/report/getusersubjectgoodandbadoutlineprs");
  // One request in total: neither opening the screen nor the tap on the empty month sent any.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].param("subjectid"), "202");
  // The year comes from the cached entry of the tapped month and not from the clock.
  EXPECT_EQ(requests[0].param("begindate")->substr(0, 4), "2015");
  // The reply adds the good outlines below the chart; it has no weak list, which therefore takes
  // no row.
  EXPECT_EQ(pager->numberOfRowsInSection(*pager->tableViewArray[0], 0), 2);
}

}  // namespace
}  // namespace zorbe::test
