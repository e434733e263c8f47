// The mission list: four tabs over the days of the loadDateTime setting.
#include "app/noDataView.h"
#include "practice/MissionCollectionView.h"
#include "practice/MissionListViewController.h"
#include "sync/DownLoadAndUpdateService.h"
#include "tests/practice/MissionFixture.h"

namespace zorbe::test {
namespace {

// Gives each record a readable name, with placeholders named by subject because their paperID is
// empty. Being in the unnamed namespace, it does not clash with a function of the same name in
// another test.
std::vector<std::string> idsOf(const MissionRecords& records) {
  std::vector<std::string> ids;
  for (const auto& record : records) {
    if (const auto* paper = std::get_if<std::shared_ptr<Paper>>(&record))
      ids.push_back((*paper)->paperID.empty() ? "placeholder " + (*paper)->subjectID : (*paper)->paperID);
    else
      ids.push_back("notice " + std::get<MessageNotice>(record).NoticeID);
  }
  return ids;
}

class MissionListTest : public MissionTest {
 protected:
  // Papers 3, 20 and 60 days old of every kind, finished ones among them, and two notices.
  void storeRecords() {
    const long long day = 86400;
    // One age for each span tested: 3 days falls within 7, 20 within 30 and 60 within 90. The ids
    // join kind and age, as in "hw20".
    for (long long age : {3, 20, 60}) {
      const std::string a = std::to_string(age);
      // own20 and all the recommended papers are finished, yet the tabs are expected to list them;
      // the mission centre's tiles leave finished papers out.
      storePaper("own" + a, before(now, age * day), {{"isComplete", age == 20 ? "1" : "0"}});
      storePaper("hw" + a, before(now, age * day), {{"examType", "7"}, {"teacherName", "王"}});
      storePaper("rec" + a, before(now, age * day), {{"examType", "21"}, {"isComplete", "1"}});
    }
    // Notice 31 is already read and still belongs in its tab. It is 10 seconds old and 32 is 20,
    // so 31 comes first.
    storeNotice("31", "3", before(now, 3600), before(now, -3600), "1", before(now, 10));
    storeNotice("32", "3", before(now, 7200), before(now, -3600), "0", before(now, 20));
  }
  const platform::time::Date now = platform::time::now();
};

TEST_F(MissionListTest, EachTabListsItsRecordsOfTheDaysSet) {
  storeRecords();
  struct Row {
    long tag;
    long long days;
    std::vector<std::string> shown;
  };
  // The tags stand for own practice, homework, recommended papers and notices, in that order. 1005
  // belongs to no tab and must give an empty list even over the longest span.
  const Row rows[] = {
      {1001, 7, {"own3"}},
      {1001, 30, {"own3", "own20"}},
      {1001, 90, {"own3", "own20", "own60"}},
      {1002, 7, {"hw3"}},
      {1002, 30, {"hw3", "hw20"}},
      {1002, 90, {"hw3", "hw20", "hw60"}},
      {1003, 7, {"rec3"}},
      {1003, 90, {"rec3", "rec20", "rec60"}},
      {1004, 7, {"notice 31", "notice 32"}},
      {1005, 90, {}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(idsOf(MissionListViewController::recordsOfTab(row.tag, kPupil, now, row.days)), row.shown)
        << row.tag << " over " << row.days << " days";
}

TEST_F(MissionListTest, TheRecommendedTabListsPlaceholdersFirst) {
  database_.config()->setChosenSubjects(R"({"数学":"1","语文":"1"})");
  // The finished paper of this week fills the place of subject 201, so only 202 gets a
  // placeholder. The paper is dated now and still comes second, so placeholders are not sorted in
  // by time.
  storePaper("rec", timeText(now), {{"examType", "21"}, {"subjectID", "201"}, {"isComplete", "1"}});
  EXPECT_EQ(idsOf(MissionListViewController::recordsOfTab(1003, kPupil, now, 7)),
            (std::vector<std::string>{"placeholder 202", "rec"}));
}

class MissionListScreenTest : public MissionListTest {
 protected:
  MissionListScreenTest() {
    // The days and the counting hook are set before the push, so they are in place when the list
    // first loads.
    database_.config()->setLoadDateTime(30);
    list->startSynchronisation = [this] { ++runs; };
    nav->pushViewController(list, false);
    settleWork();
  }
  long items() { return list->missionCollectionView->numberOfItemsInSection(0); }
  // Reads the state of every button, so a test sees both that the right one is selected and that
  // the others are not.
  std::vector<bool> selection() {
    std::vector<bool> selected;
    for (auto& button : list->buttons) selected.push_back(button->isSelected());
    return selected;
  }
  std::shared_ptr<MissionListViewController> list = std::make_shared<MissionListViewController>();
  int runs = 0;
};

TEST_F(MissionListScreenTest, ATabTapSelectsOnlyItsButtonAndAPullRefillsTheTabShown) {
  EXPECT_EQ(selection(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(items(), 0);
  EXPECT_DOUBLE_EQ(list->noDataImageView->alpha(), 1) << "the empty state shows";
  storeRecords();
  // Storing records does not refresh the screen; the tap on the second button is what loads its
  // tab.
  list->buttons[1]->tapFromUser();
  settleWork();
  EXPECT_EQ(selection(), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(list->lastSelectedBtnIndex, 1);
  // The setting is 30 days, so hw3 and hw20 are listed and hw60 is not.
  EXPECT_EQ(items(), 2);
  EXPECT_DOUBLE_EQ(list->noDataImageView->alpha(), 0);
  storePaper("hw1", before(now, 100), {{"examType", "7"}, {"teacherName", "王"}});
  // With the flag set the pull may not start a run, but it still reads the tab again from the
  // database, which brings in hw1 as the third item.
  Single::sharedSingle().setDownLoadPaperIsLoading(true);
  driver.pan(*list->missionCollectionView, {0, 100});
  settleWork();
  EXPECT_EQ(items(), 3) << "the homework tab refilled at once";
  EXPECT_EQ(runs, 0) << "a run goes on";
  EXPECT_TRUE(list->refreshHeader->isRefreshing());
  Single::sharedSingle().setDownLoadPaperIsLoading(false);
  // Stored after the pull has refilled the tab, so the fourth item can only come from the refill
  // at the end of the run.
  storePaper("hw2", before(now, 100), {{"examType", "7"}, {"teacherName", "王"}});
  platform::NotificationCenter::defaultCenter().post(DownLoadAndUpdateService::kEndRefreshing);
  settleWork();
  EXPECT_FALSE(list->refreshHeader->isRefreshing());
  EXPECT_EQ(items(), 4);
  // The flag is down now, so the same pull starts one synchronisation.
  driver.pan(*list->missionCollectionView, {0, 100});
  settleWork();
  EXPECT_EQ(runs, 1);
}

TEST_F(MissionListScreenTest, TheEndOfARunIsNotHeardOnceTheListIsGone) {
  // Watches the list without keeping it alive. The pop drops the navigation stack's reference and
  // the reset drops the fixture's, so expiry shows that no observer or callback holds another.
  std::weak_ptr<MissionListViewController> weak = list;
  nav->popViewControllerAnimated(false);
  list.reset();
  // Queued work may hold the list for a while, so it has to finish before the expiry is checked.
  settleWork();
  EXPECT_TRUE(weak.expired()) << "nothing else keeps the list";
  // Posted once the list is destroyed: an observer still registered for it would now be called on
  // an object that no longer exists.
  platform::NotificationCenter::defaultCenter().post(DownLoadAndUpdateService::kEndRefreshing);
  settleWork();
}

}  // namespace
}  // namespace zorbe::test
