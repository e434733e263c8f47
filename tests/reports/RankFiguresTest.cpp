/*
 * Checks, without network or files, the steps that turn a rank reply into a banner: the text is
 * read into an object, merged into the cached object, reduced to four figures, and the figures
 * pick the banner. Each step is called directly with literal input, so a failing case points at
 * one step. The first three tests run tables whose case label goes into the failure trace. JSON
 * results are compared as ordered objects, so the order of keys counts as well as their values.
 */
#include <gtest/gtest.h>

#include <climits>

#include "reports/DoQuestionRank.h"
#include "reports/RankCache.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;

// The service's reply and the texts the client has to read: escaped ranks, plain ranks, the old
// unescaped quotes the repair is for; anything else is no reply.
TEST(RankReplyTest, RanksAreReadAsAnObject) {
  // The nested braces build an object with the key "10", not a list, because the one element is a
  // pair that begins with a string.
  const ordered_json ranks = {{"10", 88}};
  struct Case {
    const char* name;
    std::string text;
    // No value means that the text must be refused as a whole; there is no partly read result.
    std::optional<ordered_json> read;
  };
  // The escaped, plain and unescaped spellings must end in this same object, so later steps need
  // not know which one arrived.
  const ordered_json read = {
      {"DoQuestionCountUserRanks", ranks}, {"MyDayQuestionCount", 3}, {"MyRanking", 95}};
  // The refusals cover more than broken JSON: a list around a good object, ranks that are a list,
  // and ranks whose text "88" parses but gives a number. Without an object of ranks there is
  // nothing to look buckets up in, so a reply that carries just MyRanking is refused too.
  const std::vector<Case> cases = {
      {"ranks as an escaped text",
       R"({"DoQuestionCountUserRanks":"{\"10\":88}","MyDayQuestionCount":3,"MyRanking":95})", read},
      {"ranks as an object",
       R"({"DoQuestionCountUserRanks":{"10":88},"MyDayQuestionCount":3,"MyRanking":95})", read},
      {"ranks quoted without escapes",
       R"({"DoQuestionCountUserRanks":"{"10":88}","MyDayQuestionCount":3,"MyRanking":95})", read},
      {"an escaped value elsewhere is kept",
       R"({"DoQuestionCountUserRanks":"{\"10\":88}","MyDayQuestionCount":3,"Name":"a\"b"})",
       ordered_json{{"DoQuestionCountUserRanks", ranks}, {"MyDayQuestionCount", 3}, {"Name", "a\"b"}}},
      {"unrepairable: no markers", R"(<html>)", std::nullopt},
      {"unrepairable: the repair does not parse",
       R"({"DoQuestionCountUserRanks":"{"10":,"MyDayQuestionCount":3})", std::nullopt},
      {"not an object", R"([{"DoQuestionCountUserRanks":{}}])", std::nullopt},
      {"ranks a list", R"({"DoQuestionCountUserRanks":[1],"MyRanking":95})", std::nullopt},
      {"ranks a text that is no object", R"({"DoQuestionCountUserRanks":"88","MyRanking":95})", std::nullopt},
      {"no ranks", R"({"MyRanking":95})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DoQuestionRank::readReply(c.text), c.read);
  }
}

// The figures of a cache as loaded: gap, recent answers, ten-question gain and the rank change
// through the hundreds buckets of today's and the recent counts.
TEST(RankFiguresTest, FiguresOfALoadedCache) {
  struct Case {
    const char* name;
    ordered_json rank;
    // The order is gap text, recent answers, rank change, then the gain from ten questions.
    RankFigures figures;
  };
  // In the first case the gap is 900 - 880 = 20. Counts 45 and 12 lie in different buckets, so the
  // rank before is the entry for 45 - 12 = 33 and the change is 420 - 380 = 40. The gain is the
  // refreshed rank less the "10" entry, 350 - 330 = 20. For 1500 and 250 the buckets themselves
  // are subtracted, 1000 - 200 = 800, which gives 600 - 100 = 500. A missing entry counts as rank
  // 0, so the gain there is the full 900.
  const std::vector<Case> cases = {
      {"different buckets: rank before the recent answers minus after",
       {{"MyRanking", 350},
        {"NearlyQuestionCount", 900},
        {"MyQuestionCount", 880},
        {"MyDayQuestionCount", 45},
        {"LastDoQuestionCount", 12},
        {"DoQuestionCountUserRanks", {{"33", 420}, {"45", 380}, {"10", 330}}}},
       {"20", "12", 40, 20}},
      {"equal buckets below 100: the rank at the refresh minus after",
       {{"MyRanking", 350},
        {"MyDayQuestionCount", 12},
        {"LastDoQuestionCount", 12},
        {"DoQuestionCountUserRanks", {{"12", 340}}}},
       {"0", "12", 10, 350}},
      {"equal buckets 100-199",
       {{"MyRanking", "350"},
        {"MyDayQuestionCount", 150},
        {"LastDoQuestionCount", 120},
        {"DoQuestionCountUserRanks", {{"100", 300}, {"10", "345"}}}},
       {"0", "120", 50, 5}},
      {"1000 and more: the 1000 bucket, the rest a missing rank",
       {{"MyRanking", 900},
        {"MyDayQuestionCount", 1500},
        {"LastDoQuestionCount", 250},
        {"DoQuestionCountUserRanks", {{"1000", 100}, {"800", 600}}}},
       {"0", "250", 500, 900}},
      {"an empty cache", ordered_json::object(), {"0", "0", 0, 0}},
      {"32-bit figures saturate",
       {{"MyRanking", 9'000'000'000LL},
        {"NearlyQuestionCount", 9'000'000'000LL},
        {"MyQuestionCount", -1},
        {"DoQuestionCountUserRanks", {{"0", -9'000'000'000LL}}}},
       {"9000000001", "0", INT_MAX, INT_MAX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the saturating case the gap is text and keeps its full 64-bit value, while the change,
    // 9,000,000,000 + 9,000,000,000, and the gain are cut to INT_MAX.
    EXPECT_EQ(DoQuestionRank::figuresOf(c.rank), c.figures);
  }
}

// The banner for every rank row and, over 100, every rank-change boundary.
TEST(RankBannerTest, EachRankAndChangeSelectsItsRow) {
  struct Case {
    long long ranking;
    int change;
    const char* recent;
    std::optional<RankBanner> banner;
  };
  // At rank 101 the change picks the row: above 100, 31 to 100, 1 to 30, zero, then losses that
  // step at 50, 200 and 1000. Zero splits on the recent count, "3" against "0". From rank 100
  // upwards the change no longer matters, as the row with 500 shows. INT_MIN has no positive int
  // counterpart, so the number shown must stop at 2147483647.
  const std::vector<Case> cases = {
      {101, 101, "0", RankBanner{"极好！你上次打败了101名同学,今天做10题可打败7人!", "ztl_gz"}},
      {101, 100, "0", RankBanner{"很棒！你上次打败了100名同学,今天做10题可打败7人!", "ztl_dmz"}},
      {101, 31, "0", RankBanner{"很棒！你上次打败了31名同学,今天做10题可打败7人!", "ztl_dmz"}},
      {101, 30, "0", RankBanner{"不错！你上次打败了30名同学,今天做10题可打败7人!", "ztl_sjl"}},
      {101, 1, "0", RankBanner{"不错！你上次打败了1名同学,今天做10题可打败7人!", "ztl_sjl"}},
      {101, 0, "3", RankBanner{"哦！你没有被任何人超过,今天做10题可追上7名!", "ztl_sjl"}},
      {101, 0, "0", RankBanner{"哦！你上次没有做题,今天做10题可追上7名!", "ztl_sjl"}},
      {101, -1, "0", RankBanner{"小心！你已被1名同学超过,今天做10题可追上7名!", "ztl_zyzy"}},
      {101, -49, "0", RankBanner{"小心！你已被49名同学超过,今天做10题可追上7名!", "ztl_zyzy"}},
      {101, -50, "0", RankBanner{"哎呀！你已被50名同学超过,今天做10题可追上7名!", "ztl_jzl"}},
      {101, -199, "0", RankBanner{"哎呀！你已被199名同学超过,今天做10题可追上7名!", "ztl_jzl"}},
      {101, -200, "0", RankBanner{"衰！你已被200名同学超过,今天做10题可追上7名!", "ztl_cry"}},
      {101, -999, "0", RankBanner{"衰！你已被999名同学超过,今天做10题可追上7名!", "ztl_cry"}},
      {101, -1000, "0", RankBanner{"醒醒！你已被1000名同学超过,今天做10题可追上7名!", "ztl_szl"}},
      {101, INT_MIN, "0", RankBanner{"醒醒！你已被2147483647名同学超过,今天做10题可追上7名!", "ztl_szl"}},
      {100, 500, "0", RankBanner{"非常好！你已是全国第100名,离前1名还差12题!", "名次牌.png"}},
      {99, 0, "0", RankBanner{"非常出色！你已是全国第99名,离前1名还差12题!", "奖牌.png"}},
      {10, 0, "0", RankBanner{"非常出色！你已是全国第10名,离前1名还差12题!", "奖牌.png"}},
      {9, 0, "0", RankBanner{"太棒了！你已是全国第9名,离前1名还差12题!", "奖牌.png"}},
      {3, 0, "0", RankBanner{"太棒了！你已是全国第3名,离前1名还差12题!", "奖牌.png"}},
      {2, 0, "0", RankBanner{"现在你已经是全国第二名,离前1名还差12题!", "奖牌.png"}},
      {1, 0, "0", RankBanner{"无与伦比！现在你已经是全国第一名,第二名离你还差-12题!", "奖杯"}},
      {0, 40, "0", RankBanner{"您好！您暂时还没有排名,排名会在第二天更新,快努力做题吧!", "ztl_zyzy.png"}},
      {-1, 40, "0", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ranking) + " " + std::to_string(c.change));
    // The gap "12" and the gain 7 stay fixed, so any difference between rows comes from the rank,
    // the change or the recent count.
    EXPECT_EQ(DoQuestionRank::bannerFor(c.ranking, {"12", c.recent, c.change, 7}), c.banner);
  }
  // The first pupil's nearest is behind: the gap is negative and shown as the lead.
  EXPECT_EQ(DoQuestionRank::bannerFor(1, {"-25", "0", 0, 0})->text,
            "无与伦比！现在你已经是全国第一名,第二名离你还差25题!");
}

// The merge of a good reply into the cache as loaded, and without one.
TEST(RankMergeTest, ReplyFiguresReplaceTheLoadedOnes) {
  const ordered_json reply = {
      {"DoQuestionCountUserRanks", {{"10", 5}}}, {"MyDayQuestionCount", 3}, {"MyRanking", 9}};
  // With no cache loaded, the result is the reply's own keys followed by the day's date.
  EXPECT_EQ(DoQuestionRank::merge(nullptr, reply, "2023-11-15"),
            (ordered_json{{"DoQuestionCountUserRanks", {{"10", 5}}},
                          {"MyDayQuestionCount", 3},
                          {"MyRanking", 9},
                          {"Time", "2023-11-15"}}));
  // The loaded values test three fates: LastDoQuestionCount is absent from the reply and survives,
  // MyRanking goes from 12 to 9 in its old place, and MyQuestionCount is dropped because the reply
  // does not carry it.
  const ordered_json loaded = {{"LastDoQuestionCount", 4}, {"MyQuestionCount", 80}, {"MyRanking", 12}};
  EXPECT_EQ(DoQuestionRank::merge(loaded, reply, "2023-11-15"),
            (ordered_json{{"LastDoQuestionCount", 4},
                          {"MyRanking", 9},
                          {"Time", "2023-11-15"},
                          {"MyDayQuestionCount", 3},
                          {"DoQuestionCountUserRanks", {{"10", 5}}}}));
}

}  // namespace
}  // namespace zorbe
