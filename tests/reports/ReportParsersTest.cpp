/*
 * Exercises the code that turns report replies and cached figures into what the report screens
 * show: tips, trend points, month windows, rank lists and subject series. The inputs are literal
 * texts that mix numbers with numbers written as strings, and leave fields out, because the
 * parsers have to accept both. Bad replies are tried beside good ones to pin down what remains
 * afterwards: an empty result, a default, or a model left as it was. Dates are built from fixed
 * text, so nothing depends on the day of the run.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/time/Time.h"
#include "reports/MonthPointsModel.h"
#include "reports/PrValueModel.h"
#include "reports/Rank.h"
#include "reports/ReportRequestData.h"
#include "reports/ReportSubjectViewController.h"
#include "reports/TipView.h"
#include "reports/TrendInput.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;

// The parse result is dereferenced unchecked, so the text must match the pattern exactly. Reading
// it as Shanghai time fixes the instant whatever zone the machine is in.
platform::time::Date at(const char* text) {
  return *platform::time::parse(text, "yyyy-MM-dd HH:mm", "Asia/Shanghai");
}

// A rank cache with today's count, its rank and the ranks table.
ordered_json cache(const std::string& today, long long ranking, ordered_json ranks = ordered_json::object()) {
  // Today's count is stored as text and the ranking as a number, so the callers cover both forms.
  // The total of 1200 is the same in each cache.
  return {{"MyDayQuestionCount", today},
          {"MyQuestionCount", "1200"},
          {"MyRanking", ranking},
          {"DoQuestionCountUserRanks", std::move(ranks)}};
}

// The arguments are the rank held, the cache, and the tier last congratulated. In the second call
// the count 20 looks up rank 3, whose tier equals the stored "3", so the tip falls back to the
// pupils beaten, 18 - 3 = 15. A new key is returned just when a tier is newly entered.
TEST(EncouragementTipTest, TiersAreCongratulatedOnceAndTheBeatenCountOtherwise) {
  // First time at rank 3, then again at 3 having beaten 15 today.
  auto first = RankTip::compute(3, cache("0", 3), "");
  EXPECT_EQ(first.image, "奖牌");
  EXPECT_EQ(first.text, "太棒了！你已是全国第三名！");
  EXPECT_EQ(first.newRankStr, "3");
  auto again = RankTip::compute(18, cache("20", 18, {{"20", 3}}), "3");
  EXPECT_EQ(again.rank, "3");
  EXPECT_EQ(again.image, "ztl_sjl");
  EXPECT_EQ(again.text, "不错！今天打败了15名同学！");
  EXPECT_FALSE(again.newRankStr);

  // Ranks without a tier never touch the key.
  for (long long rank : {4, 6, 10, 0, -3}) {
    // These ranks have no tier of their own, so a count of 0 gives the text with 0 beaten; a rank
    // inside an already congratulated tier gives the "no questions today" text instead.
    SCOPED_TRACE(rank);
    auto tip = RankTip::compute(rank, cache("0", rank), "100");
    EXPECT_EQ(tip.image, "ztl_zyzy");
    EXPECT_EQ(tip.text, "加油！你今天打败了0名同学！");
    EXPECT_FALSE(tip.newRankStr);
  }
  // 50 → 150 → 50: each entry into a tier is congratulated.
  EXPECT_EQ(RankTip::compute(150, cache("0", 150), "100").text, "非常好！你已进入前1000名！");
  // The stored key is compared for difference, not for progress: 50 belongs to tier 100, so the
  // key "1000" brings the congratulation and the key "100" does not.
  EXPECT_EQ(RankTip::compute(50, cache("0", 50), "1000").text, "非常好！你已进入前100名！");
  EXPECT_EQ(RankTip::compute(50, cache("0", 50), "100").text, "你今天没有做题哦！");
  // Beyond the tiers.
  for (const char* key : {"", "500000"}) {
    // Rank 600000 lies past the last tier of 500000, so the stored key makes no difference and
    // none is returned.
    auto tip = RankTip::compute(600000, cache("0", 600000), key);
    EXPECT_EQ(tip.image, "ztl_cry");
    EXPECT_EQ(tip.text, "你还没有进入全国前50万名,加油哦！");
    EXPECT_FALSE(tip.newRankStr);
  }
}

TEST(EncouragementTipTest, TodaysCountPicksTheBucketOfTheRanksTable) {
  struct Case {
    const char* today;
    const char* bucket;
  };
  // Counts below 100 are their own bucket, counts up to 999 drop to the hundred (999 to "900"),
  // and from 1000 on there is a single bucket "1000".
  for (const Case& c :
       {Case{"150", "100"}, Case{"57", "57"}, Case{"1200", "1000"}, Case{"999", "900"}, Case{"0", "0"}}) {
    EXPECT_EQ(RankTip::bucketOf(c.today), c.bucket) << c.today;
  }
  // Held 120, cache 120, the bucket's entry 95: 25 beaten, shown at 95.
  auto tip = RankTip::compute(120, cache("57", 120, {{"57", "95"}}), "100");
  // The table entry is the text "95" here and a number in other cases; both must be read as a
  // rank.
  EXPECT_EQ(tip.rank, "95");
  EXPECT_EQ(tip.text, "不错！今天打败了25名同学！");
  // A count of 0 beats nobody whatever the table says; a missing entry counts 0 (no negative B).
  EXPECT_EQ(RankTip::compute(120, cache("0", 120, {{"0", "1"}}), "100").rank, "120");
  // The missing entry is read as 0 and becomes the rank shown.
  EXPECT_EQ(RankTip::compute(120, cache("57", 120), "100").rank, "0");
  // Texts and rank of the figures; nothing held and no file: nothing to show but the rank.
  EXPECT_EQ(tip.todayCount, "57");
  EXPECT_EQ(tip.totalCount, "1200");
  // A null cache has to be accepted, since nothing may have been stored yet; the count is then
  // empty text, not "0".
  auto none = RankTip::compute(0, nullptr, "");
  EXPECT_EQ(none.todayCount, "");
  EXPECT_EQ(none.rank, "0");
  // Huge figures saturate instead of wrapping.
  auto huge = RankTip::compute(9'000'000'000LL, cache("5", 9'000'000'000LL, {{"5", 9'000'000'000LL}}), "");
  // The table's 9,000,000,000 is cut to the largest 32-bit int. Wrapping could give a small or
  // negative rank and pick the wrong tip.
  EXPECT_EQ(huge.rank, "2147483647");
  EXPECT_EQ(huge.image, "ztl_cry");
}

TEST(TrendInputTest, TheMaximumIsRoundedUpFromTheLargestDay) {
  struct Case {
    long long largest;
    int maximum;
  };
  // The steps do not treat their edges alike: 10 stays at 10, but 100 already moves up to 200 and
  // 500 to 1000. From 501 on, the largest day is taken as it is.
  for (const Case& c : {Case{0, 10}, Case{10, 10}, Case{11, 100}, Case{57, 100}, Case{100, 200},
                        Case{101, 500}, Case{500, 1000}, Case{501, 501}}) {
    EXPECT_EQ(TrendInput::roundedMaximum(c.largest), c.maximum) << c.largest;
  }
  // One row has its count as text, one has none and one has no ranking. A row is kept even when a
  // field is missing, with 0 in its place, so the three arrays stay the same length and an index
  // means the same day in each. The largest count, 57, rounds up to 100.
  auto input = TrendInput::fromText(
      R"([{"DayQuestionCount":"57","PRanking":9},{"PRanking":"3"},{"DayQuestionCount":4}])");
  EXPECT_EQ(input.arrayForX, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(input.arrayForY, (std::vector<long long>{57, 0, 4}));
  EXPECT_EQ(input.arrayForP, (std::vector<long long>{9, 3, 0}));
  EXPECT_EQ(input.maxForY, 100);
  // An error object, unparsable text and an empty list must look alike to the chart: no points,
  // but still a maximum of 10 rather than 0.
  for (const char* text : {"{\"error\":\"10002\"}", "junk", "[]"}) {
    auto empty = TrendInput::fromText(std::string(text));
    EXPECT_TRUE(empty.arrayForX.empty()) << text;
    EXPECT_EQ(empty.maxForY, 10);
  }
  EXPECT_EQ(TrendInput::fromText(std::nullopt).maxForY, 10);
}

TEST(ReportWindowTest, SixMonthsBackAndOneAhead) {
  TimeZoneGuard zone;
  struct Case {
    const char* now;
    const char* begin;
    const char* end;
  };
  // The window begins five months before the current one, so six months including it are covered,
  // and ends with the month after. January 2024 gives 202308 to 202402. The dates on the 31st
  // matter because September and April have no such day: the month has to be counted on its own,
  // or the end could slip a month further.
  for (const Case& c :
       {Case{"2024-01-15 10:00", "202308", "202402"}, Case{"2024-12-31 23:59", "202407", "202501"},
        Case{"2024-08-31 12:00", "202403", "202409"}, Case{"2024-03-31 00:30", "202310", "202404"}}) {
    const auto window = ReportRequestData::windowAt(at(c.now));
    EXPECT_EQ(window.begin, c.begin) << c.now;
    EXPECT_EQ(window.end, c.end) << c.now;
  }
  // The six names run up to the current month itself and start at the window's first month, 08 of
  // the year before. They are padded to two digits, the form in which the parsers' month arguments
  // are given.
  auto months = MonthPointsModel::sixMonthsTo(at("2024-01-15 10:00"));
  std::vector<std::string> names;
  for (const auto& m : months) names.push_back(m.month);
  EXPECT_EQ(names, (std::vector<std::string>{"08", "09", "10", "11", "12", "01"}));
}

TEST(RankListTest, ItemsAndRepliesThatMayReplaceAFile) {
  // The bare 5 is skipped without losing its neighbours. Null and missing fields become empty
  // text, and the number 12 becomes "12".
  auto rows = Rank::listOf(
      R"([{"RealName":"甲","LocationName":null,"QuestionCount":12,"UserID":"20001"},{"RealName":"乙"}, 5])");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].userName, "甲");
  EXPECT_EQ(rows[0].area, "");
  EXPECT_EQ(rows[0].totalCount, "12");
  EXPECT_EQ(rows[1].UserID, "");
  // The two list shapes are not interchangeable: the ranking reader wants a list at the top, the
  // friend reader wants it under DataList.
  EXPECT_TRUE(Rank::listOf(std::string("{\"DataList\":[]}")).empty());
  EXPECT_EQ(Rank::friendListOf(R"({"DataList":[{"RealName":"丙","UserID":7}]})").at(0).UserID, "7");
  for (const char* text : {"[1]", "{\"DataList\":null}", "junk"})
    EXPECT_TRUE(Rank::friendListOf(std::string(text)).empty());

  // An empty list is a valid answer and may replace a stored file, whereas an error object, empty
  // text or a web page must not wipe out good data.
  EXPECT_TRUE(Rank::isRankingReply("[]"));
  EXPECT_FALSE(Rank::isRankingReply("{\"error\":\"10002\"}"));
  EXPECT_FALSE(Rank::isRankingReply(""));
  EXPECT_FALSE(Rank::isRankingReply("<html>busy</html>"));
  EXPECT_TRUE(Rank::isRankingReply(R"([{"RealName":"甲"},{}])"));
  EXPECT_FALSE(Rank::isRankingReply(R"([1,"two",{"three":3}])")) << "a list of other things than rows";
  EXPECT_TRUE(Rank::isFriendReply("{\"DataList\":[]}"));
  // An error key refuses the reply even beside a valid DataList, and so does a single null among
  // its rows.
  for (const char* text : {"{\"DataList\":null}", "{\"error\":\"1\",\"DataList\":[]}", "[]", "junk", "",
                           "{\"DataList\":[{\"RealName\":\"丙\"},null]}"})
    EXPECT_FALSE(Rank::isFriendReply(text)) << text;
}

TEST(MonthPointsModelTest, SubjectsSplitAt50InSubjectOrder) {
  // The optional lists start unset. Filling sets both for each month, which is how a month without
  // data differs from one that was never filled.
  std::vector<MonthPointsModel> months(3);
  months[0].month = "07";
  months[1].month = "08";
  months[2].month = "12";
  // Months arrive as 7, "7", "08" and 8 and must all find their model. Subject 203 comes first in
  // the text, yet 202 has to come first in the result.
  MonthPointsModel::FillTheMonthPointsModelArrayWithResponseString(
      R"([{"SubjectID":203,"SubjectName":"英语","PrInfo":[{"Year":2024,"Month":7,"Pr":49.6},{"Year":2024,"Month":"08","Pr":"50"}]},
          {"SubjectID":202,"SubjectName":"数学","PrInfo":[{"Year":2024,"Month":"7","Pr":"80.5"},{"Year":2024,"Month":8,"Pr":"x"}]}])",
      months);
  ASSERT_TRUE(months[0].goodSubjectPrarray && months[0].badSubjectPrarray);
  ASSERT_EQ(months[0].goodSubjectPrarray->size(), 1u);
  EXPECT_EQ((*months[0].goodSubjectPrarray)[0]["SubjectName"], "数学");
  EXPECT_EQ((*months[0].goodSubjectPrarray)[0]["Pr"], "80.5");
  ASSERT_EQ(months[0].badSubjectPrarray->size(), 1u);
  // July puts 80.5 in the good list and 49.6 in the weak one.
  EXPECT_EQ((*months[0].badSubjectPrarray)[0]["Pr"], "49.6");
  // 50 is good; an unreadable rank is weak; subjects in id order.
  ASSERT_EQ(months[1].badSubjectPrarray->size(), 1u);
  EXPECT_EQ((*months[1].badSubjectPrarray)[0]["SubjectID"], 202);
  EXPECT_EQ((*months[1].goodSubjectPrarray)[0]["SubjectID"], 203);
  EXPECT_TRUE(months[2].goodSubjectPrarray->empty() && months[2].badSubjectPrarray->empty());

  // Replies that cannot be used must leave the lists unset, not set them to empty.
  std::vector<MonthPointsModel> untouched(1);
  for (const char* text : {"", "{\"error\":\"10002\"}", "junk"})
    MonthPointsModel::FillTheMonthPointsModelArrayWithResponseString(std::string(text), untouched);
  EXPECT_FALSE(untouched[0].goodSubjectPrarray);
}

TEST(PrValueModelTest, SixMonthsFromTheStartWithTheLastMatchAndOutlinesByName) {
  // Subject 202 has data for September alone, and subject 203 has January twice, so gaps and
  // double matches are both covered.
  auto models = PrValueModel::getPrValueModelArrayWithResponseString(
      R"([{"SubjectID":"203","SubjectName":"英语","PrInfo":[{"Year":2024,"Month":1,"Pr":30},{"Year":2025,"Month":"1","Pr":"61.5"}]},
          {"SubjectID":202,"SubjectName":"数学","PrInfo":[{"Year":"2024","Month":"09","Pr":"70"}]}])",
      "08", "02");
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].subjectID, "202");
  ASSERT_EQ(models[0].PrArray.size(), 6u);
  std::vector<std::string> monthNames;
  for (const auto& entry : models[0].PrArray) monthNames.push_back(entry["Month"]);
  // A matched month keeps the reply's own spelling, "09". A month without a match is filled in
  // with an unpadded number, "8" or "1", so code that compares these names must allow for both.
  EXPECT_EQ(monthNames, (std::vector<std::string>{"8", "09", "10", "11", "12", "1"}));
  EXPECT_EQ(models[0].PrArray[1]["Year"], "2024");
  // A filled-in month can be recognised by its lack of a Year; its Pr is "0".
  EXPECT_FALSE(models[0].PrArray[0].contains("Year"));
  EXPECT_EQ(models[0].PrArray[0]["Pr"], "0");
  EXPECT_EQ(models[1].PrArray[5]["Pr"], "61.5");  // the last of two matches

  // Here the reply carries no subject id, so models are found by name; the second subject matches
  // none of them. A matched subject without BadOutlines gets an empty list, while the unmatched
  // model's list stays unset.
  PrValueModel::FillThePointsPrArrayWithResponseString(
      R"([{"SubjectName":"英语","GoodOutlines":[{"OutlineID":1,"OutlineName":"名词","Pr":80,"QuestionCount":3}]},
          {"SubjectName":"语文","GoodOutlines":[{"OutlineID":2}]}])",
      models);
  EXPECT_FALSE(models[0].goodOutlinesPrarray);
  ASSERT_TRUE(models[1].goodOutlinesPrarray && models[1].badOutlinesPrarray);
  EXPECT_EQ(models[1].goodOutlinesPrarray->size(), 1u);
  EXPECT_TRUE(models[1].badOutlinesPrarray->empty());
  // The last text is a valid list with a stray character behind it, and it must be refused as a
  // whole.
  for (const char* text : {"", "{\"error\":\"10002\"}", "[]x"})
    EXPECT_TRUE(PrValueModel::getPrValueModelArrayWithResponseString(std::string(text), "08", "02").empty());
}

TEST(MonthBarRequestTest, BeginAndEndMonthsOfABar) {
  struct Case {
    std::optional<std::string> year;
    std::string month;
    std::optional<std::pair<std::string, std::string>> months;
    std::string shownMonth;
  };
  // The case is copied, not bound as const, because the call pads the month in place. The padding
  // happens even when the year is missing or unreadable and no months are returned. December rolls
  // the year over, from 201512 to 201601.
  for (Case c : {Case{"2015", "7", std::pair<std::string, std::string>{"201507", "201508"}, "07"},
                 Case{"2015", "09", std::pair<std::string, std::string>{"201509", "201510"}, "09"},
                 Case{"2015", "12", std::pair<std::string, std::string>{"201512", "201601"}, "12"},
                 Case{std::nullopt, "7", std::nullopt, "07"}, Case{"20x5", "7", std::nullopt, "07"}}) {
    SCOPED_TRACE(c.month);
    EXPECT_EQ(ReportSubjectViewController::monthsOfBar(c.year, c.month), c.months);
    EXPECT_EQ(c.month, c.shownMonth);
  }
}

}  // namespace
}  // namespace zorbe::test
