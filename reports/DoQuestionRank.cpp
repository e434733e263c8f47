/*
 * Works out a pupil's ranking tip in three hops: the main thread starts it and reads the cache
 * file, a background queue refreshes the cache, and the main thread applies the result. The user
 * ID and refresh number taken at the start travel through each hop, so a late result is matched to
 * the user it was made for. Answers given while the refresh runs are collected by RankCache
 * between beginRefresh and endRefresh and added before the cache is stored. The figures come
 * either from the loaded cache or from comparing it with the service's reply, and bannerFor turns
 * them into a sentence.
 */
#include "reports/DoQuestionRank.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/RankCacheFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"
#include "reports/RankCache.h"

namespace zorbe {

using Json = DoQuestionRank::Json;

namespace {

long long saturatedSub(long long a, long long b) {
  long long result = 0;
  // On overflow the sign of b tells the direction: subtracting a negative number ran past the top,
  // a positive one past the bottom. So 5 - LLONG_MIN gives LLONG_MAX.
  if (!__builtin_sub_overflow(a, b, &result)) return result;
  return b < 0 ? LLONG_MAX : LLONG_MIN;
}

long long saturatedNeg(long long a) { return saturatedSub(0, a); }

// Clamping before the cast keeps the sign and rough size: 3000000000 becomes 2147483647 instead of
// wrapping.
int to32(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

std::string questionGapOf(const Json& rank) {
  return std::to_string(saturatedSub(RankCache::figure(rank, "NearlyQuestionCount"),
                                     RankCache::figure(rank, "MyQuestionCount")));
}

long long tenQuestionGainOf(const Json& rank) {
  // A smaller rank is better, so a gain is positive: rank 500 now and 420 under "10" gives 80.
  return saturatedSub(RankCache::figure(rank, "MyRanking"), RankCache::rankUnder(rank, "10"));
}

// The ranks table as an object: the service sends it as a JSON text.
bool withRanksObject(Json& reply) {
  if (!reply.is_object()) return false;
  auto ranks = reply.find("DoQuestionCountUserRanks");
  if (ranks == reply.end()) return false;
  if (ranks->is_string()) {
    // The text is parsed into a separate value, so a failed parse leaves the field as it came. A
    // table that already is an object skips this step.
    auto inner = platform::BoundedJson::parse(ranks->get<std::string>());
    if (!inner.value.is_object()) return false;
    *ranks = std::move(inner.value);
  }
  return ranks->is_object();
}

// The old service's text, whose ranks are an object quoted without escaping its own quotes: the
// quotes around it come out, and so do the backslashes.
std::optional<std::string> repaired(std::string_view reply) {
  std::string text;
  text.reserve(reply.size());
  for (char c : reply) {
    if (c != '\\') text += c;
  }
  static constexpr std::string_view kOpening = "{\"DoQuestionCountUserRanks\":";
  static constexpr std::string_view kNext = ",\"MyDayQuestionCount\"";
  const auto opening = text.find(kOpening);
  // There must be a character after the colon, since the next step erases it.
  if (opening == std::string::npos || opening + kOpening.size() >= text.size()) return std::nullopt;
  text.erase(opening + kOpening.size(), 1);
  // This search runs after the first erase, so its position already fits the shortened text. For
  // example {"DoQuestionCountUserRanks":"{"10":5}","MyDayQuestionCount":3} ends as
  // {"DoQuestionCountUserRanks":{"10":5},"MyDayQuestionCount":3}.
  const auto next = text.find(kNext);
  if (next == std::string::npos || next == 0) return std::nullopt;
  text.erase(next - 1, 1);
  return text;
}

struct RefreshResult {
  Json rank;  // the cache to install and store
  RankFigures figures;
  bool sameDay = false;
};

RefreshResult refresh(const std::optional<std::string>& file) {
  const Json loaded = RankCache::parseFile(file);
  RefreshResult result;
  result.rank = loaded.is_null() ? Json::object() : loaded;
  // The figures are taken before the day's count is reset below, so a failed request still has the
  // figures of the last known state.
  result.figures = DoQuestionRank::figuresOf(result.rank);
  if (RankCache::isFromToday(result.rank)) {
    result.sameDay = true;
    return result;
  }
  // A new day starts from zero even if the service fails. The old date stays in that case, so the
  // next tip tries the refresh again.
  result.rank["MyDayQuestionCount"] = 0;
  // This call blocks until the service answers, which is why refresh runs on a background queue.
  const auto outcome = ServiceRequest(endpoints::report_getuserdoquestioncountgapinfo)
                           .query("questioncount", "10")
                           .runSynchronous();
  std::optional<Json> reply;
  if (outcome.succeeded) reply = DoQuestionRank::readReply(outcome.reply);
  if (!reply) {
    platform::log::info("排名刷新失败，用上次的排名");
    return result;
  }
  std::optional<long long> previous;
  // The old rank has to be read from the loaded cache, because merge replaces "MyRanking".
  if (!loaded.is_null()) previous = RankCache::figure(loaded, "MyRanking");
  // Null is passed on when there was no file: result.rank is by now an object holding the zeroed
  // count, and merge would take it for a loaded cache.
  result.rank =
      DoQuestionRank::merge(loaded.is_null() ? Json(nullptr) : result.rank, *reply, RankCache::today());
  result.figures = DoQuestionRank::figuresAfterRefresh(result.rank, previous, result.figures.recentAnswers);
  return result;
}

// Main thread: the answers counted meanwhile go back in, the cache is stored, and, with its user
// still signed in, installed and told.
void apply(const std::string& userID, int refreshNumber, RefreshResult result) {
  auto& single = Single::sharedSingle();
  // The refresh is ended before the sign-in check, so it is closed even when its user has gone.
  const long long meanwhile = RankCache::endRefresh(refreshNumber);
  // The flag alone is not enough, since another user's sign-in sets it again; the ID tells the two
  // apart.
  const bool stillSignedIn = single.isDoQuestionRank() && currentUserID() == userID;
  if (result.sameDay) {
    RankCache::count(result.rank, meanwhile, meanwhile);
    if (stillSignedIn) single.setOverCount(to32(meanwhile));
  } else if (meanwhile > 0) {
    RankCache::count(result.rank, meanwhile, single.overCount());
  }
  // The file belongs to the user who started the refresh, so it is written even after a sign-out,
  // while the shared cache and the banner are left alone.
  RankCacheFile::store(userID, result.rank);
  if (!stillSignedIn) {
    platform::log::info("排名刷新结束时用户已退出，只存文件");
    return;
  }
  // The rank is read before the cache is moved into install.
  const long long ranking = RankCache::figure(result.rank, "MyRanking");
  RankCache::install(userID, std::move(result.rank));
  if (DoQuestionRank::showBanner)
    DoQuestionRank::showBanner(DoQuestionRank::bannerFor(ranking, result.figures));
}

}  // namespace

void DoQuestionRank::getDoQuestionRank() {
  auto& single = Single::sharedSingle();
  if (single.isDoQuestionRank()) {
    return;
  }
  // Set before the background work starts, so a second call during the refresh returns at once.
  single.setIsDoQuestionRank(true);
  const std::string userID = currentUserID();
  const int number = RankCache::beginRefresh(userID);
  RankCacheFile::read(userID, [userID, number](std::optional<std::string> file) {
    platform::dispatchGlobal(platform::QueuePriority::High, [userID, number, file = std::move(file)] {
      // The shared pointer lets the closure be copied without copying the JSON, and lets apply
      // move the result out although the closure's own captures are const.
      auto result = std::make_shared<RefreshResult>(refresh(file));
      platform::dispatchMain([userID, number, result] { apply(userID, number, std::move(*result)); });
    });
  });
}

RankFigures DoQuestionRank::figuresOf(const Json& rank) {
  RankFigures figures;
  figures.questionGap = questionGapOf(rank);
  const long long last = RankCache::figure(rank, "LastDoQuestionCount");
  figures.recentAnswers = std::to_string(last);
  figures.tenQuestionGain = to32(tenQuestionGainOf(rank));
  // ChangeNumber turns a count into the key under which the ranks table is searched.
  const std::string dayBucket =
      Single::ChangeNumber(std::to_string(RankCache::figure(rank, "MyDayQuestionCount")));
  const std::string lastBucket = Single::ChangeNumber(std::to_string(last));
  const long long day = platform::text::integerValue(dayBucket);
  const long long lastValue = platform::text::integerValue(lastBucket);
  const long long after = RankCache::rankUnder(rank, dayBucket);
  // The rank before the last answers is looked up under the difference of the two keys. With keys
  // 30 and 10, "20" gives the rank before and "30" the rank after: 450 - 400 is 50 places gained.
  // Equal keys leave no questions before, so the plain rank serves.
  const long long before = day == lastValue
                               ? RankCache::figure(rank, "MyRanking")
                               : RankCache::rankUnder(rank, std::to_string(saturatedSub(day, lastValue)));
  figures.rankChange = to32(saturatedSub(before, after));
  return figures;
}

RankFigures DoQuestionRank::figuresAfterRefresh(const Json& merged, std::optional<long long> previousRanking,
                                                std::string recentAnswers) {
  RankFigures figures;
  figures.questionGap = questionGapOf(merged);
  figures.recentAnswers = std::move(recentAnswers);
  figures.tenQuestionGain = to32(tenQuestionGainOf(merged));
  // A rank of 300 before and 250 now gives 50.
  figures.rankChange =
      previousRanking ? to32(saturatedSub(*previousRanking, RankCache::figure(merged, "MyRanking"))) : 0;
  return figures;
}

std::optional<Json> DoQuestionRank::readReply(std::string_view reply) {
  auto parsed = platform::BoundedJson::parse(reply, ServiceRequest::kMaxReplyDepth);
  // Only text that is not JSON is repaired; a reply refused for another reason, such as its depth,
  // is not tried again.
  if (parsed.outcome == platform::BoundedJson::Outcome::notJson) {
    const auto text = repaired(reply);
    if (!text) return std::nullopt;
    parsed = platform::BoundedJson::parse(*text, ServiceRequest::kMaxReplyDepth);
  }
  if (parsed.outcome != platform::BoundedJson::Outcome::parsed || !withRanksObject(parsed.value))
    return std::nullopt;
  return std::move(parsed.value);
}

Json DoQuestionRank::merge(const Json& loaded, const Json& reply, const std::string& today) {
  if (!loaded.is_object()) {
    Json rank = reply;
    rank["Time"] = today;
    return rank;
  }
  Json rank = loaded;
  const auto take = [&](const char* key) {
    if (auto found = reply.find(key); found != reply.end()) {
      rank[key] = *found;
    } else {
      // A figure the reply lacks is removed, so that an old value is not kept under today's date.
      // Keys outside this list, such as "LastDoQuestionCount", stay as loaded.
      rank.erase(key);
    }
  };
  take("MyRanking");
  rank["Time"] = today;
  for (const char* key : {"NearlyRanking", "NearlyQuestionCount", "MyQuestionCount", "MyDayQuestionCount",
                          "DoQuestionCountUserRanks"}) {
    take(key);
  }
  return rank;
}

std::optional<RankBanner> DoQuestionRank::bannerFor(long long ranking, const RankFigures& figures) {
  const std::string gain = std::to_string(figures.tenQuestionGain);
  const std::string& gap = figures.questionGap;
  if (ranking < 0) return std::nullopt;
  if (ranking == 0)
    return RankBanner{"您好！您暂时还没有排名,排名会在第二天更新,快努力做题吧!", "ztl_zyzy.png"};
  if (ranking == 1) {
    // For the leader the nearest rival has fewer questions, so the gap is negative: 480 - 500 is
    // -20, shown as 20.
    const int behind = to32(saturatedNeg(platform::text::integerValue(gap)));
    return RankBanner{"无与伦比！现在你已经是全国第一名,第二名离你还差" + std::to_string(behind) + "题!",
                      "奖杯"};
  }
  if (ranking == 2) return RankBanner{"现在你已经是全国第二名,离前1名还差" + gap + "题!", "奖牌.png"};
  if (ranking <= 9) {
    return RankBanner{"太棒了！你已是全国第" + std::to_string(ranking) + "名,离前1名还差" + gap + "题!",
                      "奖牌.png"};
  }
  if (ranking <= 99) {
    return RankBanner{"非常出色！你已是全国第" + std::to_string(ranking) + "名,离前1名还差" + gap + "题!",
                      "奖牌.png"};
  }
  if (ranking == 100) return RankBanner{"非常好！你已是全国第100名,离前1名还差" + gap + "题!", "名次牌.png"};

  // Ranks up to 100 have returned by now with the question gap; from 101 on, the sentence depends
  // on the rank change.
  const int change = figures.rankChange;
  const auto beat = [&](const char* opening, const char* image) {
    return RankBanner{std::string(opening) + "你上次打败了" + std::to_string(change) +
                          "名同学,今天做10题可打败" + gain + "人!",
                      image};
  };
  const auto overtaken = [&](const char* opening, const char* image) {
    // A loss is negative and the sentence needs a plain count, so -120 is shown as 120.
    return RankBanner{std::string(opening) + "你已被" + std::to_string(to32(saturatedNeg(change))) +
                          "名同学超过,今天做10题可追上" + gain + "名!",
                      image};
  };
  if (change >= 101) return beat("极好！", "ztl_gz");
  if (change >= 31) return beat("很棒！", "ztl_dmz");
  if (change >= 1) return beat("不错！", "ztl_sjl");
  if (change == 0) {
    // No change can mean that the pupil held the rank or did not practise; the recent answers
    // decide which sentence fits.
    if (platform::text::integerValue(figures.recentAnswers) != 0) {
      return RankBanner{"哦！你没有被任何人超过,今天做10题可追上" + gain + "名!", "ztl_sjl"};
    }
    return RankBanner{"哦！你上次没有做题,今天做10题可追上" + gain + "名!", "ztl_sjl"};
  }
  // The limits run downwards and the first match wins: -49 still gets the mildest warning, -50 the
  // next, -200 the third and -1000 the last.
  if (change >= -49) return overtaken("小心！", "ztl_zyzy");
  if (change >= -199) return overtaken("哎呀！", "ztl_jzl");
  if (change >= -999) return overtaken("衰！", "ztl_cry");
  return overtaken("醒醒！", "ztl_szl");
}

}  // namespace zorbe
