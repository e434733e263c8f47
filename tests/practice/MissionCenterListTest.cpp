// The mission centre's tile list: what is due, newest first, at most 17.
#include <functional>

#include "practice/MissionCenterViewController.h"
#include "tests/practice/MissionFixture.h"

namespace zorbe::test {
namespace {

using platform::time::Date;

// Turns each record into a short text so that one comparison checks kind, identity and order. A
// paper with an empty paperID is a placeholder and is named by its subject, for example
// "placeholder 202".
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

class MissionCenterListTest : public MissionTest {
 protected:
  // Taken once per test, so the stored times and the time handed to tileRecords come from the same
  // instant and the window's edge can be tested to the second.
  const Date now = platform::time::now();
  const long long window = static_cast<long long>(MissionCenterViewController::kWindowSeconds);
};

TEST_F(MissionCenterListTest, OnlyDueWorkOfThePupilShowsNewestFirst) {
  struct Row {
    const char* what;
    std::function<void()> store;
    std::vector<std::string> shown;
  };
  const Row rows[] = {
      {"nothing", [] {}, {}},
      {"own practice, homework and a recommended paper, by time",
       [this] {
         storePaper("1", before(now, 300));
         storePaper("2", before(now, 100), {{"examType", "6"}, {"teacherName", "王"}});
         storePaper("3", before(now, 200), {{"examType", "21"}});
       },
       {"2", "3", "1"}},
      {"finished, questions missing, answers missing, another pupil's, another kind",
       [this] {
         // Papers 1 to 5 each differ from an eligible paper in one field and are all newer than
         // paper 6, so a filter that let one through would put it ahead of "6".
         storePaper("1", before(now, 10), {{"isComplete", "1"}});
         storePaper("2", before(now, 20), {{"hasQuestion", "0"}});
         storePaper("3", before(now, 30), {{"hasAllQues", "0"}});
         storePaper("4", before(now, 40), {{"userID", "8"}});
         storePaper("5", before(now, 50), {{"examType", "3"}});
         storePaper("6", before(now, 60));
       },
       {"6"}},
      {"the window's start is in, a second earlier is out",
       [this] {
         // An age of exactly the window still counts and one second more does not. Papers 3 and 4
         // check the same edge for examType 21 and 7, which differ from the pupil's own practice.
         storePaper("1", before(now, window));
         storePaper("2", before(now, window + 1));
         storePaper("3", before(now, window - 1), {{"examType", "21"}});
         storePaper("4", before(now, window + 1), {{"examType", "7"}, {"teacherName", "王"}});
       },
       {"3", "1"}},
      {"unread notices in force only",
       [this] {
         // A negative offset gives a time ahead of now, so notice 11 began an hour ago and ends in
         // an hour. Notice 12 is already read, 13 ended an hour ago and 14 begins in an hour.
         storeNotice("11", "3", before(now, 3600), before(now, -3600), "0", before(now, 50));
         storeNotice("12", "3", before(now, 3600), before(now, -3600), "1", before(now, 40));
         storeNotice("13", "3", before(now, 7200), before(now, 3600), "0", before(now, 30));
         storeNotice("14", "3", before(now, -3600), before(now, -7200), "0", before(now, 20));
         storePaper("1", before(now, 100));
       },
       {"notice 11", "1"}},
      {"equal times keep the order they joined in (notices, recommended, homework, own)",
       [this] {
         // The records are stored in the reverse of the expected order, so the order of insertion
         // cannot produce the result by chance.
         const std::string same = before(now, 100);
         storePaper("1", same);
         storePaper("2", same, {{"examType", "6"}, {"teacherName", "王"}});
         storePaper("3", same, {{"examType", "21"}});
         storeNotice("11", "3", before(now, 3600), before(now, -3600), "0", same);
       },
       {"notice 11", "3", "2", "1"}},
  };
  for (const auto& row : rows) {
    // The rows reuse the same ids and expect only their own records, so both tables are emptied
    // before each one.
    SqlStatement(DataBase::openDB(), "delete from Paper").next();
    SqlStatement(DataBase::openDB(), "delete from MessageNotice").next();
    row.store();
    EXPECT_EQ(idsOf(MissionCenterViewController::tileRecords(kPupil, now)), row.shown) << row.what;
  }
}

TEST_F(MissionCenterListTest, TwentyEligibleRecordsShowTheSeventeenNewest) {
  std::vector<std::string> newest;
  for (int i = 1; i <= 20; ++i) {
    // A higher number is newer: paper 1 is 999 seconds old and paper 20 is 980. Inserting at the
    // front from 4 upwards gives 20, 19, down to 4, which is seventeen ids.
    storePaper(std::to_string(i), before(now, 1000 - i));
    if (i > 3) newest.insert(newest.begin(), std::to_string(i));
  }
  EXPECT_EQ(idsOf(MissionCenterViewController::tileRecords(kPupil, now)), newest);
}

TEST_F(MissionCenterListTest, NoPupilMeansNoTiles) {
  // The paper is stored under an empty userID, so a plain match on the pupil would find it. The
  // empty result must come from the pupil being empty.
  storePaper("1", before(now, 10), {{"userID", ""}});
  EXPECT_TRUE(MissionCenterViewController::tileRecords("", now).empty());
}

TEST_F(MissionCenterListTest, APlaceholderStandsForAChosenSubjectUntilThisWeeksPaperIsStored) {
  // Only the subject marked "1" is chosen. For this pupil it is subject 202; the one marked "0"
  // must give no placeholder.
  database_.config()->setChosenSubjects(R"({"数学":"1","语文":"0"})");
  struct Row {
    const char* what;
    std::map<std::string, std::string> paper;  // empty: no paper
    std::vector<std::string> shown;
  };
  // A finished paper removes the placeholder without showing itself. A paper without its questions
  // does neither: it stays hidden and the placeholder remains.
  const Row rows[] = {
      {"no paper this week", {}, {"placeholder 202"}},
      {"this week's paper, unfinished", {{"examType", "21"}}, {"9"}},
      {"this week's paper, finished", {{"examType", "21"}, {"isComplete", "1"}}, {}},
      {"this week's paper, questions not stored yet",
       {{"examType", "21"}, {"hasQuestion", "0"}},
       {"placeholder 202"}},
  };
  for (const auto& row : rows) {
    SqlStatement(DataBase::openDB(), "delete from Paper").next();
    // The paper is dated now, which lies in the current week whatever day the test runs.
    if (!row.paper.empty()) storePaper("9", timeText(now), row.paper);
    EXPECT_EQ(idsOf(MissionCenterViewController::tileRecords(kPupil, now)), row.shown) << row.what;
  }
}

}  // namespace
}  // namespace zorbe::test
