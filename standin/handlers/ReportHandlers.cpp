// "/report/getuserdoquestioncountgapinfo": where the pupil stands in the question-count ranking of
// the stand-in's pupils (StandinPupils) and which rank more questions today would reach. A pupil's
// rank is 1 + the pupils with more questions done; 0 with none done.
//
// "/report/getpaperpr/{paperID}" and "/report/getpaperoutlinepr/{paperID}": the pupil's percentile
// rank on a paper of theirs, and on each of its outlines: the whole share of the pupils who answered
// those questions (in any paper) whose accuracy on them is at or below the pupil's.
#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinPupils.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;

constexpr long long kRanksUpTo = 1000;

// The outlines of the bank's subjects, by id.
const std::map<std::string, std::string>& outlineNames() {
  static const std::map<std::string, std::string> names = {
      {"720201", "有理数"}, {"720202", "一元一次方程"}, {"720301", "现在进行时"}, {"720302", "名词"}};
  return names;
}

// The paper of a request's path, when it is the pupil's.
std::optional<std::string> paperOf(const StandinRequest& request, const char* prefix, StandinContext& context,
                                   const std::string& userID) {
  const std::string id = request.path.substr(std::string(prefix).size());
  if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  if (context.store.query("SELECT 1 FROM papers WHERE paper_id = ? AND user_id = ?", {id, userID}).empty())
    return std::nullopt;
  return id;
}

StandinReply noPaper() { return StandinReply::error("10004", "试卷不存在"); }

// The questions of paper ?1 and their parts; with an outline ?2 other than '', those of that outline.
constexpr const char* kPaperQuestions =
    "SELECT q.question_id FROM questions q JOIN paper_questions pq"
    " ON pq.question_id = q.question_id OR pq.question_id = q.parent_id WHERE pq.paper_id = ?1"
    " AND (?2 = '' OR EXISTS (SELECT 1 FROM question_points p WHERE p.outline_id = ?2"
    " AND (p.question_id = q.question_id OR p.question_id = q.parent_id)))";

// The share of the pupils who answered those questions at or below the pupil's accuracy on them.
long long percentileOn(StandinContext& context, const std::string& userID, const std::string& paperID,
                       const std::string& outlineID = {}) {
  const auto rows =
      context.store.query(std::string("SELECT user_id, SUM(is_right = '1') AS right_count,"
                                      " COUNT(*) AS answered FROM answers WHERE question_id IN (") +
                              kPaperQuestions + ") GROUP BY user_id",
                          {paperID, outlineID});
  struct Score {
    long long right = 0, answered = 0;
  };
  std::vector<Score> scores;
  std::optional<Score> mine;
  for (const auto& row : rows) {
    Score score{platform::text::integerValue(row.at("right_count").value_or("0")),
                platform::text::integerValue(row.at("answered").value_or("0"))};
    if (score.answered == 0) continue;
    scores.push_back(score);
    if (row.at("user_id").value_or("") == userID) mine = score;
  }
  if (!mine || scores.empty()) return 0;
  long long atOrBelow = 0;
  for (const auto& score : scores) {
    if (score.right * mine->answered <= mine->right * score.answered) ++atOrBelow;
  }
  return atOrBelow * 100 / static_cast<long long>(scores.size());
}

StandinReply paperPr(const StandinRequest& request, StandinContext& context) {
  const auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const auto paper = paperOf(request, "/report/getpaperpr/", context, *userID);
  if (!paper) return noPaper();
  return StandinReply::json({{"currentpr", percentileOn(context, *userID, *paper)}});
}

StandinReply paperOutlinePr(const StandinRequest& request, StandinContext& context) {
  const auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const auto paper = paperOf(request, "/report/getpaperoutlinepr/", context, *userID);
  if (!paper) return noPaper();
  ordered_json list = ordered_json::array();
  const auto outlines = context.store.query(
      "SELECT p.outline_id FROM paper_questions pq"
      " JOIN questions q ON q.question_id = pq.question_id OR q.parent_id = pq.question_id"
      " JOIN question_points p ON p.question_id = q.question_id"
      " WHERE pq.paper_id = ? GROUP BY p.outline_id ORDER BY MIN(pq.position), p.outline_id",
      {*paper});
  for (const auto& row : outlines) {
    const std::string outline = row.at("outline_id").value_or("");
    const auto name = outlineNames().find(outline);
    list.push_back({{"OutlineName", name != outlineNames().end() ? name->second : "知识点" + outline},
                    {"CurrentPr", percentileOn(context, *userID, *paper, outline)}});
  }
  return StandinReply::json(list);
}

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
  handlers.add("GET", "/report/getpaperpr/*", &paperPr);
  handlers.add("GET", "/report/getpaperoutlinepr/*", &paperOutlinePr);
}

}  // namespace zorbe::standin
