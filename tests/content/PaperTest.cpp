/*
 * Checks how papers are stored in the database and read back through the static functions of
 * Paper. SetUp fills the table with six papers of three users, and a test then changes rows or
 * adds its own before it queries, so the expected ids depend on that seed. Lists of papers are
 * compared in order, from the newest createTime to the oldest. Where a Paper object can't show
 * what its row holds, such as NULL, the tests count rows with plain SQL.
 */
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/time/Time.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/IdsOf.h"
#include "tests/support/ManualTime.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::test {
namespace {

// Leaves userID unset, because the user is passed separately when the paper is stored. pointID
// gets the literal text "<null>", which the read-back test expects to come out empty.
std::shared_ptr<Paper> paper(const std::string& id, const std::string& createTime,
                             const std::string& teacherName, const std::string& examType = "0",
                             const std::string& clientType = "ios") {
  auto p = std::make_shared<Paper>();
  p->paperID = id;
  p->gradeID = "7";
  p->subjectID = "202";
  p->createTime = createTime;
  p->isComplete = "0";
  p->isCommit = "0";
  p->hasQuestion = "1";
  p->hasAllQues = "1";
  p->teacherName = teacherName;
  p->examType = examType;
  p->clientType = clientType;
  p->pointID = "<null>";
  return p;
}

// The call is qualified because the plain name would find this one-parameter overload first and
// stop looking there.
std::vector<std::string> idsOf(const std::vector<std::shared_ptr<Paper>>& papers) {
  return test::idsOf(papers, &Paper::paperID);
}

class PaperTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    auto add = [](const std::string& user, const std::shared_ptr<Paper>& p) {
      Paper::AddPaperToSQLFormUserID(user, *p);
    };
    // Dates and ids are out of step, so a sort by id can't pass for a sort by createTime: newest
    // first gives 4, 2, 3, 1 for user 7. Papers 5 and 6 are newer still but belong to other users,
    // so a query that lost its user condition would show them.
    add("7", paper("1", "2026-12-01 08:00:00", ""));
    add("7", paper("2", "2026-12-03 08:00:00", "王老师", "5"));
    add("7", paper("3", "2026-12-02 08:00:00", "公共试卷", "8", "web"));
    add("7", paper("4", "2026-12-04 09:30:00", "", "0", "android"));
    add("8", paper("5", "2026-12-05 08:00:00", ""));
    add("abc", paper("6", "2026-12-05 08:00:00", "高考真题", "9"));
  }
};

TEST_F(PaperTest, ConditionQueryTable) {
  struct Case {
    const char* name;
    Paper::Conditions conditions;
    std::vector<std::string> ids;
  };
  // Key and value together choose the filter. teacherName with "notFinish" picks papers without a
  // teacher, and with "" those that have one. "createTime>" includes its bound: paper 2 was made
  // at exactly 08:00:00 on the 3rd and is found, with or without quotes round the value.
  // "(clientType" leaves out the web paper 3. A value that holds quotes is compared as plain text,
  // and a key that is no column gives an empty result.
  const std::vector<Case> cases = {
      {"own practice of user 7", {{"teacherName", "notFinish"}, {"userID", "7"}}, {"4", "1"}},
      {"papers with a teacher", {{"teacherName", ""}, {"userID", "7"}}, {"2", "3"}},
      {"public papers", {{"teacherName", "公共试卷"}}, {"3"}},
      {"made on a phone", {{"(clientType", ""}, {"userID", "7"}}, {"4", "2", "1"}},
      {"created since, quoted", {{"createTime>", "'2026-12-03 08:00:00'"}, {"userID", "7"}}, {"4", "2"}},
      {"created since, bare", {{"createTime>", "2026-12-03 08:00:00"}, {"userID", "7"}}, {"4", "2"}},
      {"a user id of letters", {{"userID", "abc"}}, {"6"}},
      {"a value that is SQL", {{"userID", "7' or '1'='1"}}, {}},
      {"a key that names no column", {{"userID=userID or 1=1 --", "7"}}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(idsOf(Paper::GetPaperArrayFromSQLFrom(c.conditions, false)), c.ids) << c.name;
  }
}

TEST_F(PaperTest, RowsReadBackWithTheirFieldsAndWithoutDuplicates) {
  auto read = Paper::GetPaperArrayFromSQLFrom({{"paperID", "3"}, {"userID", "7"}}, false);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->pointID, "");  // "<null>" reads as empty
  EXPECT_EQ(read[0]->clientType, "web");
  EXPECT_EQ(read[0]->teacherName, "公共试卷");
  EXPECT_EQ(read[0]->userID, "7");
  EXPECT_TRUE(read[0]->questionArray.empty());

  // A stored paper is looked up by user and paperID together, so user 8 doesn't have paper 3.
  // Adding it again for user 7 returns false and leaves the one row as it was.
  EXPECT_TRUE(Paper::IsPaperSQLFormUserID("7", "3"));
  EXPECT_FALSE(Paper::IsPaperSQLFormUserID("8", "3"));
  EXPECT_FALSE(Paper::AddPaperToSQLFormUserID("7", *read[0]));
  EXPECT_EQ(count("select count(*) from Paper where paperID='3'"), 1);

  read[0]->rightCount = "4";
  EXPECT_TRUE(Paper::UpdatePaperToSQLFormPaper(*read[0]));
  EXPECT_TRUE(
      Paper::UpdatePaperToSQLFormDictionary({{"hasQuestion", "0"}, {"questionCount", "9"}}, "3", "7"));
  // Dictionary keys become column names, so one that isn't a column is refused with false. The
  // values written just before must survive it, which the read below confirms.
  EXPECT_FALSE(Paper::UpdatePaperToSQLFormDictionary({{"hasQuestion=1, userID", "0"}}, "3", "7"));
  EXPECT_TRUE(Paper::UpdatePaperQuestionIDs("900101,900102", "7", "3"));
  auto again = Paper::GetPaperArrayFromSQLFrom({{"paperID", "3"}}, false)[0];
  EXPECT_EQ(again->rightCount, "4");
  EXPECT_EQ(again->hasQuestion, "0");
  EXPECT_EQ(again->questionCount, "9");
  EXPECT_EQ(again->questionIDs, "900101,900102");

  // The read turns a missing value into "", so the object can't tell NULL from an empty text; that
  // takes the SQL count further down.
  Paper unset;
  unset.paperID = "9";
  Paper::AddPaperToSQLFormUserID("7", unset);
  EXPECT_EQ(Paper::GetPaperArrayFromSQLFrom({{"paperID", "9"}}, false)[0]->clientType, "");
  // A field never set is NULL in the row, not the empty text.
  EXPECT_EQ(
      count("select count(*) from Paper where paperID='9' and clientType is null and questionIDs is null"),
      1);
}

TEST_F(PaperTest, PapersWhoseQuestionListWasNeverSetAreFound) {
  Paper listed;
  listed.paperID = "20";
  listed.createTime = "2026-12-20 08:00:00";
  listed.questionIDs = "900101,900102";
  Paper::AddPaperToSQLFormUserID("7", listed);
  Paper unlisted;
  unlisted.paperID = "21";
  unlisted.createTime = "2026-12-21 08:00:00";
  Paper::AddPaperToSQLFormUserID("7", unlisted);
  // Paper 21 now has a row for each of two users. A query that ignored the user would return it
  // twice.
  Paper::AddPaperToSQLFormUserID("8", unlisted);

  const auto found = Paper::GetDontHaveQuestionIDsPaperFormSQL("7");
  std::vector<std::string> ids;
  for (const auto& paper : found) {
    // The seeded papers have no questionIDs either, so the result is narrowed to the two papers
    // this test added.
    if (paper->paperID == "20" || paper->paperID == "21") ids.push_back(paper->paperID);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"21"}));
  // Cleared again, the list counts as never set.
  Paper::UpdatePaperQuestionIDs("", "7", "20");
  EXPECT_EQ(count("select count(*) from Paper where paperID='20' and questionIDs is null"), 1);
}

// One flag at "0" is enough to put a paper on the list: papers 1 and 3 lack hasQuestion, 2 and 4
// lack hasAllQues. The true argument selects examType "5" and "8" here, false the papers with "0".
TEST_F(PaperTest, PapersToDownloadHomeworkApartNewestFirst) {
  Paper::UpdatePaperToSQLFormDictionary({{"hasQuestion", "0"}}, "1", "7");
  Paper::UpdatePaperToSQLFormDictionary({{"hasAllQues", "0"}}, "2", "7");
  Paper::UpdatePaperToSQLFormDictionary({{"hasQuestion", "0"}}, "3", "7");
  Paper::UpdatePaperToSQLFormDictionary({{"hasAllQues", "0"}}, "4", "7");
  EXPECT_EQ(idsOf(Paper::GetNeedDownLoadPaperArrayFromSQLFromUserID("7", true)),
            (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(idsOf(Paper::GetNeedDownLoadPaperArrayFromSQLFromUserID("7", false)),
            (std::vector<std::string>{"4", "1"}));
  // A paper whose kind was never stored counts among the other kinds.
  Paper noKind;
  // In SQL a comparison with NULL is neither true nor false, so a plain "is not one of these
  // kinds" condition would drop this row from both lists. Its date makes it the newest, hence
  // first.
  noKind.paperID = "30";
  noKind.createTime = "2026-12-06 08:00:00";
  noKind.hasQuestion = "0";
  Paper::AddPaperToSQLFormUserID("7", noKind);
  EXPECT_EQ(idsOf(Paper::GetNeedDownLoadPaperArrayFromSQLFromUserID("7", false)),
            (std::vector<std::string>{"30", "4", "1"}));
  EXPECT_EQ(idsOf(Paper::GetNeedDownLoadPaperArrayFromSQLFromUserID("7", true)),
            (std::vector<std::string>{"2", "3"}));
}

TEST_F(PaperTest, VersionReadAndWrite) {
  // Two empty states are kept apart: an unknown user reads "0", while users 7 and 8, with no
  // version written yet, read "". Writing one for user 7 must not touch user 8.
  EXPECT_EQ(Paper::GetPaperVersionFromUserID("nobody"), "0");
  EXPECT_EQ(Paper::GetPaperVersionFromUserID("7"), "");
  EXPECT_TRUE(Paper::UpdatePaperVersionFormUserID("7", "20261205120000"));
  EXPECT_EQ(Paper::GetPaperVersionFromUserID("7"), "20261205120000");
  EXPECT_EQ(Paper::GetPaperVersionFromUserID("8"), "");
}

TEST_F(PaperTest, UncommittedPapersCarryTheirMarkedUncommittedAnswers) {
  auto answered = QuestionUserAttributes::initWithCreatePaper("1", "900101", "0");
  // Papers 1 to 4 of user 7 are all uncommitted, but just paper 1 gets an answer with isRight and
  // userResult set. Paper 2 has a bare answer, and 3 and 4 have none, so they are left out.
  answered->isRight = "1";
  answered->userResult = "A";
  QuestionUserAttributes::AddQuestionUserAttributes(*answered);
  QuestionUserAttributes::AddQuestionUserAttributes(
      *QuestionUserAttributes::initWithCreatePaper("2", "900102", "0"));
  auto papers = Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID("7");
  ASSERT_EQ(idsOf(papers), (std::vector<std::string>{"1"}));
  ASSERT_EQ(papers[0]->questionArray.size(), 1u);
  EXPECT_EQ(papers[0]->questionArray[0]->userAttributes->userResult, "A");
}

TEST_F(PaperTest, WeeklyPlaceholdersForTheChosenSubjectsWithAFixedToday) {
  TimeZoneGuard zone;
  // The instant is 02:00 UTC, which reads as 10:00 eight hours ahead of UTC. The week then starts
  // on Saturday the 12th at 00:00, the createTime expected of the placeholder. Only the subject
  // marked "1" gets one.
  ManualTime time(platform::time::fromSecondsSince1970(1797386400));  // Wednesday 2026-12-16 10:00
  Single::sharedSingle().systemConfig()->setChosenSubjects(R"({"语文":"1","数学":"0"})");

  auto placeholders = Paper::GetUnSelectRecommendPaperArrayWithArray({});
  ASSERT_EQ(placeholders.size(), 1u);
  EXPECT_EQ(placeholders[0]->subjectID, "201");
  EXPECT_EQ(placeholders[0]->examType, "21");
  EXPECT_EQ(placeholders[0]->createTime, "2026-12-12 00:00:00");
  EXPECT_EQ(placeholders[0]->userID, "7");
  EXPECT_EQ(placeholders[0]->paperID, "");

  // The start of the window counts as inside it, so a paper made at 00:00:00 on the 12th replaces
  // the placeholder, and one made a second earlier doesn't.
  auto weekly = paper("", "2026-12-12 00:00:00", "", "21");
  weekly->subjectID = "201";
  EXPECT_TRUE(Paper::GetUnSelectRecommendPaperArrayWithArray({weekly}).empty());
  weekly->createTime = "2026-12-11 23:59:59";  // the week before
  EXPECT_EQ(Paper::GetUnSelectRecommendPaperArrayWithArray({weekly}).size(), 1u);
  weekly->createTime = "not a time";  // counts as inside the window
  EXPECT_TRUE(Paper::GetUnSelectRecommendPaperArrayWithArray({weekly}).empty());
}

TEST_F(PaperTest, PaperLoadedWithQuestions) {
  for (const auto& object : bank())
    Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(object));
  // The seeded paper 1 has no list, so the ids must be written before the load. The questions come
  // back in list order, which puts the compound 900107 with its two parts at index 1.
  Paper::UpdatePaperQuestionIDs("900104,900107", "7", "1");
  auto papers = Paper::GetPaperArrayFromSQLFrom({{"paperID", "1"}, {"userID", "7"}}, true);
  ASSERT_EQ(papers.size(), 1u);
  ASSERT_EQ(papers[0]->questionArray.size(), 2u);
  EXPECT_EQ(papers[0]->questionArray[1]->smallQuestionArray.size(), 2u);
}

}  // namespace
}  // namespace zorbe::test
