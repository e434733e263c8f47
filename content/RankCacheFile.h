#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zorbe {

// The stored copy of a user's rank cache: "myRank/<userID>.plist" in the documents folder, the
// whole dictionary as JSON text in UTF-8 (the name's ending is only a name). Stores run off the
// main thread, one at a time in the order they were asked for, each replacing the file atomically;
// a failed write is logged and otherwise ignored. Every store first creates the folder.
class RankCacheFile {
 public:
  // The file of `userID`, or an empty path when the id is not fit for a file name.
  static std::filesystem::path path(const std::string& userID);
  // Creates the folder when missing, then writes `rank` as the file of `userID` (no file for an id
  // unfit for a file name). Returns at once.
  static void store(const std::string& userID, const nlohmann::ordered_json& rank);
  // Reads the file of `userID` in turn with the stores (so it holds every store asked for before)
  // and hands its text, or nullopt when there is none, to `then` on the store thread. Returns at once.
  static void read(const std::string& userID, std::function<void(std::optional<std::string>)> then);
  // Creates the folder when missing, in turn with the stores. Returns at once.
  static void createFolder();
  // Blocks until every store asked for so far has ended (not on the main thread of a screen).
  static void waitForStores();
};

}  // namespace zorbe
