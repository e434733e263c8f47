#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace zorbe::platform {
class ImageView;
class Label;
}  // namespace zorbe::platform

namespace zorbe {

// What the encouragement tip shows.
struct RankTip {
  std::string image, text, todayCount, totalCount, rank;
  std::optional<std::string> newRankStr;  // the tier key to store under "rankStr"

  bool operator==(const RankTip&) const = default;

  // The tip of the previous rank `previous` ("MyRanking" of the cache held before), the reloaded
  // cache (null: none) and the tier key last congratulated.
  static RankTip compute(long long previous, const nlohmann::ordered_json& cache, const std::string& rankStr);
  // The bucket of today's count under which the ranks table is read.
  static std::string bucketOf(const std::string& todayCount);
};

// The tip over the rankings: a picture, the sentence and today's count, the total and the rank.
class TipView : public platform::View {
 public:
  explicit TipView(platform::Rect frame);
  std::string typeName() const override { return "TipView"; }

  void UpdateUIWithEmotion(const std::string& image, const std::string& encourage,
                           const std::string& todayCount, const std::string& totalCount,
                           const std::string& countryRank);

  std::shared_ptr<platform::ImageView> emotionView;
  std::shared_ptr<platform::Label> tipLabel, todayCountNumber, totalCountNumber, countryRankNumber;
};

}  // namespace zorbe
