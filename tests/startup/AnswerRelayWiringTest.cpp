#include <gtest/gtest.h>

#include "app/Single.h"
#include "content/AnswerSubmission.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/User.h"
#include "platform/store/Sandbox.h"
#include "tests/support/AppTest.h"

namespace zorbe {
namespace {

// After the real start-up, an answer submitted as the answering screen does reaches the service
// and the rank cache: the login object of the run has the relay.
class AnswerRelayWiringTest : public test::AppTest {};

TEST_F(AnswerRelayWiringTest, TheLoginObjectOfTheRunRelaysAnswers) {
  launch();
  auto user = std::make_shared<User>();
  user->userID = "10001";
  Single::sharedSingle().setUserInfo(user);
  // The count starts at 9 so that the one answer must bring it to 10.
  Single::sharedSingle().setMyRankDic({{"MyQuestionCount", 9}}, "10001");
  standin.script("/exam/answer", standin::StandinScript::text(R"({"msg":"ok"})"));
  auto paper = std::make_shared<Paper>();
  paper->paperID = "850001";
  paper->userID = "10001";
  auto question = std::make_shared<Question>();
  question->questionID = "950001";
  question->userAttributes = QuestionUserAttributes::initWithCreatePaper("850001", "950001", "0");
  // Taken before the post, because the test checks the increase and not a fixed total.
  const int before = Single::sharedSingle().overCount();

  AnswerSubmission{question, AnswerSubmission::answerBody(*question, *paper, "C", "1", false), paper}.post();
  // The post does not hand back a result, so the test waits until the service has recorded the
  // request.
  ASSERT_TRUE(waitFor([&] { return !standin.requestsTo("/exam/answer").empty(); }));
  EXPECT_EQ(standin.requestsTo("/exam/answer")[0].json()["questionId"], "950001");
  EXPECT_EQ(Single::sharedSingle().overCount(), before + 1);
  ASSERT_TRUE(waitFor([] {
    return platform::readFile(platform::Sandbox::documents() / "myRank" / "10001.plist").has_value();
  }));
  EXPECT_EQ(Single::sharedSingle().MyRankDic()["MyQuestionCount"], 10);
}

}  // namespace
}  // namespace zorbe
