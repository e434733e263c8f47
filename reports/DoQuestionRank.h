#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorbe {

// The four figures of a ranking tip.
struct RankFigures {
  std::string questionGap;    // "NearlyQuestionCount" - "MyQuestionCount", as text
  std::string recentAnswers;  // "LastDoQuestionCount" of the cache as loaded, as text
  int rankChange = 0;         // places gained (positive) or lost since the previous tip
  int tenQuestionGain = 0;    // the places ten more questions today would gain

  bool operator==(const RankFigures&) const = default;
};

// What the banner of the mission centre shows: a sentence and the name of its picture.
struct RankBanner {
  std::string text;
  std::string image;

  bool operator==(const RankBanner&) const = default;
};

// The ranking tip after a sign-in: once per run between sign-outs (Single's isDoQuestionRank, set
// when the tip starts), the user's rank cache is read from its file, refreshed from the service at
// the first tip of a day, installed and stored, and the banner tells the pupil where they stand.
class DoQuestionRank {
 public:
  using Json = nlohmann::ordered_json;

  // On the main thread, after a sign-in. Returns at once; the file and the service are read in the
  // background, the result applied on the main thread.
  static void getDoQuestionRank();

  // The banner of the mission centre: its text and picture (none when the rank is below 0: the
  // banner keeps what it had), then it slides out. The mission centre is above the reports, so the
  // start-up sets it; unset, the tip only refreshes the cache.
  static inline std::function<void(const std::optional<RankBanner>&)> showBanner;

  // The figures of a cache as it was loaded.
  static RankFigures figuresOf(const Json& rank);
  // The figures after a refresh: from the merged cache and the reply, with the rank change from
  // `previousRanking` (none: the user's first refresh here, no change).
  static RankFigures figuresAfterRefresh(const Json& merged, std::optional<long long> previousRanking,
                                         std::string recentAnswers);
  // The reply of "/report/getuserdoquestioncountgapinfo" as a dictionary whose ranks table is an
  // object (the service sends it as an escaped text); nullopt when it cannot be read so.
  static std::optional<Json> readReply(std::string_view reply);
  // The cache after a successful refresh: `loaded` (null when there was no file) with the reply's
  // figures and today's date, or the reply with the date when nothing was loaded.
  static Json merge(const Json& loaded, const Json& reply, const std::string& today);
  // The banner for the rank `ranking` and the figures.
  static std::optional<RankBanner> bannerFor(long long ranking, const RankFigures& figures);
};

}  // namespace zorbe
