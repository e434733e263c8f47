#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace zorbe {

// One row of a question-count ranking.
struct Rank {
  int rank = 0;  // 1-based position in the list shown; set when the row is shown
  std::string userName, area, totalCount, UserID;

  // An item of a ranking reply ("RealName", "LocationName", "QuestionCount", "UserID"); a missing
  // key gives an empty text.
  static Rank rankWithDict(const nlohmann::ordered_json& item);
  static Rank rankWithDataList(const nlohmann::ordered_json& item) { return rankWithDict(item); }

  // The rows of a nationwide or province file (a JSON array); none for any other text.
  static std::vector<Rank> listOf(const std::optional<std::string>& text);
  // The rows of a friends' file (an object whose "DataList" is an array); none otherwise.
  static std::vector<Rank> friendListOf(const std::optional<std::string>& text);
  // Whether a reply may replace the file: a JSON array of objects (nationwide, province, trend), or
  // an object whose "DataList" is one (friends).
  static bool isRankingReply(const std::string& reply);
  static bool isFriendReply(const std::string& reply);
};

}  // namespace zorbe
