// The report tab, the study report, the new practice, the weekly paper tile and the timetable, each
// driven as a pupil drives it on the real start-up while the stand-in gives the bad replies.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/BookView.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/VBTitleButton.h"
#include "content/CurrentUser.h"
#include "content/Paper.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "practice/MissionCenterViewController.h"
#include "practice/MissionCollectionView.h"
#include "practice/NewExamViewController.h"
#include "practice/SelectMissonAction.h"
#include "reports/NewReportViewController.h"
#include "reports/ReportRequestData.h"
#include "reports/ReportResultViewController.h"
#include "reports/ScoreView.h"
#include "reports/StudyReportViewController.h"
#include "settings/AlertMsgView.h"
#include "settings/ClassChartViewController.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
#include "standin/handlers/StandinEndpoints.h"
#include "sync/DownLoadAndUpdateService.h"
#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

// --- steps every screen here takes ---

std::shared_ptr<platform::NavigationController> stackOf(
    const std::shared_ptr<platform::ViewController>& tab) {
  auto* navigation = tab ? tab->navigationController() : nullptr;
  return navigation ? std::static_pointer_cast<platform::NavigationController>(navigation->shared_from_this())
                    : nullptr;
}

template <typename Screen>
std::shared_ptr<Screen> topOf(const std::shared_ptr<platform::ViewController>& tab) {
  auto stack = stackOf(tab);
  return stack ? std::dynamic_pointer_cast<Screen>(stack->topViewController()) : nullptr;
}

// Runs the loop, and the clock for the screens' animations and pauses, until `done`; false after
// about ten seconds.
bool settleUntil(ScreenRepliesTest& test, const std::function<bool()>& done) {
  for (int i = 0; i < 100 && !done(); ++i) {
    platform::RunLoop::main().runUntil(done, std::chrono::milliseconds(100));
    if (!done()) test.advance(0.1);
  }
  test.driver.settle();
  return done();
}

// Lets the background work end, with the work it queued in turn, and what it handed the screen.
void drainBackground(ScreenRepliesTest& test) {
  for (int round = 0; round < 3; ++round) {
    platform::waitForGlobalQueues();
    test.driver.settle();
  }
}

bool tapText(ScreenRepliesTest& test, const std::string& target) {
  auto view = test.driver.find(target);
  return view && test.driver.tap(*view);
}

// --- the report tab: the rankings and the trend ---

// What the question-count half shows: the three lists and the chart input.
struct RankFigures {
  std::vector<std::string> all, province, friends;
  TrendInput trend;
  bool operator==(const RankFigures& other) const {
    return all == other.all && province == other.province && friends == other.friends &&
           trend.arrayForX == other.trend.arrayForX && trend.arrayForY == other.trend.arrayForY &&
           trend.arrayForP == other.trend.arrayForP && trend.maxForY == other.trend.maxForY;
  }
};

std::ostream& operator<<(std::ostream& out, const RankFigures& figures) {
  auto list = [&](const char* name, const std::vector<std::string>& names) {
    out << name << ": " << names.size() << (names.empty() ? "" : " from " + names.front()) << "; ";
  };
  list("all", figures.all);
  list("province", figures.province);
  list("friends", figures.friends);
  return out << "trend days " << figures.trend.arrayForX.size() << " max " << figures.trend.maxForY;
}

std::vector<std::string> namesOf(const std::vector<Rank>& ranks) {
  std::vector<std::string> names;
  for (const auto& rank : ranks) names.push_back(rank.userName + "/" + rank.UserID + "/" + rank.totalCount);
  return names;
}

std::shared_ptr<NewReportViewController> reportTab() {
  return std::dynamic_pointer_cast<NewReportViewController>(Single::sharedSingle().reportVC);
}

RankFigures shownFigures(const NewReportViewController& tab) {
  return {namesOf(tab.rankView->rankArray), namesOf(tab.rankView->provinceRankArray),
          namesOf(tab.rankView->friendRankArray), tab.rankView->trend};
}

// The cache files of the rankings and the trend, and what the first appearance showed from them.
struct ReportTabState {
  std::map<std::string, std::string> files;
  RankFigures figures;
};
ReportTabState reportTabBefore;

// Each cache file as a hash and its beginning (enough to tell a replaced file, short to print).
std::map<std::string, std::string> rankFiles() {
  std::map<std::string, std::string> files;
  for (const auto& [folder, prefix] : std::vector<std::pair<std::string, std::string>>{
           {"rankList", ""}, {"provinceRankList", ""}, {"friendRankList", ""}, {"QVLineList", "Line"}}) {
    const auto text = platform::readFile(ReportRequestData::reportFile(folder, prefix));
    files[folder] =
        text ? std::to_string(std::hash<std::string>{}(*text)) + " " + text->substr(0, 24) : "none";
  }
  return files;
}

// Signs in and opens the report tab, whose first appearance stores the stand-in's rankings.
void openReportTab(ScreenRepliesTest& test) {
  test.signInDemoPupil();
  ASSERT_TRUE(test.driver.selectTab(2));
  auto tab = reportTab();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(settleUntil(test, [&] { return tab->loadsRunning == 0; }));
  reportTabBefore = {rankFiles(), shownFigures(*tab)};
  for (const auto& [folder, text] : reportTabBefore.files)
    ASSERT_NE(text, "none") << folder << " was not stored";
  ASSERT_FALSE(reportTabBefore.figures.all.empty());
  ASSERT_FALSE(reportTabBefore.figures.trend.arrayForX.empty());
}

// The pupil leaves the tab and comes back: every appearance asks again. No reply justifies a new
// file; the lists and the chart stay the cached ones, the indicator stops, nothing is said.
std::optional<std::string> reappearReportTab(ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
                                             const BadReply& bad) {
  // Both rankings of that endpoint (nationwide and province) get the reply.
  if (&endpoint == &endpoints::report_gettopicranking) test.standin.script(endpoint.path, bad.make(endpoint));
  auto tab = reportTab();
  EXPECT_TRUE(test.driver.selectTab(1));
  EXPECT_TRUE(test.driver.selectTab(2));
  EXPECT_TRUE(settleUntil(test, [&] { return tab->loadsRunning == 0; })) << "the tab never settled";
  test.standin.server().clearScripts();
  EXPECT_EQ(rankFiles(), reportTabBefore.files) << "a bad reply replaced a cache file";
  EXPECT_EQ(shownFigures(*tab), reportTabBefore.figures);
  EXPECT_FALSE(tab->activity->isAnimating());
  EXPECT_TRUE(tab->toReportBtn->isUserInteractionEnabled());
  EXPECT_EQ(ScreenRepliesTest::shownAlertMessage(), "");
  EXPECT_FALSE(SIAlertView::currentAlertView());
  return std::nullopt;
}

// --- the study report of a paper, opened from its result screen ---

std::string studyPaperID;

std::shared_ptr<platform::ViewController> missionCentre() { return Single::sharedSingle().missionCenterVC; }

// The pupil has a homework paper; signs in and opens its result screen on the mission centre's stack
// (the result screen that finishing the paper would open).
void openResultScreen(ScreenRepliesTest& test) {
  standin::StandinPapers::Homework homework;
  homework.userID = "10001";  // the demo pupil
  homework.paperName = "十题小测";
  ASSERT_TRUE(standin::StandinPapers::giveHomework(test.standin.server().store(), homework,
                                                   test.standin.server().now()));
  test.signInDemoPupil();
  // The sign-in's synchronisation stores the pupil's papers.
  std::vector<std::shared_ptr<Paper>> papers;
  ASSERT_TRUE(settleUntil(test, [&] {
    if (DownLoadAndUpdateService::isRunning()) return false;
    papers = Paper::GetPaperArrayFromSQLFrom({{"userID", currentUserID()}}, false);
    return !papers.empty();
  })) << "the pupil has no paper";
  auto paper = papers.front();
  studyPaperID = paper->paperID;
  auto result = std::make_shared<ReportResultViewController>();
  result->currentPaper = paper;
  auto stack = stackOf(missionCentre());
  ASSERT_TRUE(stack);
  stack->pushViewController(result, false);
  test.driver.settle();
}

struct StudyReportShown {
  std::string number, verdict;
  std::size_t strong = 0, weak = 0;
};

StudyReportShown shownStudyReport(StudyReportViewController& report) {
  StudyReportShown shown;
  if (auto verdict = std::dynamic_pointer_cast<platform::Label>(report.view()->findById("verdict")))
    shown.verdict = verdict->text;
  if (auto band = report.view()->findById("studyBand")) {
    // The band holds the ring, the number over it and the verdict.
    const auto verdict = band->findById("verdict");
    for (const auto& view : band->subviews())
      if (auto label = std::dynamic_pointer_cast<platform::Label>(view); label && view != verdict)
        shown.number = label->text;
  }
  std::size_t row = 0;
  for (const auto& view : report.view()->subviews()) {
    auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(view);
    if (!scroll) continue;
    std::size_t rings = 0;
    for (const auto& item : scroll->subviews())
      rings += std::dynamic_pointer_cast<CuteScoreView>(item) != nullptr;
    (row++ == 0 ? shown.strong : shown.weak) = rings;
  }
  return shown;
}

// The pupil taps "牛值" on the result screen; the report builds from what it could read (a bad rank
// reads as 0, bad outlines as none), the overlay goes, nothing is said; back to the result screen.
// The other request of the pair gets a good reply, so that what the screen took shows.
std::optional<std::string> openStudyReport(ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
                                           const BadReply&) {
  const bool badRank = &endpoint == &endpoints::report_getpaperpr;
  if (badRank) {
    test.standin.script(
        "/report/getpaperoutlinepr/" + studyPaperID,
        StandinScript::json(ordered_json::array({{{"OutlineName", "有理数"}, {"CurrentPr", 90}},
                                                 {{"OutlineName", "名词"}, {"CurrentPr", 30}},
                                                 {{"OutlineName", "方程"}, {"CurrentPr", 75}}})));
  } else {
    test.standin.script("/report/getpaperpr/" + studyPaperID, StandinScript::json({{"currentpr", 85}}));
  }
  EXPECT_TRUE(tapText(test, "#btn_niuzhi"));
  std::shared_ptr<StudyReportViewController> report;
  EXPECT_TRUE(settleUntil(test, [&] {
    report = topOf<StudyReportViewController>(missionCentre());
    return report && report->view()->findById("studyBand");
  })) << "the study report never built";
  if (!report) return std::nullopt;
  const auto shown = shownStudyReport(*report);
  if (badRank) {
    EXPECT_EQ(shown.number, "0");
    EXPECT_EQ(shown.verdict, StudyReportViewController::verdictOf(0));
    EXPECT_EQ(shown.strong, 2u);
    EXPECT_EQ(shown.weak, 1u);
  } else {
    EXPECT_EQ(shown.number, "85");
    EXPECT_EQ(shown.verdict, StudyReportViewController::verdictOf(85));
    EXPECT_EQ(shown.strong, 0u);
    EXPECT_EQ(shown.weak, 0u);
  }
  const auto overlay = platform::ProgressHUD::current();
  EXPECT_FALSE(overlay && overlay->isShowing()) << "the overlay stayed";
  EXPECT_EQ(ScreenRepliesTest::shownAlertMessage(), "");
  EXPECT_TRUE(tapText(test, "back_n"));
  EXPECT_TRUE(
      settleUntil(test, [&] { return topOf<ReportResultViewController>(missionCentre()) != nullptr; }));
  return std::nullopt;
}

// --- the new practice: the outline ranks of the subject chosen ---

struct PracticeState {
  std::string subjectID;
  std::vector<std::string> ranks;  // outline id and rank, as the rows show them
};
PracticeState practiceBefore;

std::shared_ptr<NewExamViewController> newPractice() { return topOf<NewExamViewController>(missionCentre()); }

std::vector<std::string> shownRanks(const NewExamViewController& screen) {
  std::vector<std::string> ranks;
  for (const auto& outline : screen.outLineData) ranks.push_back(outline->OutLineID + ":" + outline->Pr);
  return ranks;
}

void chooseShownSubject(ScreenRepliesTest& test, NewExamViewController& screen) {
  ASSERT_TRUE(test.driver.tap(*screen.subjectChoiceBtn));
  ASSERT_TRUE(settleUntil(test, [&] { return screen.subjectTable != nullptr; }));
  long row = 0;
  while (row < static_cast<long>(screen.subjectData.size()) &&
         screen.subjectData[static_cast<std::size_t>(row)]->SubjectID != screen.currentSubject->SubjectID)
    ++row;
  ASSERT_LT(row, static_cast<long>(screen.subjectData.size()));
  screen.subjectTable->selectRowFromUser({0, row});
}

// Signs in, opens the new practice from the mission centre's add tile, and chooses the subject
// shown once, the service ranking its first outline: the ranks the rows then show are kept.
void openNewPractice(ScreenRepliesTest& test) {
  test.signInDemoPupil();
  ASSERT_TRUE(tapText(test, "add"));
  std::shared_ptr<NewExamViewController> screen;
  ASSERT_TRUE(settleUntil(test, [&] { return (screen = newPractice()) != nullptr; }));
  ASSERT_TRUE(screen->currentSubject);
  ASSERT_FALSE(screen->outLineData.empty());
  practiceBefore = {screen->currentSubject->SubjectID, {}};
  const std::string path = endpoints::question_outlinepr_m.path + "/" + practiceBefore.subjectID;
  test.standin.script(
      path,
      StandinScript::json(ordered_json::array({{{"id", std::stoll(screen->outLineData.front()->OutLineID)},
                                                {"pr", 64},
                                                {"subjectid", std::stoll(practiceBefore.subjectID)}}})));
  chooseShownSubject(test, *screen);
  ASSERT_TRUE(settleUntil(test, [&] { return !test.standin.requestsTo(path).empty(); }));
  drainBackground(test);
  ASSERT_EQ(screen->outLineData.front()->Pr, "64");
  practiceBefore.ranks = shownRanks(*screen);
}

// The pupil chooses the shown subject again from the title's list: the ranks are asked for; a bad
// reply stores none and the rows keep the ranks they showed.
std::optional<std::string> rechooseSubject(ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
                                           const BadReply&) {
  auto screen = newPractice();
  EXPECT_TRUE(screen) << "the new practice is not on top";
  if (!screen) return std::nullopt;
  const std::string path = endpoint.path + "/" + practiceBefore.subjectID;
  const std::size_t sent = test.standin.requestsTo(path).size();
  chooseShownSubject(test, *screen);
  EXPECT_TRUE(settleUntil(test, [&] { return test.standin.requestsTo(path).size() > sent; }));
  drainBackground(test);
  EXPECT_EQ(screen->currentSubject->SubjectID, practiceBefore.subjectID);
  EXPECT_EQ(shownRanks(*screen), practiceBefore.ranks);
  EXPECT_FALSE(screen->subjectTable) << "the subject list stayed open";
  EXPECT_EQ(ScreenRepliesTest::shownAlertMessage(), "");
  return std::nullopt;
}

// --- the weekly paper tile of the mission centre ---

std::shared_ptr<MissionCenterViewController> centreScreen() {
  return std::dynamic_pointer_cast<MissionCenterViewController>(missionCentre());
}

// Signs in and waits for the mission centre to show the weekly placeholder of mathematics.
void showWeeklyTiles(ScreenRepliesTest& test) {
  test.signInDemoPupil();
  auto centre = centreScreen();
  ASSERT_TRUE(centre);
  ASSERT_TRUE(settleUntil(test, [&] {
    return centre->missionCollectionView->findByText("每周高频错题") &&
           centre->missionCollectionView->findByText("数学");
  }));
}

// The pupil taps the tile: the failure dialog tells it, the book closes, no paper is stored (the
// sweep reads the database), the centre stays; the dialog's button closes it and the tile works.
std::optional<std::string> tapWeeklyTile(ScreenRepliesTest& test, const ServiceEndpoint&, const BadReply&) {
  auto centre = centreScreen();
  auto tile = centre->missionCollectionView->findByText("数学");
  EXPECT_TRUE(tile) << "no weekly tile";
  if (!tile) return std::nullopt;
  EXPECT_TRUE(test.driver.tap(*tile));
  EXPECT_TRUE(settleUntil(test, [] { return SIAlertView::currentAlertView() != nullptr; })) << "no dialog";
  auto* dialog = SIAlertView::currentAlertView();
  if (!dialog) return std::nullopt;
  const std::string message = dialog->message();
  EXPECT_EQ(message, SelectMissonAction::kFailureText);
  EXPECT_EQ(centre->bookView->alpha(), 0);
  EXPECT_EQ(topOf<platform::ViewController>(missionCentre()), missionCentre());
  EXPECT_FALSE(centre->selectMissonAction->isWorking());
  EXPECT_TRUE(tapText(test, "确认"));
  EXPECT_TRUE(settleUntil(test, [] { return SIAlertView::currentAlertView() == nullptr; }));
  return message;
}

// --- the timetable: the lesson lookup and its confirmation ---

std::shared_ptr<ClassChartViewController> timetable() {
  return topOf<ClassChartViewController>(Single::sharedSingle().personalVC);
}

std::vector<std::shared_ptr<AlertMsgView>> panelsOn(ClassChartViewController& screen) {
  std::vector<std::shared_ptr<AlertMsgView>> found;
  for (const auto& view : screen.view()->subviews())
    if (auto panel = std::dynamic_pointer_cast<AlertMsgView>(view)) found.push_back(panel);
  return found;
}

// The texts a panel shows outside its button: in the failure form, its title and the reason.
std::string panelTextOf(AlertMsgView& panel) {
  std::string text;
  for (const auto& view : panel.findAll([](const platform::View& v) { return v.typeName() == "Label"; })) {
    auto label = std::static_pointer_cast<platform::Label>(view);
    const auto* parent = label->superview();
    if (label->text.empty() || (parent && parent->typeName() == "Button")) continue;
    text += (text.empty() ? "" : " ") + label->text;
  }
  return text;
}

// Signs in and opens the timetable from the personal tab (the demo pupil is a signed student), on a
// phone with a camera (the next test's application state has none again).
void openTimetable(ScreenRepliesTest& test) {
  platform::Device::currentDevice().cameraAvailable = true;
  test.signInDemoPupil();
  ASSERT_TRUE(test.driver.selectTab(4));
  ASSERT_TRUE(tapText(test, "我的课表"));
  std::shared_ptr<ClassChartViewController> screen;
  ASSERT_TRUE(settleUntil(test, [&] { return (screen = timetable()) && !screen->webView->isLoading(); }));
}

// The pupil taps the scan button and shows the teacher's code; the panel that answers the lookup.
std::shared_ptr<AlertMsgView> scanLesson(ScreenRepliesTest& test) {
  auto screen = timetable();
  EXPECT_TRUE(screen) << "the timetable is not on top";
  if (!screen) return nullptr;
  EXPECT_TRUE(tapText(test, "#scan"));
  test.advance(0.5);
  test.driver.settle();
  EXPECT_TRUE(test.driver.scan(standin::StandinLessons::code(standin::StandinLessons::kDemoLesson)));
  EXPECT_TRUE(settleUntil(test, [&] {
    return !panelsOn(*screen).empty() || !ScreenRepliesTest::shownAlertMessage().empty();
  })) << "the lookup ended in nothing";
  auto panels = panelsOn(*screen);
  EXPECT_EQ(panels.size(), 1u);
  return panels.empty() ? nullptr : panels.back();
}

// A bad lookup reply has no "error": the panel in its failure form, with no reason; its button
// closes it and sends nothing.
std::optional<std::string> lookUpLesson(ScreenRepliesTest& test, const ServiceEndpoint&, const BadReply&) {
  auto panel = scanLesson(test);
  if (!panel) return std::nullopt;
  EXPECT_FALSE(panel->isNeedCallDelegate());
  EXPECT_EQ(ScreenRepliesTest::shownAlertMessage(), "");
  const std::string shown = panelTextOf(*panel);
  EXPECT_EQ(shown, "信息验证失败!");
  const std::size_t confirmations = test.standin.requestsTo(endpoints::file_addresource.path).size();
  EXPECT_TRUE(tapText(test, "确定"));
  test.driver.settle();
  EXPECT_TRUE(panelsOn(*timetable()).empty());
  EXPECT_EQ(test.standin.requestsTo(endpoints::file_addresource.path).size(), confirmations);
  return shown;
}

// The lookup finds the lesson; the pupil confirms it and a bad confirmation reply shows the error
// overlay, never the success.
std::optional<std::string> confirmLesson(ScreenRepliesTest& test, const ServiceEndpoint&, const BadReply&) {
  test.standin.script(
      endpoints::file_getresourceinfo.path,
      StandinScript::json({{"IsCheck", "1"}, {"SubjecyName", "数学"}, {"TeacherName", "王老师"}}));
  auto panel = scanLesson(test);
  if (!panel) return std::nullopt;
  EXPECT_TRUE(panel->isNeedCallDelegate());
  EXPECT_TRUE(tapText(test, "确认上课"));
  EXPECT_TRUE(settleUntil(test, [] {
    const auto text = ScreenRepliesTest::overlayText();
    return text == ClassChartViewController::kNotConfirmed || text == ClassChartViewController::kConfirmed;
  })) << ScreenRepliesTest::overlayText();
  const std::string shown = ScreenRepliesTest::overlayText();
  EXPECT_EQ(shown, ClassChartViewController::kNotConfirmed);
  EXPECT_TRUE(panelsOn(*timetable()).empty());
  return shown;
}

}  // namespace

const ScreenCallers& practiceAndReportScreenCallers() {
  static const ScreenCallers callers = {
      {"report_gettopicranking", {openReportTab, reappearReportTab}},
      {"report_getusersdoquestionrank", {openReportTab, reappearReportTab}},
      {"report_getnearlydaysranking", {openReportTab, reappearReportTab}},
      {"report_getpaperpr", {openResultScreen, openStudyReport, [](auto&) { return studyPaperID; }}},
      {"report_getpaperoutlinepr", {openResultScreen, openStudyReport, [](auto&) { return studyPaperID; }}},
      {"question_outlinepr_m",
       {openNewPractice, rechooseSubject, [](auto&) { return practiceBefore.subjectID; }}},
      {"exam_makedaypracticepaperbyerrorquestions_m", {showWeeklyTiles, tapWeeklyTile}},
      {"file_getresourceinfo", {openTimetable, lookUpLesson}},
      {"file_addresource", {openTimetable, confirmLesson}},
  };
  return callers;
}

}  // namespace zorbe::test
