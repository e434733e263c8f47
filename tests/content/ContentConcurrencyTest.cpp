/*
 * Runs one storing routine on two threads against the same database, then counts rows to show that
 * repeated and overlapping writes of the same keys leave no duplicates. The counts are taken after
 * both joins, so they see the finished store.
 */
#include <thread>

#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionUserAttributes.h"
#include "tests/content/ContentFixture.h"

namespace zorbe::test {
namespace {

class ContentConcurrency : public ContentTest {};

// Two downloads storing the same paper, questions, answers and notes at once leave one row each.
TEST_F(ContentConcurrency, TwoThreadsStoringTheSamePaperLeaveOneRowEach) {
  Paper paper;
  paper.paperID = "800001";
  paper.examType = "5";
  // Captures the paper by reference, so both threads must be joined before the test returns. With
  // four rounds on each thread, the same keys are stored eight times.
  auto store = [&] {
    for (int round = 0; round < 4; ++round) {
      Paper::AddPaperToSQLFormUserID("7", paper);
      for (const auto& object : bank()) {
        Question::AddQuestionIDToSQLFormQuestionID(platform::text::valueText(object, "QuestionID"));
        Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(object));
      }
      Question::GetQuestionArrayFromSQLFromPaperID("800001", "900101,900107,900103");
      QuestionExpand note;
      note.currentPaperID = "800001";
      note.currentQuestionID = "900101";
      note.beizhuContent = "同一条备注";
      QuestionExpandTool::addQuestionExpand(note);
    }
  };
  std::thread first(store), second(store);
  first.join();
  second.join();

  EXPECT_EQ(count("select count(*) from Paper"), 1);
  EXPECT_EQ(count("select count(*) from Question"),
            static_cast<long long>(bank().size()) + 2);  // + the parts
  // Counts the ids that have more than one row; the total above could still match if one duplicate
  // made up for one missing question.
  EXPECT_EQ(
      count("select count(*) from (select questionID from Question group by questionID having count(*)>1)"),
      0);
  EXPECT_EQ(count("select count(*) from QuestionItem where questionID='900101'"), 4);
  EXPECT_EQ(count("select count(*) from QuestionResources where resourcesID='5002'"), 1);
  EXPECT_EQ(count("select count(*) from QuestionUserAttributes"), 5);  // three questions and two parts
  EXPECT_EQ(count("select count(*) from t_question_expand"), 1);
}

}  // namespace
}  // namespace zorbe::test
