#include <gtest/gtest.h>

#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::post;
using Stored = StandinPapers::StoredAnswer;

class AnswerHandlersTest : public ::testing::Test {
 protected:
  AnswerHandlersTest() {
    // The second pupil is inserted by hand so that there is a real account, with its own token and
    // paper, to test ownership against.
    store().execute(
        "INSERT INTO accounts (user_id, username, password, status, domain, grade_id) VALUES"
        " ('20001', 'other', 'x', '0', 'zorbe.com', '7')");
    token = StandinAccounts::issueToken(store(), "10001");
    otherToken = StandinAccounts::issueToken(store(), "20001");
    StandinPapers::Homework homework;
    homework.userID = "10001";
    homework.questionIDs = {900101, 900107, 900102};  // 900107 has the parts 900108 and 900109
    // Both papers hold the same questions, so when an answer to the other paper is refused, the
    // owner is the reason and not the question.
    paper = *StandinPapers::giveHomework(store(), homework, standin.server().now());
    homework.userID = "20001";
    otherPaper = *StandinPapers::giveHomework(store(), homework, standin.server().now());
  }
  StandinStore& store() { return standin.server().store(); }
  // Sends the answer as a device does, with numbers and flags as strings. An empty answer means
  // giving up and is sent as unconfirmed. The helper marks just "A" as right; the service stores
  // that mark as sent. Without an explicit token the first pupil's is used.
  ordered_json answer(const std::string& paperID, const std::string& questionID, const std::string& given,
                      const std::string& finish, const std::string& accessToken = {}) {
    return post("/exam/answer", {{"questionId", questionID},
                                 {"paperId", paperID},
                                 {"answer", given},
                                 {"isConfirm", given.empty() ? "0" : "1"},
                                 {"thinksecond", "0"},
                                 {"doingsecond", "0"},
                                 {"examtime", "0"},
                                 {"finish", finish},
                                 {"isright", given == "A" ? "1" : "0"},
                                 {"longanswer", ""},
                                 {"accessToken", accessToken.empty() ? token : accessToken}});
  }

  zorbe::test::StandinFixture standin;
  std::string token, otherToken;
  long long paper = 0, otherPaper = 0;
};

// Each answer is kept once, as first given; the three texts tell the device what the service holds.
TEST_F(AnswerHandlersTest, AnswersAreKeptOnceAndTheRepliesTellWhatTheServiceHolds) {
  const std::string mine = std::to_string(paper), theirs = std::to_string(otherPaper);
  struct Row {
    std::string paper, question, answer, finish;
    std::string msg;
  };
  // The rows depend on each other and must stay in this order. Finishing with 900102 submits the
  // paper, so 900109 is told so when it arrives later, yet is stored. Sending 900109 once more
  // gives the repeat message, which shows that a repeat is recognised before the submitted state
  // is reported.
  const Row rows[] = {
      {mine, "900101", "A", "0", "ok"},
      {mine, "900101", "B", "0", "此题已提交过"},  // a repeat keeps the first answer
      {mine, "900108", "C", "0", "ok"},            // a part of a compound question of the paper
      {mine, "900103", "A", "0", "此题不在试卷中"},
      {"424242", "900101", "A", "0", "试卷不存在"},
      {theirs, "900101", "A", "0", "试卷不存在"},  // another pupil's paper
      {mine, "", "A", "0", "缺少 questionId"},
      {mine, "900102", "", "1", "ok"},             // given up; the last answer submits the paper
      {mine, "900102", "", "1", "此题已提交过"},   // the same answer sent again after a lost reply
      {mine, "900109", "Y", "0", "此试卷已提交"},  // late, but still kept
      {mine, "900109", "N", "0", "此题已提交过"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.paper + "/" + row.question + " " + row.answer);
    // Compares the whole reply, so any field besides msg would fail the test.
    EXPECT_EQ(answer(row.paper, row.question, row.answer, row.finish), ordered_json({{"msg", row.msg}}));
  }
  EXPECT_TRUE(StandinPapers::isSubmitted(store(), paper));
  // The answer refused for the other pupil's paper must not have changed that paper.
  EXPECT_FALSE(StandinPapers::isSubmitted(store(), otherPaper));
  // Four of the eleven posts are kept, in the order they arrived. After the answer come the
  // confirmed, right and finish flags: the given-up 900102 is "0", "0", "1".
  const std::vector<Stored> expected = {
      {"10001", mine, "900101", "A", "1", "1", "0"},
      {"10001", mine, "900108", "C", "1", "0", "0"},
      {"10001", mine, "900102", "", "0", "0", "1"},
      {"10001", mine, "900109", "Y", "1", "0", "0"},
  };
  EXPECT_EQ(StandinPapers::answers(store(), paper), expected);
  EXPECT_TRUE(StandinPapers::answers(store(), otherPaper).empty());
  // This question is already answered, but the reply names the token: the token is checked before
  // the answer is looked at.
  EXPECT_EQ(answer(mine, "900101", "A", "0", "nobody"),
            ordered_json({{"error", "10002"}, {"msg", "accessToken 无效"}}));
}

TEST_F(AnswerHandlersTest, AFinishingAnswerThatComesAgainSubmitsThePaper) {
  const std::string mine = std::to_string(paper);
  ASSERT_EQ(answer(mine, "900102", "A", "0")["msg"], "ok");
  EXPECT_FALSE(StandinPapers::isSubmitted(store(), paper));
  // Sent again as the paper's last answer: the device then takes the paper as submitted, and so does
  // the service.
  ASSERT_EQ(answer(mine, "900102", "A", "1")["msg"], "此题已提交过");
  EXPECT_TRUE(StandinPapers::isSubmitted(store(), paper));
  // The repeat submits the paper without rewriting the stored answer, whose finish flag stays as
  // first sent.
  EXPECT_EQ(StandinPapers::answers(store(), paper).front().finish, "0");
}

TEST_F(AnswerHandlersTest, FinishedAnswersComePerPaperWithPartsAndNotes) {
  const std::string mine = std::to_string(paper);
  answer(mine, "900101", "A", "0");
  // 900109 is a part of 900107, and "y" is not marked right by the helper; both show up in the
  // reply below.
  answer(mine, "900109", "y", "0");
  answer(mine, "900102", "", "1");
  // The pupil's note on one question, under another of the pupil's tokens.
  const std::string second = StandinAccounts::issueToken(store(), "10001");
  // The note belongs to the pupil and not to the token: it is written with the second token and
  // read back with the first, which is still valid.
  ASSERT_EQ(
      post("/exam/updatelonganswer",
           {{"paperid", mine}, {"questionid", "900109"}, {"longanswer", "先画图"}, {"accessToken", second}}),
      ordered_json({{"result", 1}}));
  // Asks for the pupil's own paper, another pupil's and one that does not exist. Just the first
  // comes back; the others are left out without an error.
  const ordered_json reply =
      post("/update/upfinishpaper", {{"paperids", {paper, otherPaper, 424242}}, {"accessToken", token}});
  // A part names its compound question as parent, and a question of its own has 0. A question
  // without a note has null, although its answer was sent with an empty longanswer.
  EXPECT_EQ(reply, ordered_json::parse(R"([{"PaperID":)" + mine + R"(,"QuestionAnswers":[
      {"QuestionID":900101,"ParentQuestionID":0,"IsRight":1,"LongAnswer":null,"Answer":"A"},
      {"QuestionID":900109,"ParentQuestionID":900107,"IsRight":0,"LongAnswer":"先画图","Answer":"y"},
      {"QuestionID":900102,"ParentQuestionID":0,"IsRight":0,"LongAnswer":null,"Answer":""}]}])"));
  // A paper without answers yet is there with an empty list.
  EXPECT_EQ(
      post("/update/upfinishpaper", {{"paperids", {otherPaper}}, {"accessToken", otherToken}}),
      ordered_json::parse(R"([{"PaperID":)" + std::to_string(otherPaper) + R"(,"QuestionAnswers":[]}])"));
  EXPECT_EQ(post("/update/upfinishpaper", {{"paperids", {paper}}, {"accessToken", "nobody"}})["error"],
            "10002");
}

}  // namespace
}  // namespace zorbe::standin
