// "/report/getuserdoquestioncountgapinfo": where the pupil stands in the question-count ranking of
// the stand-in's pupils (StandinPupils) and which rank more questions today would reach. A pupil's
// rank is 1 + the pupils with more questions done; 0 with none done.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinPupils.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;

constexpr long long kRanksUpTo = 1000;

StandinReply questionCountGap(const StandinRequest& request, StandinContext& context) {
  const auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const auto everyone = StandinPupils::everyone(context.store, context.now);
  StandinPupils::Counts mine;
  std::vector<long long> others;  // the other pupils' totals
  for (const auto& [id, counts] : everyone) {
    if (id == *userID) {
      mine = counts;
    } else {
      others.push_back(counts.total());
    }
  }
  std::sort(others.begin(), others.end());
  // The rank `total` questions reach among the others.
  const auto rankOf = [&](long long total) -> long long {
    if (total <= 0) return 0;
    return 1 + static_cast<long long>(others.end() - std::upper_bound(others.begin(), others.end(), total));
  };
  const long long ranking = rankOf(mine.total());
  // The pupil just ahead (the fewest questions above the pupil's), or for the first just behind
  // (the most questions at or below the pupil's), with that pupil's rank among all.
  long long nearlyCount = 0;
  long long nearlyRanking = 0;
  const auto next =
      ranking == 1 ? std::upper_bound(others.begin(), others.end(), mine.total())
                   : std::upper_bound(others.begin(), others.end(), std::max<long long>(mine.total(), 0));
  if (ranking == 1 && next != others.begin()) {
    nearlyCount = *std::prev(next);
  } else if (ranking != 1 && next != others.end()) {
    nearlyCount = *next;
  }
  if (nearlyCount > 0) nearlyRanking = rankOf(nearlyCount) + (mine.total() > nearlyCount ? 1 : 0);
  ordered_json ranks = ordered_json::object();
  for (long long c = 0; c <= kRanksUpTo; ++c) ranks[std::to_string(c)] = rankOf(mine.beforeToday + c);

  ordered_json reply;
  reply["DoQuestionCountUserRanks"] = ranks.dump();
  reply["MyDayQuestionCount"] = mine.today;
  reply["MyRanking"] = ranking;
  reply["NearlyRanking"] = nearlyRanking;
  reply["NearlyQuestionCount"] = nearlyCount;
  reply["MyQuestionCount"] = mine.total();
  return StandinReply::json(reply);
}

}  // namespace

void addReportHandlers(StandinHandlers& handlers) {
  handlers.addSchema(StandinPupils::schema());
  handlers.addSeed(
      [](StandinStore& store, const std::filesystem::path& bank) { StandinPupils::loadBank(store, bank); });
  handlers.add("GET", "/report/getuserdoquestioncountgapinfo", &questionCountGap);
}

}  // namespace zorbe::standin
