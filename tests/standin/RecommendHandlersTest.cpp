/*
 * Checks two services built on a pupil's past answers: the weekly paper of recommended questions
 * and the rank per outline. The tests write rows into the answers table themselves, then ask the
 * endpoints, which work out mistakes and accuracy from those rows. The weekly paper also depends
 * on the shared manual clock, which a test moves from one week into the next.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/time/Time.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::get;
using test::post;

// 2026-03-01 08:00:00 in Shanghai, a Sunday: the week began on Saturday 2026-02-28.
constexpr std::chrono::seconds kStart{1772323200};

class RecommendHandlersTest : public ::testing::Test {
 protected:
  RecommendHandlersTest() {
    store().execute(
        "INSERT INTO accounts (user_id, username, password, status, domain, grade_id) VALUES"
        " ('20001', 'other', 'x', '0', 'zorbe.com', '7')");
    token = StandinAccounts::issueToken(store(), "10001");
    otherToken = StandinAccounts::issueToken(store(), "20001");
  }
  StandinStore& store() { return standin.server().store(); }
  // The date is sent empty, and the week follows the server's clock, so tests choose it by
  // advancing that clock.
  ordered_json recommended(const std::string& subject, const std::string& accessToken) {
    return post("/exam/makedaypracticepaperbyerrorquestions_m",
                {{"subjectid", subject}, {"date", ""}, {"accessToken", accessToken}});
  }
  // Inserts the answer directly, so the paper number need not belong to a real paper; different
  // numbers let one question be answered several times. isRight is "1" for right and "0" for
  // wrong.
  void answer(const std::string& user, long long question, const char* isRight, int paper) {
    store().execute(
        "INSERT INTO answers (user_id, paper_id, question_id, answer, is_confirm, is_right, finish)"
        " VALUES (?, ?, ?, 'A', '1', ?, '0')",
        {user, std::to_string(paper), std::to_string(question), isRight});
  }

  zorbe::test::TimeZoneGuard zone;
  std::shared_ptr<platform::ManualClock> clock =
      std::make_shared<platform::ManualClock>(platform::TimePoint{kStart});
  // The lambda reads clock through this while the members are being built, so clock has to be
  // declared above it.
  zorbe::test::StandinFixture standin{[this] {
    StandinServer::Options options;
    options.clock = clock;
    return options;
  }()};
  std::string token, otherToken;
};

// 900104 was wrong on three papers and 900103 on one, so they lead in that order. 900101 was
// answered correctly and earns no place at the front.
TEST_F(RecommendHandlersTest, TheWeeksPaperPutsTheMostOftenWrongFirstAndIsKeptForTheWeek) {
  for (int paper = 1; paper <= 3; ++paper) answer("10001", 900104, "0", paper);
  answer("10001", 900103, "0", 1);
  answer("10001", 900101, "1", 1);
  answer("20001", 900102, "0", 1);  // another pupil's mistakes do not count
  const auto first = recommended("202", token);
  ASSERT_TRUE(first.contains("PaperID")) << first.dump();
  const auto ids = first["QuestionIDs"];
  // Only two questions were wrong, so at least one more must have been added to fill the paper, up
  // to ten in all.
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids[0], 900104);
  EXPECT_EQ(ids[1], 900103);
  EXPECT_LE(ids.size(), 10u);
  EXPECT_EQ(first["Questions"].size(), ids.size());
  // This reply has the time as plain milliseconds in text, "1772323200000".
  EXPECT_EQ(first["CreateTime"], std::to_string(StandinPapers::millisecondsOf(platform::TimePoint{kStart})));

  clock->advance(std::chrono::hours(24 * 5));  // Friday: the same week
  // A fresh mistake would alter the ranking if the paper were drawn again; the unchanged id shows
  // that the stored one is returned.
  answer("10001", 900101, "0", 2);
  EXPECT_EQ(recommended("202", token)["PaperID"], first["PaperID"]);
  const auto list = post("/update/getupsimplepapers", {{"version", "0"}, {"accessToken", token}});
  // Turns true only if the paper is in the list and has kind 21 there.
  bool listed = false;
  for (const auto& paper : list["PaperInfos"])
    if (paper["ID"] == first["PaperID"]) listed = paper["ExamType"] == 21;
  EXPECT_TRUE(listed) << list.dump();

  clock->advance(std::chrono::hours(24));  // Saturday: a new week
  EXPECT_NE(recommended("202", token)["PaperID"], first["PaperID"]);
}

TEST_F(RecommendHandlersTest, RefusalsOfTheWeeksPaper) {
  EXPECT_EQ(recommended("999", token)["error"], "10001") << "a subject without questions";
  EXPECT_EQ(recommended("", token)["error"], "10001");
  EXPECT_EQ(recommended("202", "nobody")["error"], "10002");
}

// With two pupils, 10001 is at 100 percent and 20001 at 0. Both are at or below 100, giving 2 of 2
// or 100; only 20001 is at or below 0, giving 1 of 2 or 50.
TEST_F(RecommendHandlersTest, OutlineRanksAreTheShareAtOrBelowThePupilsAccuracy) {
  store().execute(
      "INSERT OR IGNORE INTO question_points (question_id, point_id, outline_id) VALUES (900101, 1, 77)");
  answer("10001", 900101, "1", 1);
  answer("20001", 900101, "0", 1);
  auto ranks = get("/question/outlinepr_m/202?accessToken=" + token);
  ASSERT_TRUE(ranks.is_array()) << ranks.dump();
  // The reply may hold other outlines too, so the entry is looked up by id, and the flag keeps a
  // missing one from passing unnoticed.
  bool found = false;
  for (const auto& rank : ranks)
    if (rank["id"] == 77) {
      found = true;
      EXPECT_EQ(rank["pr"], 100);
      EXPECT_EQ(rank["subjectid"], 202);
    }
  EXPECT_TRUE(found) << ranks.dump();
  for (const auto& rank : get("/question/outlinepr_m/202?accessToken=" + otherToken))
    if (rank["id"] == 77) {
      EXPECT_EQ(rank["pr"], 50);
    }
  // An unknown subject gives an empty array here, whereas the weekly paper refuses it with an
  // error.
  EXPECT_EQ(get("/question/outlinepr_m/999?accessToken=" + token), ordered_json::array());
  EXPECT_EQ(get("/question/outlinepr_m/202?accessToken=nobody")["error"], "10002");
}

}  // namespace
}  // namespace zorbe::standin
