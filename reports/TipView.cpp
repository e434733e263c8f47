/*
 * Works out which encouragement fits a user's national rank and displays it. RankTip::compute
 * takes today's question count to a bucket, reads the ranks table there to get the number of users
 * beaten, takes that off the previous rank and looks up the tier of the result. A tier that
 * differs from rankStr yields its congratulation and a newRankStr; for this to happen once per
 * tier, the caller has to store that key and pass it back. TipView holds no logic of its own and
 * shows the strings it is given.
 */
#include "reports/TipView.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>

#include "app/ApplicationFont.h"
#include "platform/text/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"

namespace zorbe {

using nlohmann::ordered_json;
using platform::Color;

namespace {

// Limits a value to the range of int: 3000000000 becomes 2147483647.
long long saturate(long long value) { return std::clamp<long long>(value, INT_MIN, INT_MAX); }

std::string textAt(const ordered_json& cache, const char* key) {
  // The contains check has to come first, since operator[] on a const object must not be given an
  // absent key. An absent key and a null both give an empty text.
  if (!cache.is_object() || !cache.contains(key) || cache[key].is_null()) return {};
  return platform::text::valueText(cache[key]);
}

// Both bounds are inclusive. The key is text because it is compared with the stored rankStr.
struct Tier {
  long long from, to;
  const char *key, *image, *message;
};

// The ranges don't overlap, so a rank matches one tier at most. Ranks between them, such as 4 or
// 7, match none and get the general sentence at the end of compute.
constexpr Tier kTiers[] = {
    {1, 1, "1", "奖杯", "无与伦比！你是全国第一名！"},
    {2, 2, "2", "奖牌", "现在你已经是全国第二名!"},
    {3, 3, "3", "奖牌", "太棒了！你已是全国第三名！"},
    {5, 5, "5", "奖牌", "太棒了！你已是全国第五名！"},
    {11, 100, "100", "名次牌", "非常好！你已进入前100名！"},
    {101, 1000, "1000", "名次牌", "非常好！你已进入前1000名！"},
    {1001, 10000, "10000", "名次牌", "非常好！你已进入前1万名！"},
    {10001, 100000, "100000", "名次牌", "非常好！你已进入前10万名！"},
    {100001, 200000, "200000", "名次牌", "非常好！你已进入前20万名！"},
    {200001, 500000, "500000", "名次牌", "非常好！你已进入前50万名！"},
};

// Used when the tier was already congratulated. The upper bounds are inclusive, so 10, 30 and 100
// belong to the lower step; beaten is never negative, as compute raises it to 0.
void beatenMessage(RankTip& tip, long long beaten, long long today) {
  if (beaten == 0) {
    tip.image = "ztl_szl";
    // Nobody beaten has two meanings, told apart by whether any question was done today.
    tip.text = today == 0 ? "你今天没有做题哦！" : "加油！今天打败了0名同学！";
  } else if (beaten <= 10) {
    tip.image = "ztl_zyzy";
    tip.text = fmt::format("加油！今天打败了{}名同学！", beaten);
  } else if (beaten <= 30) {
    tip.image = "ztl_sjl";
    tip.text = fmt::format("不错！今天打败了{}名同学！", beaten);
  } else if (beaten <= 100) {
    tip.image = "ztl_dmz";
    tip.text = fmt::format("很棒！今天打败了{}名同学！", beaten);
  } else {
    tip.image = "ztl_gz";
    tip.text = fmt::format("Super!今天打败了{}名同学！", beaten);
  }
}

}  // namespace

std::string RankTip::bucketOf(const std::string& todayCount) {
  const long long c = platform::text::integerValue(todayCount);
  if (c >= 1000) return "1000";
  // Integer division rounds down to the hundred: 256 gives "200". Counts from 1000 up share one
  // bucket, and those under 100 are returned unchanged.
  if (c >= 100) return std::to_string(c / 100 * 100);
  return todayCount;
}

RankTip RankTip::compute(long long previous, const ordered_json& cache, const std::string& rankStr) {
  RankTip tip;
  const std::string today = textAt(cache, "MyDayQuestionCount");
  const std::string bucket = bucketOf(today);
  long long beaten = 0;
  // With no questions done today the table isn't read and beaten stays 0.
  if (platform::text::integerValue(bucket) != 0) {
    std::string under;
    if (cache.is_object() && cache.contains("DoQuestionCountUserRanks")) {
      under = textAt(cache["DoQuestionCountUserRanks"], bucket.c_str());
    }
    // A MyRanking of 5200 and a table entry of 5150 give 50 beaten.
    beaten = saturate(platform::text::integerValue(textAt(cache, "MyRanking")) -
                      platform::text::integerValue(under));
    // A negative difference counts as none, so it can't push the rank below the previous one.
    beaten = std::max<long long>(beaten, 0);
  }
  // The previous rank is limited before the subtraction, so that this can't overflow, and the
  // result is limited again.
  const long long rank = saturate(saturate(previous) - beaten);
  tip.todayCount = today;
  tip.totalCount = textAt(cache, "MyQuestionCount");
  tip.rank = std::to_string(rank);
  const long long todayValue = platform::text::integerValue(today);
  // No tier reaches beyond 500000. newRankStr stays unset here, so the stored key is left alone.
  if (rank > 500000) {
    tip.image = "ztl_cry";
    tip.text = "你还没有进入全国前50万名,加油哦！";
    return tip;
  }
  for (const auto& tier : kTiers) {
    if (rank < tier.from || rank > tier.to) continue;
    // Rank 80 with a rankStr of "1000" gives the top 100 message and the new key "100"; with "100"
    // passed in next time, it gets the message by number beaten.
    if (rankStr != tier.key) {
      tip.image = tier.image;
      tip.text = tier.message;
      tip.newRankStr = tier.key;
    } else {
      beatenMessage(tip, beaten, todayValue);
    }
    return tip;
  }
  tip.image = "ztl_zyzy";
  tip.text = fmt::format("加油！你今天打败了{}名同学！", beaten);
  return tip;
}

namespace {

std::shared_ptr<platform::Label> label(platform::View& parent, platform::Rect frame, const std::string& text,
                                       double size, Color colour) {
  auto made = std::make_shared<platform::Label>(frame);
  made->text = text;
  made->font = applicationFont(size);
  made->textColor = colour;
  parent.addSubview(made);
  return made;
}

}  // namespace

TipView::TipView(platform::Rect frame) : View(frame) {
  setBackgroundColor(Color::clear());
  emotionView = std::make_shared<platform::ImageView>(platform::Rect{10, 10, 80, 85});
  emotionView->contentMode = platform::ContentMode::ScaleAspectFit;
  emotionView->setIdentifier("tipEmotion");
  addSubview(emotionView);
  tipLabel = label(*this, {100, 10, 230, 25}, "", 15, Color::black());
  tipLabel->setIdentifier("tipText");
  const char* captions[] = {"今日做题：", "累计做题：", "做题排名："};
  const char* ids[] = {"todayCount", "totalCount", "countryRank"};
  // Pointers to the members let one loop make each caption with its value, in rows at 40, 60 and
  // 80. The three arrays must keep the same order.
  std::shared_ptr<platform::Label>* values[] = {&todayCountNumber, &totalCountNumber, &countryRankNumber};
  for (int i = 0; i < 3; ++i) {
    label(*this, {100, 40.0 + 20 * i, 75, 20}, captions[i], 12, Color::rgb255(128, 128, 128));
    *values[i] = label(*this, {175, 40.0 + 20 * i, 75, 20}, "", 12, Color::rgb255(255, 0, 0));
    (*values[i])->setIdentifier(ids[i]);
  }
}

void TipView::UpdateUIWithEmotion(const std::string& image, const std::string& encourage,
                                  const std::string& todayCount, const std::string& totalCount,
                                  const std::string& countryRank) {
  emotionView->setImage(platform::Picture::named(image));
  tipLabel->text = encourage;
  todayCountNumber->text = todayCount;
  totalCountNumber->text = totalCount;
  countryRankNumber->text = countryRank;
}

}  // namespace zorbe
