#include <gtest/gtest.h>

#include <chrono>

#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
#include "standin/StandinPupils.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::get;

// 2014-05-14 00:53:20 in Shanghai: the stand-in's today began 53 minutes ago.
constexpr std::chrono::seconds kNow{1400000000};

// Four pupils instead of the bank's: 10001 and 20003 with 50 questions before today, 20002 with 80,
// 20004 with 20; and 20005 who has done none.
class QuestionCountGapTest : public ::testing::Test {
 protected:
  QuestionCountGapTest() : clock_(std::make_shared<platform::ManualClock>(platform::TimePoint{kNow})) {
    StandinServer::Options options;
    options.clock = clock_;
    // Built in the body, not the initialiser list, because the options must hold the clock first.
    standin_ = std::make_unique<zorbe::test::StandinFixture>(options);
    auto& store = standin_->server().store();
    // Both tables are emptied, so the places below depend only on the pupils added next.
    store.execute("DELETE FROM pupil_days");
    store.execute("DELETE FROM pupils");
    // ASSERT_TRUE needs a function returning void, which a constructor is not, hence the lambda; a
    // failure leaves only the lambda and the remaining pupils are still added.
    const auto pupil = [&](const char* id, std::vector<long long> daily) {
      ASSERT_TRUE(StandinPupils::add(store, {id, std::string("同学") + id, "3", "27", std::move(daily)}));
    };
    // The first number is yesterday's and each later one lies a day further back: 20 yesterday,
    // none the day before, 30 three days ago, 50 in all.
    pupil("10001", {20, 0, 30});
    pupil("20002", {80});
    pupil("20003", {0, 0, 0, 0, 50});
    pupil("20004", {5, 15});
  }
  ordered_json gap(const std::string& userID) {
    const auto token = StandinAccounts::issueToken(standin_->server().store(), userID);
    return get("/report/getuserdoquestioncountgapinfo?questioncount=10&accessToken=" + token);
  }
  static ordered_json ranksOf(const ordered_json& reply) {
    // The ranks arrive as a JSON text inside a JSON string, so they take a second parse.
    return ordered_json::parse(reply["DoQuestionCountUserRanks"].get<std::string>());
  }

  std::shared_ptr<platform::ManualClock> clock_;
  std::unique_ptr<zorbe::test::StandinFixture> standin_;
};

TEST_F(QuestionCountGapTest, RanksAndThePupilAheadOrBehind) {
  struct Case {
    const char* userID;
    long long ranking, questions, nearlyRanking, nearlyCount;
    std::vector<std::pair<const char*, long long>> ranks;  // some of the ranks table
  };
  // A key of the ranks table is a number of further questions, its value the place they would
  // give. 10001 has 50: 29 more make 79, still behind 80 and so second, while 30 more tie with
  // 20002 and give first place. 20004 has 20: 30 more tie with the two pupils at 50, and only
  // 20002 is ahead, so second.
  const std::vector<Case> cases = {
      {"10001", 2, 50, 1, 80, {{"0", 2}, {"29", 2}, {"30", 1}, {"1000", 1}}},  // ties do not count
      {"20002", 1, 80, 2, 50, {{"0", 1}}},                                     // the first: just behind
      {"20004", 4, 20, 2, 50, {{"0", 4}, {"29", 4}, {"30", 2}, {"60", 1}}},
      {"20005", 0, 0, 4, 20, {{"0", 0}, {"1", 5}, {"19", 5}, {"20", 4}}},  // none done
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userID);
    const auto reply = gap(c.userID);
    EXPECT_EQ(reply["MyRanking"], c.ranking);
    EXPECT_EQ(reply["MyQuestionCount"], c.questions);
    EXPECT_EQ(reply["MyDayQuestionCount"], 0);
    // The neighbour is the next higher count, not the next place number: 20004 is fourth and is
    // pointed to the 50 shared at place 2, as the tie leaves no third place.
    EXPECT_EQ(reply["NearlyRanking"], c.nearlyRanking);
    EXPECT_EQ(reply["NearlyQuestionCount"], c.nearlyCount);
    const auto ranks = ranksOf(reply);
    // One entry for each count from 0 to 1000.
    EXPECT_EQ(ranks.size(), 1001u);
    for (const auto& [count, rank] : c.ranks) EXPECT_EQ(ranks[count], rank) << count;
  }
}

// The reply's shape: the ranks first, as an escaped text, then the day count, no white space.
TEST_F(QuestionCountGapTest, RanksComeFirstAsAnEscapedText) {
  const auto token = StandinAccounts::issueToken(standin_->server().store(), "10001");
  // The raw body is kept because parsing would hide the order and the escaping checked here.
  const auto body = test::call("GET", "/report/getuserdoquestioncountgapinfo?accessToken=" + token).body;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(body.rfind(R"({"DoQuestionCountUserRanks":"{\"0\":2,\"1\":2,)", 0), 0u) << body.substr(0, 60);
  EXPECT_NE(body.find(R"(}","MyDayQuestionCount":0,"MyRanking":2,)"), std::string::npos);
  EXPECT_EQ(test::call("GET", "/report/getuserdoquestioncountgapinfo?accessToken=nope").json()["error"],
            "10002");
}

// Answers received count today; after midnight they count before today.
TEST_F(QuestionCountGapTest, TodaysAnswersMoveBeforeTodayAtMidnight) {
  auto& store = standin_->server().store();
  clock_->set(platform::TimePoint{kNow} - std::chrono::minutes(54));  // 23:59:20 the day before
  // The seeded days are stored as distances from today, so turning the clock back leaves 10001
  // with 50 before today; 31 more make 81, just past the 80 of 20002.
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(StandinPupils::countAnswer(store, "10001", clock_->now()));
  auto reply = gap("10001");
  EXPECT_EQ(reply["MyDayQuestionCount"], 31);
  EXPECT_EQ(reply["MyQuestionCount"], 81);
  EXPECT_EQ(reply["MyRanking"], 1);
  EXPECT_EQ(ranksOf(reply)["0"], 2);  // 50 before today

  clock_->set(platform::TimePoint{kNow});
  reply = gap("10001");
  EXPECT_EQ(reply["MyDayQuestionCount"], 0);
  EXPECT_EQ(reply["MyQuestionCount"], 81);
  // The 31 answers now belong to the base of the table: 81 stands ahead of 80 with nothing added.
  EXPECT_EQ(ranksOf(reply)["0"], 1);
}

// The bank's population: sixty pupils, the demo pupil among them with a rank.
TEST(QuestionCountGapBankTest, TheBankHasSixtyPupils) {
  zorbe::test::StandinFixture standin;
  auto& store = standin.server().store();
  EXPECT_EQ(StandinPupils::everyone(store, standin.server().now()).size(), 60u);
  const auto token = StandinAccounts::issueToken(store, "10001");
  const auto reply = get("/report/getuserdoquestioncountgapinfo?questioncount=10&accessToken=" + token);
  // Place 0 is what a pupil without any questions gets, so the demo pupil must be above it.
  EXPECT_GT(reply["MyRanking"].get<long long>(), 0);
  EXPECT_LE(reply["MyRanking"].get<long long>(), 60);
}

}  // namespace
}  // namespace zorbe::standin

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::get;

// A paper of 10001 with 900101 (outline 720201) and 900104 (720202), and the answers of four pupils
// to those questions: 10001 right and wrong, 20002 both right, 20003 both wrong, 20004 only 900104,
// wrong.
TEST(PaperPrTest, SharesOfThePupilsAtOrBelowThePupilsAccuracy) {
  zorbe::test::StandinFixture standin;
  auto& store = standin.server().store();
  StandinPapers::NewPaper paper;
  paper.userID = "10001";
  paper.subjectID = "202";
  paper.paperName = "练习";
  paper.questionIDs = {900101, 900104};
  const auto paperID = StandinPapers::create(store, paper, standin.server().now());
  ASSERT_TRUE(paperID);
  // The same questions given to another pupil make a paper that 10001 does not own.
  paper.userID = "20002";
  const auto othersPaper = StandinPapers::create(store, paper, standin.server().now());
  ASSERT_TRUE(othersPaper);
  // The paper id is 100 above the pupil's own, so the shares can be found only through the
  // question ids, not through the paper.
  const auto answer = [&](const char* user, long long question, const char* right) {
    ASSERT_TRUE(store.execute(
        "INSERT INTO answers (user_id, paper_id, question_id, answer, is_confirm, is_right, finish)"
        " VALUES (?, ?, ?, 'A', '1', ?, '0')",
        {user, std::to_string(*paperID + 100), std::to_string(question), right}));
  };
  answer("10001", 900101, "1");
  answer("10001", 900104, "0");
  answer("20002", 900101, "1");
  answer("20002", 900104, "1");
  answer("20003", 900101, "0");
  answer("20003", 900104, "0");
  answer("20004", 900104, "0");
  const auto token = StandinAccounts::issueToken(store, "10001");
  const std::string id = std::to_string(*paperID);

  // Accuracies are 50% for 10001, 100% for 20002 and 0% for 20003 and 20004: three of four are at
  // or below 50%, so 75.
  EXPECT_EQ(get("/report/getpaperpr/" + id + "?accessToken=" + token), (ordered_json{{"currentpr", 75}}));
  // On 900101 10001 is right, so all three who answered are at or below: 100. On 900104 10001 is
  // wrong, and only 20002 of four did better: 75.
  EXPECT_EQ(get("/report/getpaperoutlinepr/" + id + "?accessToken=" + token), ordered_json::parse(R"([
      {"OutlineName":"有理数","CurrentPr":100},{"OutlineName":"一元一次方程","CurrentPr":75}])"));
  // Another pupil's paper, an unknown id and an id that is not a number get the same error, so the
  // reply does not tell them apart.
  for (const std::string& other : {std::to_string(*othersPaper), std::string("999999"), std::string("x1")}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(get("/report/getpaperpr/" + other + "?accessToken=" + token)["error"], "10004");
    EXPECT_EQ(get("/report/getpaperoutlinepr/" + other + "?accessToken=" + token)["error"], "10004");
  }
  EXPECT_EQ(get("/report/getpaperpr/" + id + "?accessToken=nope")["error"], "10002");
}

}  // namespace
}  // namespace zorbe::standin
