// The mission centre as a screen: its grid, the banner, the pull-to-refresh and what a tap opens.
#include "answering/PaperViewController.h"
#include "app/BookView.h"
#include "app/NavHeaderView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"
#include "practice/MessageHeaderView.h"
#include "practice/MissionCenterViewController.h"
#include "practice/MissionCollectionView.h"
#include "practice/MissionListViewController.h"
#include "practice/NewExamViewController.h"
#include "sync/DownLoadAndUpdateService.h"
#include "tests/practice/MissionFixture.h"

namespace zorbe::test {
namespace {

class MissionCenterScreenTest : public MissionTest {
 protected:
  MissionCenterScreenTest() {
    // The flag is static and outlives the test, so the destructor sets it back to true for the
    // tests that follow.
    PaperViewController::modelsHeadlessPages = false;
    // Set before the centre becomes part of the window, so a synchronisation the screen starts is
    // counted in runs instead of carried out.
    centre->startSynchronisation = [this] { ++runs; };
    nav = std::make_shared<platform::NavigationController>(centre);
    window->setRootViewController(nav);
    settleWork();
  }
  ~MissionCenterScreenTest() override { PaperViewController::modelsHeadlessPages = true; }

  long items() { return centre->missionCollectionView->numberOfItemsInSection(0); }
  void post(const std::string& name) { platform::NotificationCenter::defaultCenter().post(name); }

  std::shared_ptr<MissionCenterViewController> centre = std::make_shared<MissionCenterViewController>();
  int runs = 0;
};

TEST_F(MissionCenterScreenTest, TheGridShowsTheTilesThenTheAddTile) {
  EXPECT_EQ(items(), 1) << "the add tile alone";
  EXPECT_EQ(centre->navHeaderView->titleLabel->text, "待完成任务");
  EXPECT_EQ(centre->navHeaderView->rightButon->currentTitle(), "更多");
  const auto now = platform::time::now();
  storePaper("1", before(now, 100));
  storePaper("2", before(now, 50), {{"examType", "7"}, {"teacherName", "王"}});
  centre->refreshDataSource();
  settleWork();
  ASSERT_EQ(items(), 3);
  auto& grid = *centre->missionCollectionView;
  EXPECT_EQ(grid.frame(), (platform::Rect{0, 89, 320, 568 - 95}));
  EXPECT_EQ(grid.frameForItemAtIndexPath({0, 0}), (platform::Rect{15, 10, 90, 110}));
  // Three tiles of 90 with gaps of 10 fill a row, so the third begins at 15 + 2 * (90 + 10) = 215
  // and leaves 15 on the right of the 320 width.
  EXPECT_EQ(grid.frameForItemAtIndexPath({0, 2}), (platform::Rect{215, 10, 90, 110}));
  EXPECT_EQ(grid.cellForItemAtIndexPath({0, 0})->typeName(), "MissionCollectionViewCell");
  EXPECT_EQ(grid.cellForItemAtIndexPath({0, 2})->typeName(), "AddMissionCollectionViewCell");
  EXPECT_TRUE(window->findByText("课后作业")) << "the newest first";
}

TEST_F(MissionCenterScreenTest, PullingLoginReloadAndAppearingStartWhatTheBusyFlagAllows) {
  auto& single = Single::sharedSingle();
  // busy is the download flag set before the action, runs the number of synchronisations it may
  // start, and spins whether the header is refreshing right after it. With the flag set, a full
  // pull still spins the header but starts nothing.
  struct Row {
    const char* what;
    std::function<void()> act;
    bool busy;
    int runs;
    bool spins;
  };
  const Row rows[] = {
      {"a pull",
       [this] {
         driver.pan(*centre->missionCollectionView, {0, 100});
       },
       false, 1, true},
      {"a pull while a run goes on",
       [this] {
         driver.pan(*centre->missionCollectionView, {0, 100});
       },
       true, 0, true},
      {"a short pull",
       [this] {
         // A drag of 30 points stays below the distance that triggers a refresh; the 100 points of
         // the other rows pass it.
         driver.pan(*centre->missionCollectionView, {0, 30});
       },
       false, 0, false},
      {"LoginReload", [this] { post("LoginReload"); }, false, 1, true},
      {"LoginReload while a run goes on", [this] { post("LoginReload"); }, true, 0, true},
  };
  for (const auto& row : rows) {
    runs = 0;
    single.setDownLoadPaperIsLoading(row.busy);
    row.act();
    EXPECT_EQ(runs, row.runs) << row.what;
    EXPECT_EQ(centre->refreshHeader->isRefreshing(), row.spins) << row.what;
    // The run's end stops the header and refills the grid.
    storePaper("r" + std::to_string(&row - rows), before(platform::time::now(), 10));
    // Plays the end of a run by hand: the flag goes down first, then the notification is posted,
    // as the replaced synchronisation does neither.
    single.setDownLoadPaperIsLoading(false);
    post(DownLoadAndUpdateService::kEndRefreshing);
    settleWork();
    EXPECT_FALSE(centre->refreshHeader->isRefreshing()) << row.what;
    // Papers pile up over the rows, since nothing is deleted between them. Row 0 ends with one
    // paper and the add tile, which is 2; row 4 ends with five papers and the add tile, which is
    // 6.
    EXPECT_EQ(items(), (&row - rows) + 2) << row.what << ": refilled";
  }
}

TEST_F(MissionCenterScreenTest, AppearingRefillsOnlyWhileNoDownloadRuns) {
  storePaper("1", before(platform::time::now(), 10));
  Single::sharedSingle().setDownLoadPaperIsLoading(true);
  centre->viewWillAppear(false);
  settleWork();
  // The stored paper is left out while the flag is set, so only the add tile is counted. The same
  // call with the flag down brings it in.
  EXPECT_EQ(items(), 1);
  Single::sharedSingle().setDownLoadPaperIsLoading(false);
  centre->viewWillAppear(false);
  settleWork();
  EXPECT_EQ(items(), 2);
}

TEST_F(MissionCenterScreenTest, TheBannerSlidesOutForFiveTicksAndBack) {
  auto& panel = *centre->bgView;
  // Earlier animations are dropped so that the sizes and indexes checked below count only the
  // banner's own.
  platform::View::clearAnimationLog();
  centre->showHeaderView();
  ASSERT_EQ(platform::View::animationLog().size(), 1u);
  EXPECT_DOUBLE_EQ(platform::View::animationLog()[0].duration, 0.5);
  EXPECT_DOUBLE_EQ(platform::View::animationLog()[0].delay, 2.0);
  // The transform holds its final value as soon as the animation is set up, before any time has
  // passed.
  EXPECT_EQ(panel.transform(), platform::AffineTransform::translation(0, 50));
  // The slide ends after 2.0 seconds of delay and 0.5 of movement. At 2.4 there is no timer yet;
  // the next 0.1 reaches 2.5 and creates it with the sum at 5.
  advance(2.4);
  EXPECT_FALSE(centre->timerTemp) << "the countdown begins once the banner is out";
  advance(0.1);
  ASSERT_TRUE(centre->timerTemp);
  EXPECT_EQ(centre->timerSum, 5);
  advance(4.0);
  // Four ticks, one a second, take the sum from 5 to 1. The log still has one entry because the
  // slide back waits for the last tick.
  EXPECT_EQ(centre->timerSum, 1);
  EXPECT_EQ(platform::View::animationLog().size(), 1u);
  // A second call during the countdown starts it again, with one timer.
  centre->showHeaderView();
  advance(2.5);
  EXPECT_EQ(centre->timerSum, 5);
  // The same four seconds again take off exactly four. A timer left over from the first call would
  // lower the sum twice a second.
  advance(4.0);
  EXPECT_EQ(centre->timerSum, 1);
  advance(1.0);
  EXPECT_EQ(centre->timerSum, 0);
  EXPECT_FALSE(centre->timerTemp);
  // The entries are the two slides out and the slide back, which the tick to zero starts.
  ASSERT_EQ(platform::View::animationLog().size(), 3u);
  EXPECT_DOUBLE_EQ(platform::View::animationLog()[2].delay, 2.0);
  EXPECT_TRUE(panel.transform().isIdentity());
  advance(10);
  EXPECT_EQ(centre->timerSum, 0) << "no tick after the end";
}

TEST_F(MissionCenterScreenTest, TheBannerShowsItsPictureAndAtMostTwoLines) {
  auto banner = centre->headerView();
  EXPECT_EQ(banner->frame(), (platform::Rect{0, 49, 320, 50}));
  // Two hundred letters need far more than two lines at a width of 250, so the height check below
  // tests the limit and not a short text.
  banner->setMsgContent(std::string(200, 'x'));
  banner->setMsgImage("rank_up");
  EXPECT_EQ(banner->msgImage(), "rank_up");
  EXPECT_EQ(banner->iconView->frame(), (platform::Rect{10, 5, 40, 40}));
  // The label begins 10 points after the picture, 10 + 40 + 10 = 60, and ends at 310, 10 short of
  // the banner's width. Its centre at 25 is half the banner's height of 50.
  EXPECT_DOUBLE_EQ(banner->msgLabel->frame().x(), 60);
  EXPECT_DOUBLE_EQ(banner->msgLabel->frame().width(), 250);
  EXPECT_DOUBLE_EQ(banner->msgLabel->center().y, 25);
  EXPECT_EQ(banner->msgLabel->numberOfLines, 2);
  EXPECT_LE(banner->msgLabel->textSize({250, 0}).height,
            2 * platform::TextMetrics::lineHeight(banner->msgLabel->font));
}

TEST_F(MissionCenterScreenTest, TheAddTileAndMoreOpenTheirScreensAndASecondTapWaitsForTheFirst) {
  auto& grid = *centre->missionCollectionView;
  // With no papers stored the add tile is item 0; once a paper is stored further down, the same
  // index is that paper.
  grid.selectItemFromUser({0, 0});
  EXPECT_TRUE(std::dynamic_pointer_cast<NewExamViewController>(nav->topViewController()));
  EXPECT_TRUE(grid.indexPathsForSelectedItems().empty()) << "deselected";
  nav->popToRootViewControllerAnimated(false);
  centre->navHeaderView->rightButon->tapFromUser();
  EXPECT_TRUE(std::dynamic_pointer_cast<MissionListViewController>(nav->topViewController()));
  nav->popToRootViewControllerAnimated(false);

  // The paper names question 900101 and the next line stores that question, so the answering
  // screen has something to show.
  storePaper("1", before(platform::time::now(), 10), {{"questionIDs", "900101"}});
  Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(bankQuestion(900101)));
  centre->refreshDataSource();
  settleWork();
  grid.selectItemFromUser({0, 0});
  // Both taps come before settleWork, so the first is still at work when the second arrives. An
  // unchanged action object shows that the second did not begin another.
  auto first = centre->selectMissonAction;
  grid.selectItemFromUser({0, 0});
  EXPECT_EQ(centre->selectMissonAction, first) << "the second tap does nothing while the first works";
  settleWork();
  // The centre itself and one screen pushed on top of it.
  EXPECT_EQ(nav->viewControllers().size(), 2u) << "one answering screen";
  EXPECT_TRUE(std::dynamic_pointer_cast<PaperViewController>(nav->topViewController()));
}

}  // namespace
}  // namespace zorbe::test
