/*
 * Stores one friend reply per user as JSON text and reads it back. Reading and writing both get
 * their path from fileOf, so the digit rule holds for both. Writing does not judge the reply, so
 * replacesCache has to be asked first.
 */
#include "social/FriendsListCache.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/ServiceRequest.h"
#include "platform/store/Sandbox.h"

namespace zorbe {

// "12" passes, while an empty text, "-3" and "1/2" fail. Since fileOf relies on this, no separator
// or dot of an id can get into a file name.
bool isDigitsID(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::filesystem::path> FriendsListCache::fileOf(const std::string& userID) {
  if (!isDigitsID(userID)) return std::nullopt;
  return platform::Sandbox::documents() / (userID + "FriendsList.data");
}

nlohmann::ordered_json FriendsListCache::readFriendsDicFromDocumentStudentName(const std::string& userID) {
  auto empty = nlohmann::ordered_json::object();
  auto file = fileOf(userID);
  if (!file) return empty;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return empty;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto parsed = ServiceRequest::parseReply(bytes.str());
  return parsed.is_object() ? parsed : empty;
}

bool FriendsListCache::writeFriendsDicToDocument(const nlohmann::ordered_json& reply,
                                                 const std::string& userID) {
  auto file = fileOf(userID);
  if (!file) return false;
  // The counter gives each write in this process its own temporary file, so two writes at once
  // cannot mix their bytes. For user 12 the first is "12FriendsList.data.tmp1".
  static std::atomic<unsigned long> serial{0};
  std::filesystem::path temporary = *file;
  temporary += ".tmp" + std::to_string(++serial);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << reply.dump();
    // Flushing first lets the test below see write errors, and the end of the block closes the
    // file before it is renamed.
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, *file, error);
  if (error) std::filesystem::remove(temporary, error);
  return !error;
}

bool FriendsListCache::replacesCache(const std::string& replyText, const nlohmann::ordered_json& reply) {
  return reply.is_object() && !ServiceRequest::replyContainsError(replyText) && reply.contains("DataList");
}

}  // namespace zorbe
