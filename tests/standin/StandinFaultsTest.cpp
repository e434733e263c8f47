#include <gtest/gtest.h>

#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::call;
using test::Call;
using zorbe::test::StandinFixture;

enum class Seen { reply, transportFailure, timedOut, serverError };

// The transport error is looked at first, because without a complete reply the status and body
// mean nothing. A 500 counts as a server error only when its JSON carries an error.
Seen seen(const Call& reply) {
  if (reply.error) {
    return reply.error->code == platform::HttpRequest::RequestTimedOutErrorType ? Seen::timedOut
                                                                                : Seen::transportFailure;
  }
  return reply.status == 500 && reply.json().contains("error") ? Seen::serverError : Seen::reply;
}

// Every third answer fails on the way, the four faults in turn; the service holds exactly the answers
// whose request it handled (a delayed or cut reply was handled, a dropped or failed one was not), and
// sending every answer again leaves each one stored once, as first given.
TEST(StandinFaultsTest, EveryThirdCountedRequestFailsInTurnAndResendingIsSafe) {
  StandinFixture standin;
  auto& store = standin.server().store();
  const std::string token = StandinAccounts::issueToken(store, "10001");
  StandinPapers::Homework homework;
  homework.userID = "10001";
  // Twelve answers with every third failing give four failures, one for each kind of fault.
  homework.count = 12;
  homework.generate = StandinQuestions::Generated{};
  const auto paper = StandinPapers::giveHomework(store, homework, standin.server().now());
  ASSERT_TRUE(paper);
  const auto questions = StandinPapers::questionIDs(store, *paper);
  ASSERT_EQ(questions.size(), 12u);

  // The delay is longer than the client waits, so a delayed reply shows up as a time-out.
  const auto on = call(
      "POST", "/_standin/faults",
      ordered_json(
          {{"every", 3}, {"paths", {"/exam/answer"}}, {"delayMs", StandinFixture::pastTimeOut().count()}})
          .dump());
  ASSERT_EQ(on.json(), ordered_json({{"msg", "ok"}}));
  // The letter depends only on the index (0 gives A, 5 gives B), so a resend repeats the same
  // answer. The last question carries finish 1, which submits the paper.
  auto answer = [&](std::size_t i) {
    return call("POST", "/exam/answer",
                ordered_json({{"questionId", std::to_string(questions[i])},
                              {"paperId", std::to_string(*paper)},
                              {"answer", std::string(1, static_cast<char>('A' + i % 4))},
                              {"isConfirm", "1"},
                              {"isright", "1"},
                              {"finish", i + 1 == questions.size() ? "1" : "0"},
                              {"accessToken", token}})
                    .dump());
  };
  std::vector<Seen> outcomes;
  for (std::size_t i = 0; i < questions.size(); ++i) {
    outcomes.push_back(seen(answer(i)));
    // Requests to other paths are not counted.
    EXPECT_EQ(seen(call("GET", "/msg/getall?maxID=0&accessToken=" + token)), Seen::reply);
  }
  // Failures fall on indexes 2, 5, 8 and 11. The client sees the dropped connection and the cut
  // body alike; only the service's own list below tells them apart.
  const std::vector<Seen> expected = {
      Seen::reply, Seen::reply, Seen::transportFailure, Seen::reply, Seen::reply, Seen::timedOut,
      Seen::reply, Seen::reply, Seen::serverError,      Seen::reply, Seen::reply, Seen::transportFailure};
  EXPECT_EQ(outcomes, expected);
  const ordered_json given = call("GET", "/_standin/faults").json();
  EXPECT_EQ(given, ordered_json::parse(R"({"every":3,"given":[
      {"path":"/exam/answer","fault":"dropped"},{"path":"/exam/answer","fault":"delayed"},
      {"path":"/exam/answer","fault":"serverError"},{"path":"/exam/answer","fault":"cutBody"}]})"));
  std::vector<long long> held;
  for (const auto& stored : StandinPapers::answers(store, *paper))
    held.push_back(std::stoll(stored.questionID));
  std::vector<long long> handled = questions;
  // The later index goes first: erasing index 2 before it would move the server error to index 7.
  handled.erase(handled.begin() + 8);  // the server error
  handled.erase(handled.begin() + 2);  // the dropped connection
  EXPECT_EQ(held, handled);
  EXPECT_TRUE(StandinPapers::isSubmitted(store, *paper));  // the cut reply's request was handled

  // An interval of 0 switches the mode off, so the resend runs undisturbed.
  ASSERT_EQ(call("POST", "/_standin/faults", R"({"every":0})").json()["msg"], "ok");
  std::vector<std::string> again;
  for (std::size_t i = 0; i < questions.size(); ++i) again.push_back(answer(i).json()["msg"]);
  for (std::size_t i = 0; i < questions.size(); ++i) {
    SCOPED_TRACE(i);
    // Indexes 2 and 8 reach the service for the first time, after the last answer submitted the
    // paper, and are told that the paper is submitted. The others are told that the question was
    // already answered. The count below shows that the two late ones are stored all the same.
    EXPECT_EQ(again[i], i == 2 || i == 8 ? "此试卷已提交" : "此题已提交过");
  }
  const auto all = StandinPapers::answers(store, *paper);
  ASSERT_EQ(all.size(), questions.size());
  for (std::size_t i = 0; i < questions.size(); ++i) {
    // Looked up by question id, because the late answers need not stand in question order.
    const auto& stored = *std::find_if(
        all.begin(), all.end(), [&](const auto& a) { return a.questionID == std::to_string(questions[i]); });
    EXPECT_EQ(stored.answer, std::string(1, static_cast<char>('A' + i % 4)));
  }
}

TEST(StandinFaultsTest, WithoutPathsEveryApiRequestCountsButTheStandinsOwnDoNot) {
  StandinFixture standin;
  StandinFaults faults;
  // The interval is left at its default, which the outcomes show to be 3.
  faults.delay = StandinFixture::pastTimeOut();
  standin.server().setFaults(faults);
  std::vector<Seen> outcomes;
  for (int i = 0; i < 8; ++i) {
    // A path without a handler and a call with a made-up token both count as requests.
    outcomes.push_back(seen(call("GET", i % 2 ? "/no/such/path" : "/question/GetMissionList?accessToken=x")));
    // Were these two counted, every third request would be the message below and the failure would
    // land there, not in outcomes.
    EXPECT_EQ(call("GET", "/_standin/requests").status, 200);
    EXPECT_EQ(call("POST", "/_standin/message", R"({"userID":"10001","content":"x"})").status, 200);
  }
  const std::vector<Seen> expected = {Seen::reply, Seen::reply, Seen::transportFailure,
                                      Seen::reply, Seen::reply, Seen::timedOut,
                                      Seen::reply, Seen::reply};
  EXPECT_EQ(outcomes, expected);
  // Setting the mode again starts the count and the turns afresh; nullopt ends it.
  standin.server().setFaults(faults);
  EXPECT_TRUE(standin.server().faultsGiven().empty());
  standin.server().setFaults(std::nullopt);
  // Four requests go past the third, where a fault would have struck.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen(call("GET", "/no/such/path")), Seen::reply);
}

}  // namespace
}  // namespace zorbe::standin
