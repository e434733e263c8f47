/*
 * Checks how pupils' opinions of questions are taken in: ratings as good or bad, and reports of
 * errors. Requests go through the HTTP endpoints, and the effect is then read from the store,
 * either as the question's counts or as rows of the two feedback tables. Two pupils are needed
 * because a rating is limited per pupil, so a second count can only come from a second token.
 * Nothing here depends on the time, so the server runs with the fixture's default options.
 */
#include <gtest/gtest.h>

#include "standin/StandinAccounts.h"
#include "standin/StandinQuestions.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::call;
using test::post;

class QuestionFeedbackHandlersTest : public ::testing::Test {
 protected:
  QuestionFeedbackHandlersTest() {
    store().execute(
        "INSERT INTO accounts (user_id, username, password, status, domain, grade_id) VALUES"
        " ('20001', 'other', 'x', '0', 'zorbe.com', '7')");
    token = StandinAccounts::issueToken(store(), "10001");
    otherToken = StandinAccounts::issueToken(store(), "20001");
  }
  StandinStore& store() { return standin.server().store(); }
  // Reads the counts straight from the store, not over HTTP, so a test can tell what was saved
  // from what the fetch sends. A question that is not in the bank gives null, which the caller
  // must rule out before indexing.
  ordered_json counts(long long id) {
    const auto objects = StandinQuestions::objects(store(), {id});
    if (objects.empty()) return {};
    return {{"good", objects.front()["GoodCount"]}, {"bad", objects.front()["BadCount"]}};
  }
  // All values go as text; good is "1" for a good rating and "0" for a bad one.
  ordered_json rate(const std::string& questionID, const std::string& good, const std::string& who) {
    return post("/exam/questiongoodbad",
                {{"questionid", questionID}, {"accessToken", who}, {"goodorbad", good}});
  }

  zorbe::test::StandinFixture standin;
  std::string token, otherToken;
};

// Each pupil's first rating of a question raises its count once; a repeat is told and counts nothing.
TEST_F(QuestionFeedbackHandlersTest, ARatingCountsOncePerPupilAndQuestion) {
  // The starting counts come from the bank, so the expectations are written as differences from
  // them.
  const auto before = counts(900101);
  ASSERT_FALSE(before.is_null());
  const int good = before["good"].get<int>(), bad = before["bad"].get<int>();
  EXPECT_EQ(rate("900101", "1", token), (ordered_json{{"msg", "你的评价已经发送成功"}}));
  EXPECT_EQ(counts(900101), (ordered_json{{"good", good + 1}, {"bad", bad}}));
  // The repeat carries the opposite value on purpose: it neither adds a bad rating nor takes back
  // the good one, so the first choice stands.
  const auto repeat = rate("900101", "0", token);
  EXPECT_TRUE(repeat.contains("msg"));
  EXPECT_NE(repeat["msg"], "你的评价已经发送成功");
  EXPECT_EQ(counts(900101), (ordered_json{{"good", good + 1}, {"bad", bad}}));
  EXPECT_EQ(rate("900101", "0", otherToken), (ordered_json{{"msg", "你的评价已经发送成功"}}));
  EXPECT_EQ(counts(900101), (ordered_json{{"good", good + 1}, {"bad", bad + 1}}));
  // The raised count is what the question fetch sends.
  const auto fetched = post("/update/questions1", {{"qids", "900101"}, {"accessToken", token}});
  ASSERT_TRUE(fetched.is_array() && fetched.size() == 1);
  EXPECT_EQ(fetched[0]["GoodCount"], good + 1);
}

// Each row spoils one request: token, rating or id missing, an unknown token, a body that is not
// an object, or a malformed report.
TEST_F(QuestionFeedbackHandlersTest, RequestsWithABadTokenOrBodyGetAnErrorObject) {
  struct Row {
    const char* path;
    std::string body;
  };
  // Bodies are kept as text so that "[1]" can be sent too. In a report each reason code is
  // followed by a comma: "0,2,4," is accepted in the next test, while "1,2" without the last comma
  // and the code 5 are refused.
  const Row rows[] = {
      {"/exam/questiongoodbad", ordered_json{{"questionid", "900101"}, {"goodorbad", "1"}}.dump()},
      {"/exam/questiongoodbad",
       ordered_json{{"questionid", "900101"}, {"goodorbad", "1"}, {"accessToken", "nobody"}}.dump()},
      {"/exam/questiongoodbad", ordered_json{{"questionid", "900101"}, {"accessToken", token}}.dump()},
      {"/exam/questiongoodbad", ordered_json{{"goodorbad", "1"}, {"accessToken", token}}.dump()},
      {"/exam/questiongoodbad", "[1]"},
      {"/exam/errquestionback",
       ordered_json{{"questionid", "900101"}, {"errortype", "1,"}, {"errorreason", ""}}.dump()},
      {"/exam/errquestionback",
       ordered_json{{"questionid", "900101"}, {"errortype", "5,"}, {"accessToken", token}}.dump()},
      {"/exam/errquestionback",
       ordered_json{{"questionid", "900101"}, {"errortype", "1,2"}, {"accessToken", token}}.dump()},
      {"/exam/errquestionback", ordered_json{{"questionid", "x"}, {"accessToken", token}}.dump()},
  };
  for (const auto& row : rows) {
    const auto reply = call("POST", row.path, row.body).json();
    EXPECT_TRUE(reply.is_object() && reply.contains("error")) << row.path << " " << row.body << ": " << reply;
  }
  // All rows share one store, so a single look at the end shows that no refused request wrote
  // anything.
  EXPECT_TRUE(store().query("SELECT * FROM question_ratings").empty());
  EXPECT_TRUE(store().query("SELECT * FROM question_error_reports").empty());
}

TEST_F(QuestionFeedbackHandlersTest, AnErrorReportIsStoredForAKnownQuestion) {
  const auto report = [&](const std::string& id, const std::string& reasons) {
    return post(
        "/exam/errquestionback",
        {{"questionid", id}, {"accessToken", token}, {"errortype", reasons}, {"errorreason", "备注"}});
  };
  // An unknown question is answered with "msg", not "error", and must not be stored: three reports
  // are sent and two rows expected.
  EXPECT_EQ(report("123", "4,"), (ordered_json{{"msg", "试题不存在"}}));
  EXPECT_EQ(report("900107", "0,2,4,"), (ordered_json{{"msg", "纠错试题已经发送成功"}}));
  // An empty list of reasons is allowed.
  EXPECT_EQ(report("900101", ""), (ordered_json{{"msg", "纠错试题已经发送成功"}}));
  // Sorting by id gives the order of arrival, so the first row is the report on 900107. Values
  // come back as text.
  const auto rows =
      store().query("SELECT question_id, error_type, error_reason FROM question_error_reports ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(*rows[0].at("question_id"), "900107");
  EXPECT_EQ(*rows[0].at("error_type"), "0,2,4,");
  EXPECT_EQ(*rows[0].at("error_reason"), "备注");
}

}  // namespace
}  // namespace zorbe::standin
