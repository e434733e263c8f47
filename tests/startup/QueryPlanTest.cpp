#include <gtest/gtest.h>

#include <string>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "startup/DatabaseUpgrade.h"
#include "tests/support/DatabaseSandbox.h"

namespace zorbe {
namespace {

std::string plan(const std::string& query) {
  SqlStatement statement(DataBase::openDB(), "explain query plan " + query);
  std::string details;
  while (statement.next()) details += statement.text(3) + "; ";
  return details;
}

// The lookups on tables that grow with use, and those that the screens run per row, use indexes
// in a working copy made from the shipped copy and in an upgraded one alike.
TEST(QueryPlanTest, LookupsUseTheirIndexes) {
  const char* queries[] = {
      "select count(*) from Paper where userID=? and paperID=?",
      "select * from Question where questionID=?",
      "select * from Question where parentID=?",
      "select * from QuestionItem where questionID=?",
      "select count(*) from QuestionResources where resourcesID=?",
      "select count(*) from QuestionUserAttributes where questionID=? and userID=? and paperID=?",
      "select * from QuestionUserAttributes where paperID=? and userID=?",
      "select * from t_question_expand where userID=? and currentPaperID=? and currentQuestionID=?",
      "select count(*) from UserPrInfoWithOutLine where UserID=? and OutLineID=? and GradeID=?",
      "select OutLineID,Pr from UserPrInfoWithOutLine where UserID=? and SubjectID=? and GradeID=?",
      "select SubjectID from SubjectInfo where Gradeid=?",
      "select * from OutLineInfo where SubjectID=? and GradeID=?",
      "update OutLineInfo set Pr=?,oldPr=? where OutLineID=? and GradeID=?",
      "select * from PointList where PointID=?",
      "select count(*) from UserInfo where UserID=?",
      "select * from UserInfo where UserName=?",
  };
  for (const char* fixture : {"", "database_v3.sql"}) {
    DatabaseSandbox sandbox;
    if (*fixture) {
      ASSERT_TRUE(sandbox.installWorkingCopyFromFixture(fixture));
      sandbox.config()->setSqlVersions("3");
      DatabaseUpgrade::updateSQL();
    }
    for (const char* query : queries) {
      const std::string details = plan(query);
      EXPECT_NE(details.find("USING"), std::string::npos) << query << ": " << details;
      EXPECT_EQ(details.find("SCAN"), std::string::npos) << query << ": " << details;
    }
  }
}

}  // namespace
}  // namespace zorbe
