/*
 * Checks the report tab's endpoints: rankings nationwide, by province and among friends, the daily
 * trend with its places, and the monthly percentiles by subject and outline. Each test starts from
 * five pupils with known counts, a fixed clock and a token for 10001, which ask() adds to the
 * request. Tests then add answers or friendships directly to the store and read the effect through
 * HTTP. The last test leaves HTTP aside and asks the database how it would run the ranking
 * queries.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "standin/StandinAccounts.h"
#include "standin/StandinPupils.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::get;

// 2014-05-14 00:53:20 in Shanghai.
constexpr std::chrono::seconds kNow{1400000000};

// Five pupils instead of the bank's: 10001 (province 3) 50 before today, 20002 (3) 80, 20003 (5) 50,
// 20004 (3) 20 and 20005 (5) 5; 10001 and 20004 are friends.
class ReportTabHandlersTest : public ::testing::Test {
 protected:
  // The order matters: the clock goes into the options before the server starts, the bank's pupils
  // go before the five are added, and the token is issued last from the same store.
  ReportTabHandlersTest() : clock_(std::make_shared<platform::ManualClock>(platform::TimePoint{kNow})) {
    StandinServer::Options options;
    options.clock = clock_;
    standin_ = std::make_unique<zorbe::test::StandinFixture>(options);
    auto& store = this->store();
    store.execute("DELETE FROM pupil_days");
    store.execute("DELETE FROM pupils");
    const auto pupil = [&](const char* id, const char* province, std::vector<long long> daily) {
      ASSERT_TRUE(StandinPupils::add(store, {id, std::string("同学") + id, province, "1", std::move(daily)}));
    };
    pupil("10001", "3", {20, 0, 30});
    pupil("20002", "3", {80});
    pupil("20003", "5", {0, 0, 0, 0, 50});
    pupil("20004", "3", {5, 15});
    pupil("20005", "5", {0, 5});
    token_ = StandinAccounts::issueToken(store, "10001");
  }
  StandinStore& store() { return standin_->server().store(); }
  ordered_json ask(const std::string& target) {
    // Joins the token with ? or &, depending on whether the target already has a query, so callers
    // pass targets without a token.
    return get(target + (target.find('?') == std::string::npos ? "?" : "&") + "accessToken=" + token_);
  }
  // Keeps the order of the reply, so comparing the ids also checks the ranking order.
  static std::vector<std::string> ids(const ordered_json& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item["UserID"]);
    return out;
  }

  std::shared_ptr<platform::ManualClock> clock_;
  std::unique_ptr<zorbe::test::StandinFixture> standin_;
  std::string token_;
};

TEST_F(ReportTabHandlersTest, RankingsNationwideProvinceAndFriends) {
  const auto all = ask("/report/gettopicranking?type=0&count=30");
  // 10001 and 20003 both have 50, and the lower id comes first.
  EXPECT_EQ(ids(all), (std::vector<std::string>{"20002", "10001", "20003", "20004", "20005"}));  // ties by id
  EXPECT_EQ(all[0]["RealName"], "同学20002");
  EXPECT_EQ(all[0]["LocationName"], "广东");
  EXPECT_EQ(all[0]["QuestionCount"], 80);
  // The count cuts the list after sorting; a count above the number of pupils, as 500 below,
  // simply returns them all.
  EXPECT_EQ(ids(ask("/report/gettopicranking?type=0&count=2")), (std::vector<std::string>{"20002", "10001"}));
  // Type 2 keeps to the asking pupil's province, here 3, which drops 20003 and 20005.
  EXPECT_EQ(ids(ask("/report/gettopicranking?type=2&count=30")),
            (std::vector<std::string>{"20002", "10001", "20004"}));
  EXPECT_EQ(ask("/report/gettopicranking?type=0&count=500").size(), 5u);
  // An answer today counts at once.
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(StandinPupils::countAnswer(store(), "10001", clock_->now()));
  EXPECT_EQ(ids(ask("/report/gettopicranking?type=2&count=1")), (std::vector<std::string>{"10001"}));

  // No friend: an empty list; with one: the friend and the pupil.
  EXPECT_EQ(ask("/report/getusersdoquestionrank?pageIndex=1&pageSize=100"),
            (ordered_json{{"DataList", ordered_json::array()}}));
  // A friendship is two rows, one for each direction.
  ASSERT_TRUE(store().execute("INSERT INTO friendships VALUES ('10001', '20004'), ('20004', '10001')"));
  EXPECT_EQ(ids(ask("/report/getusersdoquestionrank?pageIndex=1&pageSize=100")["DataList"]),
            (std::vector<std::string>{"10001", "20004"}));

  // Errors.
  EXPECT_EQ(ask("/report/gettopicranking?type=1&count=30")["error"], "10003");
  EXPECT_EQ(get("/report/gettopicranking?type=0&count=30&accessToken=nope")["error"], "10002");
}

TEST_F(ReportTabHandlersTest, DaysOfTheTrendWithTheirRanks) {
  // Today (2014-05-14) 10001 answers 40: ahead of 20002 at the day's end.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(StandinPupils::countAnswer(store(), "10001", clock_->now()));
  const auto days = ask("/report/getnearlydaysranking?startdate=2014-05-11&enddate=2014-05-14");
  // Both end dates are included, so 11 to 14 May gives four entries, oldest first. The size is
  // asserted because the entries are then read by index.
  ASSERT_EQ(days.size(), 4u);
  // 05-11: 30 done (3 days before); 05-12: none; 05-13: 20; 05-14: 40.
  EXPECT_EQ(days[0], (ordered_json{{"DayQuestionCount", 30}, {"PRanking", 2}}));
  EXPECT_EQ(days[1]["DayQuestionCount"], 0);
  EXPECT_EQ(days[2]["DayQuestionCount"], 20);
  EXPECT_EQ(days[2]["PRanking"], 2);  // 50, tied with 20003 (a tie is no place), behind 20002 (80)
  // 50 before today and 40 today make 90, ahead of 80.
  EXPECT_EQ(days[3], (ordered_json{{"DayQuestionCount", 40}, {"PRanking", 1}}));
  EXPECT_EQ(ask("/report/getnearlydaysranking?startdate=2014-05-01&enddate=2014-05-01").size(), 1u);
  // In turn: a span of 44 days, a date without leading zeros, an end before the start, and a day
  // that does not exist.
  for (const char* bad :
       {"startdate=2014-04-01&enddate=2014-05-14", "startdate=2014-5-1&enddate=2014-05-14",
        "startdate=2014-05-14&enddate=2014-05-01", "startdate=2014-02-30&enddate=2014-03-01"})
    EXPECT_EQ(ask(std::string("/report/getnearlydaysranking?") + bad)["error"], "10003") << bad;
}

TEST_F(ReportTabHandlersTest, PercentilesOfSubjectsAndOutlines) {
  // Two answers of 10001 (one right) and one wrong of 20002, on questions of the bank's maths.
  const auto question =
      store().query("SELECT question_id FROM questions WHERE subject_id = 202 AND parent_id = 0 LIMIT 1");
  ASSERT_FALSE(question.empty());
  const std::string id = *question.front().at("question_id");
  // Given a question and whether the answer was right, countAnswer also feeds the percentiles; the
  // shorter calls in the other tests only need the count.
  ASSERT_TRUE(StandinPupils::countAnswer(store(), "10001", clock_->now(), id, true));
  ASSERT_TRUE(StandinPupils::countAnswer(store(), "10001", clock_->now(), id, false));
  ASSERT_TRUE(StandinPupils::countAnswer(store(), "20002", clock_->now(), id, false));
  const auto subjects = ask("/report/mysubjectgrouppr?begindate=201312&enddate=201406");
  ASSERT_EQ(subjects.size(), 1u);
  EXPECT_EQ(subjects[0]["SubjectID"], 202);
  EXPECT_EQ(subjects[0]["SubjectName"], "初中数学");
  // 10001 has one of two right, 50%, and 20002 none of one, 0%. Both are at or below 50%, so the
  // percentile is 100. Months without answers get no entry, though the range spans seven.
  EXPECT_EQ(subjects[0]["PrInfo"], (ordered_json::array({{{"Year", 2014}, {"Month", 5}, {"Pr", 100.0}}})));
  EXPECT_EQ(ask("/report/mysubjectgrouppr?begindate=201401&enddate=201404"), ordered_json::array());

  const auto outlines =
      ask("/report/getusersubjectgoodandbadoutlineprs?subjectid=0&begindate=201405&enddate=201406");
  ASSERT_EQ(outlines.size(), 1u);
  ASSERT_FALSE(outlines[0]["GoodOutlines"].empty());
  // Both answers count although they are to the same question.
  EXPECT_EQ(outlines[0]["GoodOutlines"][0]["QuestionCount"], 2);
  EXPECT_TRUE(outlines[0]["BadOutlines"].empty());
  EXPECT_EQ(ask("/report/getusersubjectgoodandbadoutlineprs?subjectid=203&begindate=201405&enddate=201406"),
            ordered_json::array());
  // 20002's view: at or below nobody but itself among two: 50.0, a good one.
  const auto other = StandinAccounts::issueToken(store(), "20002");
  EXPECT_EQ(get("/report/mysubjectgrouppr?begindate=201405&enddate=201405&accessToken=" +
                other)[0]["PrInfo"][0]["Pr"],
            50.0);
  // In turn: a range of 18 months, a month written with a dash, and month 13.
  for (const char* bad : {"begindate=201301&enddate=201406", "begindate=2014-05&enddate=201406",
                          "begindate=201413&enddate=201406"})
    EXPECT_EQ(ask(std::string("/report/mysubjectgrouppr?") + bad)["error"], "10003") << bad;
  EXPECT_EQ(
      ask("/report/getusersubjectgoodandbadoutlineprs?subjectid=x&begindate=201405&enddate=201406")["error"],
      "10003");
}

// The queries of the rankings and the trend read indexes, not whole tables.
TEST_F(ReportTabHandlersTest, RankQueriesUseIndexes) {
  // EXPLAIN QUERY PLAN returns the steps SQLite would take without running the query. Each step
  // ends in a line break, which the checks below rely on.
  const auto plan = [&](const std::string& sql, const std::vector<StandinStore::Value>& values) {
    std::string text;
    for (const auto& row : store().query("EXPLAIN QUERY PLAN " + sql, values))
      text += row.at("detail").value_or("") + "\n";
    return text;
  };
  // The statements are written out here, so a query changed in the service must be changed here
  // too for this test to speak for it.
  for (const auto& [sql, values] : std::vector<std::pair<std::string, std::vector<StandinStore::Value>>>{
           {"SELECT user_id, SUM(count) AS total FROM pupil_days WHERE days_before > ? GROUP BY user_id",
            {"3"}},
           {"SELECT user_id, days_before, count FROM pupil_days WHERE days_before BETWEEN ? AND ?",
            {"0", "3"}},
           {"SELECT user_id, COUNT(*) AS total FROM pupil_answers WHERE day < ? GROUP BY user_id",
            {"2014-05-01"}},
           {"SELECT user_id, day, COUNT(*) AS total FROM pupil_answers WHERE day BETWEEN ? AND ? GROUP BY "
            "user_id, day",
            {"2014-05-01", "2014-05-14"}},
           {"SELECT m.user_id FROM pupil_marks m WHERE m.day BETWEEN ? AND ?",
            {"2014-05-01", "2014-05-31"}}}) {
    const auto text = plan(sql, values);
    EXPECT_NE(text.find("USING"), std::string::npos) << sql << "\n" << text;
    // A full table scan is a step that ends right after the table name. A scan through an index
    // goes on with USING, so the line break in the pattern keeps it from matching.
    EXPECT_EQ(text.find("SCAN pupil_days\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("SCAN pupil_answers\n"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zorbe::standin
