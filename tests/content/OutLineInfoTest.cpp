/*
 * Checks how outlines and their points are stored, listed, re-ranked and read from service
 * objects, working on a sandboxed database. The sandbox already holds some rows, so expected
 * results mix those with the ones a test inserts. The grade an outline is listed under or given
 * comes from the signed-in user, which is why the tests sign in before they list or build
 * outlines. Papers are joined to outlines on request, through a flag of the listing call.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "content/OutLineInfo.h"
#include "content/Paper.h"
#include "content/PointModel.h"
#include "platform/log/Log.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/IdsOf.h"

namespace zorbe {
namespace {

std::vector<std::string> outlineIDs(const std::vector<std::shared_ptr<OutLineInfo>>& outlines) {
  return test::idsOf(outlines, &OutLineInfo::OutLineID);
}

// The subject stays fixed at 202 and the name is derived from the id, so callers vary what the
// listing filters by or reformats. The count is a text and may be empty. A failed ASSERT leaves
// just this helper, which must return void for it, and the calling test goes on.
void insertOutline(const std::string& id, const std::string& grade, const std::string& questionCount,
                   const std::string& pr) {
  OutLineInfo outline;
  outline.subjectID = "202";
  outline.gradeID = grade;
  outline.OutLineID = id;
  outline.OutLineName = "测试大纲" + id;
  outline.QuestionCount = questionCount;
  outline.Pr = pr;
  ASSERT_TRUE(OutLineInfo::InsertIntoOutLineInfo(outline));
}

class OutLineInfoTest : public ::testing::Test {
 protected:
  DatabaseSandbox sandbox;
};

// Of the four inserted outlines one qualifies: 720203 has the count "0", 720204 an empty count and
// 720205 belongs to grade 8. The ids 720201 and 720202 are rows of the sandbox.
TEST_F(OutLineInfoTest, ListsTheSubjectsOutlinesOfTheUsersGradeThatHaveQuestions) {
  sandbox.signInAs("42", "7");
  insertOutline("9", "7", "5", "12.8");
  insertOutline("720203", "7", "0", "0");
  insertOutline("720204", "7", "", "0");
  insertOutline("720205", "8", "5", "0");

  const auto outlines = OutLineInfo::SelectOutLineInfoArray("202", false);
  // The ids are ordered as numbers: compared as texts, "720201" would come before "9".
  EXPECT_EQ(outlineIDs(outlines), (std::vector<std::string>{"9", "720201", "720202"}));
  // The rank is cut at the decimal point, not rounded, so 12.8 gives 12 and not 13.
  EXPECT_EQ(outlines[0]->Pr, "12");
  EXPECT_EQ(outlines[0]->oldPr, "12.8");  // the insert gives oldPr the value of Pr
  EXPECT_EQ(outlines[1]->OutLineName, "有理数");
  EXPECT_EQ(outlines[1]->gradeID, "7");
  EXPECT_TRUE(outlines[1]->unCompletePaperList.empty());
  // The quote has to stay part of the value. Pasted into the statement text, the condition after
  // it would hold for each row and the list would not be empty.
  EXPECT_TRUE(OutLineInfo::SelectOutLineInfoArray("202' or '1'='1", false).empty());
}

TEST_F(OutLineInfoTest, WithPapersEachOutlineHasTheUsersUnfinishedOwnPhonePractice) {
  sandbox.signInAs("42", "7");
  // The day of the creation time is the last digit of the id, so paper "2" is one day younger than
  // paper "1". This makes the order by time predictable from the ids; an id ending in 0 would give
  // no valid day.
  const auto paper = [](const std::string& id, const std::string& user, const std::string& outline,
                        const std::string& complete, const std::string& teacher, const std::string& client) {
    Paper p;
    p.paperID = id;
    p.gradeID = "7";
    p.subjectID = "202";
    p.createTime = "2015-09-0" + id.substr(id.size() - 1) + " 08:00:00";
    p.outLineID = outline;
    p.isComplete = complete;
    p.teacherName = teacher;
    p.clientType = client;
    ASSERT_TRUE(Paper::AddPaperToSQLFormUserID(user, p));
  };
  // Papers 1 and 2 qualify for 720201, as both phone clients count. Each of the next five breaks
  // one condition, and paper 8 qualifies for the other outline.
  paper("1", "42", "720201", "0", "", "ios");
  paper("2", "42", "720201", "0", "", "android");
  paper("3", "42", "720201", "1", "", "ios");         // finished
  paper("4", "42", "720201", "0", "张老师", "ios");   // a teacher's paper
  paper("5", "42", "720201", "0", "", "web");         // made on the web
  paper("6", "42", "720201,720202", "0", "", "ios");  // for several outlines
  paper("7", "43", "720201", "0", "", "ios");         // another user
  paper("8", "42", "720202", "0", "", "ios");

  // The same papers are stored here, so the empty list is due to the flag alone.
  EXPECT_TRUE(OutLineInfo::SelectOutLineInfoArray("202", false).at(0)->unCompletePaperList.empty());
  const auto outlines = OutLineInfo::SelectOutLineInfoArray("202", true);
  ASSERT_EQ(outlines.size(), 2u);
  std::vector<std::string> first, second;
  for (const auto& p : outlines[0]->unCompletePaperList) first.push_back(p->paperID);
  for (const auto& p : outlines[1]->unCompletePaperList) second.push_back(p->paperID);
  // Newest first: paper 2 was made a day after paper 1. Paper 6 names both outlines and appears
  // under neither.
  EXPECT_EQ(first, (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(second, (std::vector<std::string>{"8"}));
}

TEST_F(OutLineInfoTest, RankUpdatesWriteWholeNumbersIntoTheRowOfTheOutlineAndGrade) {
  sandbox.signInAs("42", "7");
  auto outline = OutLineInfo::SelectOutLineInfoArray("202", false).at(0);
  // The old rank is saved before the new one is set; in the opposite order both fields would hold
  // 87.6.
  outline->oldPr = outline->Pr;
  outline->Pr = "87.6";
  EXPECT_TRUE(OutLineInfo::UpdateOutLineInfo(*outline));
  // The row is read again because the object in memory still holds "87.6", while the table got the
  // cut value.
  auto stored = OutLineInfo::SelectOutLineInfoArray("202", false).at(0);
  EXPECT_EQ(stored->Pr, "87");
  EXPECT_EQ(stored->oldPr, "0");

  // The outline still carries grade 7 while the user now has grade 8. The update reports success
  // all the same, and the mismatch shows in the log.
  platform::log::CapturedLines lines;
  sandbox.signInAs("42", "8");
  EXPECT_TRUE(OutLineInfo::UpdateOutLineInfo(*outline));
  EXPECT_TRUE(lines.contains("大纲年级ID和用户年级ID不一致"));

  EXPECT_TRUE(OutLineInfo::UpdateOutLineInfoOldPrValue("55.5", outline->OutLineID));
  EXPECT_EQ(OutLineInfo::SelectOutLineInfo(outline->OutLineID)->oldPr, "55");
  // A row is identified by outline and grade together, so the same id under grade 8 does not
  // exist, although that is the grade of the signed-in user.
  EXPECT_TRUE(OutLineInfo::IsOutLineInfoExist(outline->OutLineID, "7"));
  EXPECT_FALSE(OutLineInfo::IsOutLineInfoExist(outline->OutLineID, "8"));
}

TEST_F(OutLineInfoTest, ServiceObjectsSumTheirPointsQuestionCounts) {
  sandbox.signInAs("42", "9");
  // Numbers and number texts are mixed on purpose, since both forms must be read. The object names
  // no grade, so the 9 comes from the sign-in.
  const auto object = nlohmann::ordered_json::parse(R"({"SubjectID": 202, "OutlineName": "二次函数", "ID": 77,
      "Pr": "40.5", "QuestionCount": 3, "PointList": [
        {"id": 771, "pointname": "图像", "questioncount": 4},
        {"id": 772, "pointname": "顶点", "questioncount": "6", "hardlevel": 2}]})");
  OutLineInfo outline(object);
  EXPECT_EQ(outline.gradeID, "9");
  EXPECT_EQ(outline.OutLineID, "77");
  EXPECT_EQ(outline.Pr, "40");
  EXPECT_EQ(outline.MaterialCount, "");
  // The sum of the points wins over the object's own count: 4 + 6 = 10, and the 3 is dropped.
  EXPECT_EQ(outline.QuestionCount, "10");
  ASSERT_EQ(outline.PointList.size(), 2u);
  // The points carry no outline id in the object; they get it from the outline that contains them.
  EXPECT_EQ(outline.PointList[1]->OutLineID, "77");
  EXPECT_EQ(outline.PointList[1]->HardLevel, "2");
  EXPECT_EQ(outline.PointList[0]->HardLevel, "");
  EXPECT_TRUE(outline.PointList[0]->isSelected);
}

TEST_F(OutLineInfoTest, PointLookupTakesTheRowStoredLastAndNothingForUnknownIds) {
  // Outline "9" is stored first and "10" after it: as texts "10" sorts before "9".
  PointModel shared;
  // One point id is stored under two outlines, which gives two rows, as the key is the pair.
  shared.PointID = "500";
  shared.OutLineID = "9";
  shared.PointName = "第一行";
  ASSERT_TRUE(PointModel::InsertIntoPointList(shared));
  shared.OutLineID = "10";
  shared.PointName = "第二行";
  ASSERT_TRUE(PointModel::InsertIntoPointList(shared));

  EXPECT_EQ(PointModel::SelectPointModel("500")->PointName, "第二行");
  EXPECT_EQ(PointModel::SelectPointModel("500")->OutLineID, "10");
  EXPECT_EQ(PointModel::SelectPointModel("499"), nullptr);
  // The lookup by id alone returns the later row, but the earlier one is still there when asked
  // for by its pair.
  EXPECT_TRUE(PointModel::IsPointModelExist("500", "9"));
  EXPECT_FALSE(PointModel::IsPointModelExist("500", "3"));
  EXPECT_EQ(PointModel::SelectPointModel("7202011")->OutLineID, "720201");
  EXPECT_EQ(PointModel::SelectPointModelArray("720201").size(), 3u);
}

TEST_F(OutLineInfoTest, ReloadsKeepNamesWithQuotesUnchanged) {
  // Both tables are emptied first, so what is found below can come from the two reload calls and
  // not from the rows the sandbox started with.
  OutLineInfo::DeleteAll();
  PointModel::DeleteAll();
  OutLineInfo::UpdateOutLineAtIpaToSQL();
  PointModel::UpdatePointAtIpaToSQL();
  sandbox.signInAs("42", "4");
  const auto outlines = OutLineInfo::SelectOutLineInfoArray("103", false);
  ASSERT_EQ(outlines.size(), 2u);
  // An apostrophe ends a text literal in SQL, so the name survives whole only if it is bound or
  // escaped when the rows are written.
  EXPECT_EQ(outlines[0]->OutLineName, "What's the time");
  const auto point = PointModel::SelectPointModel("4103023");
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->PointName, "how's the weather");
}

}  // namespace
}  // namespace zorbe
