#include "tests/content/ContentFixture.h"

namespace zorbe::test {
namespace {

class ContentQueryPlanTest : public ContentTest {
 protected:
  static std::string plan(const std::string& statement) {
    std::string text;
    SqlStatement rows(DataBase::openDB(), "explain query plan " + statement);
    while (rows.next()) text += rows.text(3) + "\n";
    return text;
  }
};

// The lookups that run on large tables search an index instead of scanning the table.
TEST_F(ContentQueryPlanTest, LookupsOnLargeTablesUseIndexes) {
  const std::vector<std::string> statements = {
      "select isDownLoad from Question where questionID='1'",
      "select * from Question where parentID='1' and isDownLoad='1'",
      "select * from QuestionItem where questionID='1'",
      "select * from QuestionResources where resourcesID in ('1','2')",
      "select userResult from QuestionUserAttributes where paperID='1' and questionID='1' and userID='7'",
      "select 1 from t_question_expand where currentPaperID='1' and currentQuestionID='1' and userID='7'",
      "select * from Paper where paperID='1' and userID='7'",
      "select count(*) from QuestionUserAttributes a left join Question b on a.questionID=b.questionID "
      "where a.userID='7' and b.subjectID='202' and a.isRight='0' and b.isDownLoad='1'",
  };
  for (const auto& statement : statements) {
    const std::string text = plan(statement);
    EXPECT_EQ(text.find("SCAN"), std::string::npos) << statement << "\n" << text;
  }
}

}  // namespace
}  // namespace zorbe::test
