/*
 * Covers the pupil's answer records: creating them on first read, keeping one per paper, question
 * and user, and drawing wrong-answer counts and lists from them. The answers carry the mark and
 * the user, while subject and outline come from the stored questions, so the bank has to be in the
 * database before anything can be counted. Answers to parts of a compound question name it as
 * their parent and are listed separately from those whose parent is "0".
 */
#include "content/OutLineInfo.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionUserAttributes.h"
#include "tests/content/ContentFixture.h"

namespace zorbe::test {
namespace {

using Part = QuestionUserAttributes::PartAnswer;

class AnswerTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    for (const auto& object : bank())
      Question::AddQuestionToSQLFormQuestion(*Question::initWithDictionary(object));
  }
  // Adds the answer or, when one exists for that paper, question and user, overwrites it: adding
  // refuses a duplicate and the update takes over. The user is set on the record, so a test can
  // write for another pupil without signing in.
  static void answer(const std::string& paperID, const std::string& questionID, const std::string& isRight,
                     const std::string& parentID = "0", const std::string& userID = "7") {
    auto record = QuestionUserAttributes::initWithCreatePaper(paperID, questionID, parentID);
    record->userID = userID;
    record->isRight = isRight;
    record->userResult = "A";
    if (!QuestionUserAttributes::AddQuestionUserAttributes(*record)) {
      QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(*record);
    }
  }
};

TEST_F(AnswerTest, RecordsAreCreatedWhenMissingAndKeptUnique) {
  // Reading a missing answer stores it at once, so the presence check below succeeds and the later
  // add is refused.
  auto fresh = QuestionUserAttributes::GetQuestionUserAttributesFromSQLFromPaperID("P", "900101", "7", "0");
  EXPECT_EQ(fresh->isRight, "-1");
  EXPECT_EQ(fresh->questionExpand->pizhuContent, "暂无批注");
  EXPECT_TRUE(QuestionUserAttributes::IsQuestionUserAttributesExistWithUserID("7", "900101", "P"));
  EXPECT_FALSE(QuestionUserAttributes::AddQuestionUserAttributes(*fresh));
  EXPECT_EQ(count("select count(*) from QuestionUserAttributes"), 1);

  fresh->userResult = "B";
  fresh->isRight = "0";
  EXPECT_TRUE(QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(*fresh));
  auto stored = QuestionUserAttributes::GetQuestionUserAttributesFromSQLFromPaperID("P", "900101", "7", "0");
  EXPECT_EQ(stored->userResult, "B");
  EXPECT_EQ(stored->isRight, "0");
  EXPECT_EQ(stored->questionExpand->beizhuContent, "暂无备注");
  EXPECT_EQ(stored->questionExpand->currentPaperID, "P");

  // Unmarked answers are never uncommitted answers.
  answer("P", "900102", "-1");
  auto uncommitted = QuestionUserAttributes::GetUnCommitQuestionUserAttributesFromPaperID("P", "7");
  ASSERT_EQ(uncommitted.size(), 1u);
  EXPECT_EQ(uncommitted[0]->userAttributes->questionID, "900101");
  // The returned question is only a carrier for the answer: its own fields stay empty, and the ID
  // has to be taken from userAttributes.
  EXPECT_EQ(uncommitted[0]->questionID, "");
}

TEST_F(AnswerTest, PartAnswerTextsBothWays) {
  const std::vector<Part> parts = {{"1", "<p>5</p>"}, {"2", "含 \"引号\""}};
  const std::string text = QuestionUserAttributes::QuestionUserResultFormatToString(parts);
  EXPECT_EQ(text, R"([{"num":"1","answer":"<p>5</p>"},{"num":"2","answer":"含 \"引号\""}])");
  EXPECT_EQ(QuestionUserAttributes::QuestionUserResultFormatToArray(text), parts);
  // No parts give an empty text, not "[]"; reading accepts both as an empty list.
  EXPECT_EQ(QuestionUserAttributes::QuestionUserResultFormatToString({}), "");
  // Reading also takes a delimited form, with "#:#" between parts and "#;#" between number and
  // answer: this text splits into 1 with x and 2 with y.
  EXPECT_EQ(QuestionUserAttributes::QuestionUserResultFormatToArray("1#;#x#:#2#;#y"),
            (std::vector<Part>{{"1", "x"}, {"2", "y"}}));
  EXPECT_TRUE(QuestionUserAttributes::QuestionUserResultFormatToArray("no parts").empty());
  EXPECT_TRUE(QuestionUserAttributes::QuestionUserResultFormatToArray("").empty());
  EXPECT_TRUE(QuestionUserAttributes::QuestionUserResultFormatToArray("[]").empty());
}

TEST_F(AnswerTest, WrongCountsPerSubjectCompoundAndOutline) {
  EXPECT_EQ(QuestionUserAttributes::GetErrorQuestionUserAttributesSubjectCountFormUserID("7", "202"), "0");
  answer("P1", "900101", "0");
  answer("P2", "900101", "0");  // twice, in two papers
  answer("P1", "900104", "0");
  answer("P1", "900112", "1");
  answer("P1", "900108", "0", "900107");
  answer("P1", "900109", "0", "900107");
  answer("P1", "900110", "0");            // another subject
  answer("P1", "900102", "0", "0", "8");  // another pupil
  // Five answers count: 900101 in both papers, 900104, and the two parts. The right answer, the
  // other subject and the other pupil's answer are left out.
  EXPECT_EQ(QuestionUserAttributes::GetErrorQuestionUserAttributesSubjectCountFormUserID("7", "202"), "5");
  // Counts wrong parts, not compound questions: 900108 and 900109 share one parent and still give
  // 2.
  EXPECT_EQ(QuestionUserAttributes::GetFuHeErrorQuestionUserAttributesCountFormUserID("7", "202"), "2");
  std::map<std::string, std::string> perOutline;
  for (const auto& outline :
       QuestionUserAttributes::GetErrorQuestionUserAttributesOutLineCountFormUserID("7", "202")) {
    perOutline[outline->OutLineID + " " + outline->OutLineName] = outline->errorOutlineQuestionCount;
  }
  // Of the five wrong answers the two parts are left out here. 900101 counts twice under the first
  // outline, once per paper, and 900104 once under the second.
  EXPECT_EQ(perOutline,
            (std::map<std::string, std::string>{{"720201 有理数", "2"}, {"720202 一元一次方程", "1"}}));
  signIn("7", "8");  // the outlines of another grade drop out
  EXPECT_TRUE(
      QuestionUserAttributes::GetErrorQuestionUserAttributesOutLineCountFormUserID("7", "202").empty());
}

TEST_F(AnswerTest, WrongQuestionListsNewestFirstAndCompoundPairs) {
  EXPECT_TRUE(Question::GetErrorQuestionFromUserID("7", "720201", "202", "0").empty());
  answer("P1", "900101", "0");
  answer("P1", "900112", "1");
  answer("P2", "900101", "0");
  answer("P1", "900108", "0", "900107");
  answer("P1", "900109", "0", "900107");
  answer("P2", "900109", "0", "900107");
  auto list = Question::GetErrorQuestionFromUserID("7", "720201", "202", "0");
  // One question answered wrongly in two papers gives two entries, the later answer first. The
  // right answer to 900112 and the sub-questions are not listed.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->userAttributes->paperID, "P2");
  EXPECT_EQ(list[1]->userAttributes->paperID, "P1");
  EXPECT_EQ(list[0]->questionItemArray.size(), 4u);
  EXPECT_EQ(list[0]->questionResourcesArray.size(), 2u);
  // No note is attached in this list, so the pointer is null, unlike in answers fetched by paper.
  EXPECT_FALSE(list[0]->userAttributes->questionExpand);

  auto pairs = Question::GetBigErrorQuestionIDandPaperIDFromUserID("7", "202");
  // Each pair of paper and compound question appears once: two wrong parts in P1 and one in P2
  // give two pairs, not three.
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], (std::map<std::string, std::string>{{"paperIDKey", "P1"}, {"parentIDKey", "900107"}}));
  EXPECT_EQ(pairs[1].at("paperIDKey"), "P2");
}

}  // namespace
}  // namespace zorbe::test
