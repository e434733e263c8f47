#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "content/User.h"
#include "tests/reports/RankTipFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

const ordered_json kRanks = {{"10", 440}, {"30", 430}, {"100", 300}};

// The first tip of a pupil on this device: one request with the token, the file is the reply with
// its ranks as an object and today's date, the rank change 0 (nothing to compare with).
TEST_F(RankTipTest, FirstRefreshStoresTheReplyWithTodaysDate) {
  standin_.script(kPath, StandinScript::text(reply(470, 1200, 5, 1230, kRanks)));
  tip();

  const auto requests = standin_.requestsTo(kPath);
  ASSERT_EQ(requests.size(), 1u);
  const std::map<std::string, std::string> query(requests[0].query.begin(), requests[0].query.end());
  EXPECT_EQ(query,
            (std::map<std::string, std::string>{{"questioncount", "10"}, {"accessToken", "tip-token-7"}}));
  EXPECT_EQ(requests[0].method, "GET");
  ordered_json expected = ordered_json::parse(reply(470, 1200, 5, 1230, kRanks));
  expected["DoQuestionCountUserRanks"] = kRanks;
  expected["Time"] = kToday;
  EXPECT_EQ(readFile(), expected);
  EXPECT_EQ(Single::sharedSingle().MyRankDic(), expected);
  EXPECT_EQ(Single::sharedSingle().myRankUserID(), "7");
  EXPECT_TRUE(Single::sharedSingle().isDoQuestionRank());
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0], (RankBanner{"哦！你上次没有做题,今天做10题可追上30名!", "ztl_sjl"}));
}

// A file that holds no JSON object is a missing file.
TEST_F(RankTipTest, AFileWithoutAnObjectIsAMissingFile) {
  for (const char* content : {"not json", "[1,2]", "{\"MyRanking\":"}) {
    SCOPED_TRACE(content);
    Single::sharedSingle().setIsDoQuestionRank(false);
    standin_.server().clearRequests();
    writeText(content);
    standin_.script(kPath, StandinScript::text(reply(470, 1200, 5, 1230, kRanks)));
    tip();
    EXPECT_EQ(standin_.requestsTo(kPath).size(), 1u);
    EXPECT_EQ(readFile()["MyRanking"], 470);
    EXPECT_FALSE(readFile().contains("LastDoQuestionCount"));
    ASSERT_FALSE(banners.empty());
    EXPECT_EQ(banners.back()->image, "ztl_sjl");  // rank change 0
  }
}

// A cache from today: no request, "LastDoQuestionCount" and overCount back to 0, the banner from
// the stored figures.
TEST_F(RankTipTest, TodaysCacheAsksNothingAndResetsTheRecentCount) {
  const ordered_json stored = {
      {"MyRanking", 350},           {"Time", kToday},
      {"NearlyQuestionCount", 900}, {"MyQuestionCount", 880},
      {"MyDayQuestionCount", 45},   {"DoQuestionCountUserRanks", {{"33", 420}, {"45", 380}, {"10", 330}}},
      {"LastDoQuestionCount", 12}};
  writeFile(stored);
  Single::sharedSingle().setOverCount(12);
  tip();

  EXPECT_TRUE(standin_.requestsTo(kPath).empty());
  ordered_json expected = stored;
  expected["LastDoQuestionCount"] = 0;
  EXPECT_EQ(readFile(), expected);
  EXPECT_EQ(Single::sharedSingle().MyRankDic(), expected);
  EXPECT_EQ(Single::sharedSingle().overCount(), 0);
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0], (RankBanner{"很棒！你上次打败了40名同学,今天做10题可打败20人!", "ztl_dmz"}));
}

// Yesterday's cache and a good reply: the reply's figures over the stored ones, "LastDoQuestionCount"
// kept, the rank change old minus new.
TEST_F(RankTipTest, YesterdaysCacheIsMergedWithTheReply) {
  struct Case {
    long long newRanking;
    RankBanner banner;
  };
  const std::vector<Case> cases = {
      {470, {"不错！你上次打败了30名同学,今天做10题可打败30人!", "ztl_sjl"}},
      {620, {"哎呀！你已被120名同学超过,今天做10题可追上180名!", "ztl_jzl"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newRanking);
    Single::sharedSingle().setIsDoQuestionRank(false);
    banners.clear();
    writeFile({{"MyRanking", 500},
               {"Time", kYesterday},
               {"Extra", "kept"},
               {"NearlyRanking", 499},
               {"MyDayQuestionCount", 17},
               {"LastDoQuestionCount", 17},
               {"DoQuestionCountUserRanks", {{"10", 1}}}});
    ordered_json body = ordered_json::parse(reply(c.newRanking, 1200, 0, 1230, kRanks));
    body.erase("NearlyRanking");
    standin_.script(kPath, StandinScript::json(body));
    tip();
    const ordered_json expected = {{"MyRanking", c.newRanking},
                                   {"Time", kToday},
                                   {"Extra", "kept"},
                                   {"MyDayQuestionCount", 0},
                                   {"LastDoQuestionCount", 17},
                                   {"DoQuestionCountUserRanks", kRanks},
                                   {"NearlyQuestionCount", 1230},
                                   {"MyQuestionCount", 1200}};
    EXPECT_EQ(readFile(), expected);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0], c.banner);
  }
}

// Yesterday's cache and a refresh that fails: the day count is 0, "Time" stays, the banner comes
// from the stored figures, and the next answer counts from 0.
TEST_F(RankTipTest, AFailedRefreshKeepsTheCacheWithTheDayCountCleared) {
  struct Case {
    const char* name;
    StandinScript script;
  };
  const std::vector<Case> cases = {
      {"no connection", StandinScript::dropped()},
      {"an error reply", StandinScript::json({{"error", "10002"}, {"msg", "token"}})},
      {"junk", StandinScript::text("<html>busy</html>")},
      {"an array", StandinScript::text("[1,2]")},
      {"ranks no object", StandinScript::json({{"DoQuestionCountUserRanks", "[1]"}, {"MyRanking", 3}})},
      {"no ranks", StandinScript::json({{"MyRanking", 3}})},
  };
  const ordered_json stored = {
      {"MyRanking", 150},          {"Time", kYesterday},
      {"MyQuestionCount", 300},    {"MyDayQuestionCount", 20},
      {"LastDoQuestionCount", 20}, {"DoQuestionCountUserRanks", {{"20", 150}, {"10", 160}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Single::sharedSingle().setIsDoQuestionRank(false);
    Single::sharedSingle().setMyRankDic(nullptr);
    banners.clear();
    writeFile(stored);
    standin_.script(kPath, c.script);
    tip();
    ordered_json expected = stored;
    expected["MyDayQuestionCount"] = 0;
    EXPECT_EQ(readFile(), expected);
    EXPECT_EQ(Single::sharedSingle().MyRankDic(), expected);
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0], (RankBanner{"哦！你没有被任何人超过,今天做10题可追上-10名!", "ztl_sjl"}));

    Single::sharedSingle().setOverCount(1);
    RankCache::addAnswer();
    RankCacheFile::waitForStores();
    EXPECT_EQ(readFile()["MyDayQuestionCount"], 1);
    EXPECT_EQ(readFile()["MyQuestionCount"], 301);
    EXPECT_EQ(readFile()["Time"], kYesterday);
  }
}

// With nothing stored and no reply, the banner says the pupil has no rank yet.
TEST_F(RankTipTest, NoCacheAndNoReplyShowsTheUnrankedText) {
  standin_.script(kPath, StandinScript::dropped());
  tip();
  EXPECT_EQ(readFile(), (ordered_json{{"MyDayQuestionCount", 0}}));
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0],
            (RankBanner{"您好！您暂时还没有排名,排名会在第二天更新,快努力做题吧!", "ztl_zyzy.png"}));
}

// Once shown, no other tip starts until the flag is cleared at sign-out.
TEST_F(RankTipTest, ASecondSignInOfTheRunAsksNothing) {
  standin_.script(kPath, StandinScript::text(reply(470, 1200, 5, 1230, kRanks)), true);
  tip();
  tip();
  EXPECT_EQ(standin_.requestsTo(kPath).size(), 1u);
  EXPECT_EQ(banners.size(), 1u);
}

// Answers submitted while the refresh runs are in the installed cache and its file, once each,
// whether or not a cache was held for the pupil when they came.
TEST_F(RankTipTest, AnswersDuringARefreshAreKept) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "a cache held" : "none held");
    Single::sharedSingle().setIsDoQuestionRank(false);
    std::filesystem::remove_all(file().parent_path());
    const ordered_json before = {
        {"MyRanking", 500}, {"Time", kYesterday}, {"MyQuestionCount", 100}, {"MyDayQuestionCount", 9}};
    writeFile(before);
    Single::sharedSingle().setMyRankDic(held ? before : ordered_json(nullptr), "7");
    Single::sharedSingle().setOverCount(4);
    standin_.script(kPath, StandinScript::text(reply(470, 1200, 5, 1230, kRanks)));

    DoQuestionRank::getDoQuestionRank();
    for (int i = 0; i < 2; ++i) {
      Single::sharedSingle().incrementOverCount();
      RankCache::addAnswer();
    }
    settle();
    const auto rank = readFile();
    EXPECT_EQ(rank["MyQuestionCount"], 1202);
    EXPECT_EQ(rank["MyDayQuestionCount"], 7);
    EXPECT_EQ(rank["LastDoQuestionCount"], 6);
    EXPECT_EQ(Single::sharedSingle().MyRankDic(), rank);
  }
}

// On the same-day path the answers given meanwhile are the recent ones.
TEST_F(RankTipTest, AnswersDuringASameDayRefreshStartTheRecentCount) {
  writeFile({{"MyRanking", 500}, {"Time", kToday}, {"MyDayQuestionCount", 9}, {"LastDoQuestionCount", 9}});
  Single::sharedSingle().setOverCount(9);
  DoQuestionRank::getDoQuestionRank();
  Single::sharedSingle().incrementOverCount();
  RankCache::addAnswer();
  settle();
  EXPECT_EQ(readFile()["MyDayQuestionCount"], 10);
  EXPECT_EQ(readFile()["LastDoQuestionCount"], 1);
  EXPECT_EQ(Single::sharedSingle().overCount(), 1);
}

// A refresh that ends after its pupil signed out stores that pupil's file and nothing else: no
// cache held, no banner, the flag left as the sign-out set it; pupil 8's answers go nowhere near it.
TEST_F(RankTipTest, ARefreshEndingAfterSignOutOnlyStoresItsUsersFile) {
  standin_.script(kPath, StandinScript::text(reply(470, 1200, 5, 1230, kRanks)));
  DoQuestionRank::getDoQuestionRank();
  Single::sharedSingle().setUserInfo(nullptr);
  Single::sharedSingle().setIsDoQuestionRank(false);
  Single::sharedSingle().setMyRankDic(nullptr);
  signIn("8", "7");
  Single::sharedSingle().incrementOverCount();
  RankCache::addAnswer();
  settle();

  EXPECT_EQ(readFile()["MyRanking"], 470);
  EXPECT_EQ(readFile()["MyQuestionCount"], 1200);
  EXPECT_FALSE(std::filesystem::exists(file("8")));
  EXPECT_TRUE(Single::sharedSingle().MyRankDic().is_null());
  EXPECT_FALSE(Single::sharedSingle().isDoQuestionRank());
  EXPECT_TRUE(banners.empty());
}

// Counts at the top of the 64-bit range stay there.
TEST_F(RankTipTest, CountsSaturate) {
  Single::sharedSingle().setMyRankDic(
      {{"MyQuestionCount", "99999999999999999999"}, {"MyDayQuestionCount", 3}}, "7");
  Single::sharedSingle().incrementOverCount();
  RankCache::addAnswer();
  EXPECT_EQ(Single::sharedSingle().MyRankDic()["MyQuestionCount"], LLONG_MAX);
  EXPECT_EQ(Single::sharedSingle().MyRankDic()["MyDayQuestionCount"], 4);
}

// The relay counts only into a cache held for the signed-in pupil.
TEST_F(RankTipTest, AnotherPupilsCacheIsNotCounted) {
  const ordered_json rank = {{"MyQuestionCount", 5}, {"MyDayQuestionCount", 2}};
  Single::sharedSingle().setMyRankDic(rank, "8");
  Single::sharedSingle().incrementOverCount();
  RankCache::addAnswer();
  RankCacheFile::waitForStores();
  EXPECT_EQ(Single::sharedSingle().MyRankDic(), rank);
  EXPECT_FALSE(std::filesystem::exists(file("7")));
  EXPECT_FALSE(std::filesystem::exists(file("8")));
}

}  // namespace
}  // namespace zorbe::test

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;

class RankTipConcurrencyTest : public RankTipTest {};

// Answers counted (and stored) on the main thread while the file is read and the service asked on
// other threads: every one of them is in the installed cache and its file, once.
TEST_F(RankTipConcurrencyTest, AnswersDuringASlowRefreshAreAllKept) {
  const ordered_json before = {
      {"MyRanking", 500}, {"Time", kYesterday}, {"MyQuestionCount", 100}, {"MyDayQuestionCount", 9}};
  writeFile(before);
  Single::sharedSingle().setMyRankDic(before, "7");
  auto slow = standin::StandinScript::text(reply(470, 1200, 5, 1230, {{"10", 440}}));
  slow.delay = std::chrono::milliseconds(150);
  standin_.script(kPath, slow);

  DoQuestionRank::getDoQuestionRank();
  int answers = 0;
  while (RankCache::refreshesRunning() > 0 && answers < 500) {
    Single::sharedSingle().incrementOverCount();
    RankCache::addAnswer();
    ++answers;
    platform::RunLoop::main().runUntil([] { return RankCache::refreshesRunning() == 0; },
                                       std::chrono::milliseconds(1));
  }
  settle();
  ASSERT_GT(answers, 1);
  const auto rank = readFile();
  EXPECT_EQ(rank["MyQuestionCount"], 1200 + answers);
  EXPECT_EQ(rank["MyDayQuestionCount"], 5 + answers);
  EXPECT_EQ(rank["LastDoQuestionCount"], answers);
  EXPECT_EQ(Single::sharedSingle().MyRankDic(), rank);
}

}  // namespace
}  // namespace zorbe::test
