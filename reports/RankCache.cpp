/*
 * Keeps a user's question counts right while a refresh replaces them. addAnswer raises the held
 * and stored cache and also a tally in every refresh running for that user; endRefresh hands the
 * tally back, so that it can be added to the new figures with count before install. The held cache
 * and the table of refreshes have no lock and rely on the main thread.
 */
#include "reports/RankCache.h"

#include <climits>
#include <map>

#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/RankCacheFile.h"
#include "platform/log/Log.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"

namespace zorbe {

namespace {

// The user is fixed when the refresh begins, so answers given after a change of user do not enter
// its tally.
struct Refresh {
  std::string userID;
  long long answers = 0;
};

// The refreshes running, by number (main thread only).
std::map<int, Refresh>& refreshes() {
  static std::map<int, Refresh> running;
  return running;
}

}  // namespace

long long RankCache::figure(const Json& rank, std::string_view key) {
  if (!rank.is_object()) return 0;
  return platform::text::integerValue(platform::text::valueText(rank, key));
}

// The count is looked up as the exact key text, with no search for the nearest entry.
long long RankCache::rankUnder(const Json& rank, const std::string& count) {
  if (!rank.is_object()) return 0;
  const auto ranks = rank.find("DoQuestionCountUserRanks");
  if (ranks == rank.end()) return 0;
  return figure(*ranks, count);
}

std::string RankCache::today() { return platform::time::format(platform::time::now(), "yyyy-MM-dd"); }

bool RankCache::isFromToday(const Json& rank) {
  if (!rank.is_object()) return false;
  const auto time = rank.find("Time");
  return time != rank.end() && time->is_string() && time->get<std::string>() == today();
}

RankCache::Json RankCache::parseFile(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  auto parsed = platform::BoundedJson::parse(*text);
  // Anything but an object becomes JSON null, so callers need only test for an object.
  return parsed.value.is_object() ? std::move(parsed.value) : Json(nullptr);
}

void RankCache::count(Json& rank, long long answers, long long lastDoQuestionCount) {
  const auto raised = [&](const char* key) {
    long long sum = 0;
    // The builtin returns true when the sum does not fit; the counter then stays at the limit
    // instead of wrapping, so LLONG_MAX plus 1 remains LLONG_MAX. A counter stored as the text
    // "41" becomes the number 42 after one answer.
    return __builtin_add_overflow(figure(rank, key), answers, &sum) ? (answers < 0 ? LLONG_MIN : LLONG_MAX)
                                                                    : sum;
  };
  rank["MyQuestionCount"] = raised("MyQuestionCount");
  rank["MyDayQuestionCount"] = raised("MyDayQuestionCount");
  rank["LastDoQuestionCount"] = lastDoQuestionCount;
}

RankCache::Json RankCache::heldFor(const std::string& userID) {
  auto& single = Single::sharedSingle();
  // An empty id is refused first, as it could otherwise match a cache held under an empty id.
  if (userID.empty() || single.myRankUserID() != userID) return nullptr;
  return single.MyRankDic();
}

void RankCache::addAnswer() {
  auto& single = Single::sharedSingle();
  const std::string userID = currentUserID();
  // Runs before the check for a held cache, so a refresh also learns of answers given while no
  // cache is held yet.
  for (auto& [number, refresh] : refreshes()) {
    if (!userID.empty() && refresh.userID == userID) ++refresh.answers;
  }
  Json rank = heldFor(userID);
  if (!rank.is_object()) {
    RankCacheFile::createFolder();
    return;
  }
  count(rank, 1, single.overCount());
  // The figures were changed in a local copy, so they must be handed back to Single as well as
  // written to the file.
  single.setMyRankDic(rank, userID);
  platform::log::info("排名缓存 {}", rank.dump());
  RankCacheFile::store(userID, rank);
}

int RankCache::beginRefresh(const std::string& userID) {
  // Numbers start at 1 and only go up, so a late endRefresh cannot close a newer refresh.
  static int next = 0;
  refreshes()[++next] = Refresh{userID, 0};
  return next;
}

long long RankCache::endRefresh(int refresh) {
  auto found = refreshes().find(refresh);
  // An unknown or already ended number gives 0, so ending twice does not add the same answers
  // twice.
  if (found == refreshes().end()) return 0;
  // Read before the erase, which makes the iterator invalid.
  const long long answers = found->second.answers;
  refreshes().erase(found);
  return answers;
}

std::size_t RankCache::refreshesRunning() { return refreshes().size(); }

void RankCache::install(const std::string& userID, Json rank) {
  Single::sharedSingle().setMyRankDic(std::move(rank), userID);
}

}  // namespace zorbe
