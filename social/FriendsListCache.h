#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zorbe {

// The friend-list cache: the last friend fetch's reply object of a user, in the documents folder
// as "<user id>FriendsList.data" (JSON text). Only a user id of digits names a file. A write
// replaces the file as a whole (a new file renamed over the old one), so a reader on another thread
// sees the old or the new file whole.
class FriendsListCache {
 public:
  // The file of a user id; none unless the id is digits.
  static std::optional<std::filesystem::path> fileOf(const std::string& userID);
  // The stored reply object; an empty object when nothing readable (or no object) is stored.
  static nlohmann::ordered_json readFriendsDicFromDocumentStudentName(const std::string& userID);
  // Replaces the stored reply; false when the id names no file or the file could not be written.
  static bool writeFriendsDicToDocument(const nlohmann::ordered_json& reply, const std::string& userID);
  // Whether a friend fetch's reply may replace the cache: a JSON object that does not "contain
  // error" and carries "DataList" (a refused token keeps the list).
  static bool replacesCache(const std::string& replyText, const nlohmann::ordered_json& reply);
};

// Whether a text is an id: one or more ASCII digits.
bool isDigitsID(const std::string& text);

}  // namespace zorbe
