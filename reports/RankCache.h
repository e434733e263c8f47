#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorbe {

// The rank cache: the signed-in pupil's question-count figures ("MyRanking", "MyQuestionCount",
// "MyDayQuestionCount", "NearlyRanking", "NearlyQuestionCount", "LastDoQuestionCount", the ranks
// table "DoQuestionCountUserRanks" and the day of the last refresh "Time"), held in Single with the
// id of the user it belongs to and stored as that user's file (RankCacheFile).
//
// The held cache is read and changed on the main thread only. The ranking tip reads the file and
// asks the service in the background and installs the result on the main thread; the answers
// counted meanwhile for the same user are re-added then, so none is lost to the refresh.
class RankCache {
 public:
  using Json = nlohmann::ordered_json;

  // A figure through its integer value: 0 when missing or unreadable.
  static long long figure(const Json& rank, std::string_view key);
  // The rank that `count` questions (a key of the ranks table) reach; 0 when the table lacks it.
  static long long rankUnder(const Json& rank, const std::string& count);
  // Today as the cache writes it under "Time": "yyyy-MM-dd" in the device's time zone.
  static std::string today();
  // True when the cache was refreshed today.
  static bool isFromToday(const Json& rank);
  // The content of a stored file: the dictionary, or null when there is no file or it holds no
  // JSON object.
  static Json parseFile(const std::optional<std::string>& text);
  // Adds `answers` answers to the counters ("MyQuestionCount", "MyDayQuestionCount", as numbers)
  // and sets "LastDoQuestionCount" to `lastDoQuestionCount`.
  static void count(Json& rank, long long answers, long long lastDoQuestionCount);

  // --- main thread ---
  // The held cache when it belongs to `userID`; null otherwise.
  static Json heldFor(const std::string& userID);
  // One submitted answer (after Single's overCount was raised): with a cache held for the signed-in
  // user, counts it and stores the cache; with none, or one of another user, nothing changes and
  // nothing is written (the folder is still created). Every refresh running for that user counts it.
  static void addAnswer();
  // A refresh of `userID`'s cache begins: the answers counted for that user from now on are kept
  // for it. Returns its number for endRefresh.
  static int beginRefresh(const std::string& userID);
  // The refresh ends: the answers counted for its user while it ran.
  static long long endRefresh(int refresh);
  // How many refreshes are running.
  static std::size_t refreshesRunning();
  // Makes `rank` the held cache of `userID`.
  static void install(const std::string& userID, Json rank);
};

}  // namespace zorbe
