#include "standin/StandinMessages.h"

#include "platform/text/Text.h"
#include "standin/StandinPapers.h"

namespace zorbe::standin {

const char* StandinMessages::schema() {
  return "CREATE TABLE IF NOT EXISTS messages ("
         " id INTEGER PRIMARY KEY, reffer_id INTEGER NOT NULL DEFAULT 0, created_ms INTEGER NOT NULL,"
         " from_user TEXT NOT NULL, to_user TEXT NOT NULL, msg_type INTEGER NOT NULL, content TEXT NOT NULL,"
         " is_read INTEGER NOT NULL DEFAULT 0, is_public INTEGER NOT NULL DEFAULT 0,"
         " is_reply INTEGER NOT NULL DEFAULT 0, real_name TEXT NOT NULL DEFAULT '',"
         " user_face TEXT NOT NULL DEFAULT '', expand_info TEXT NOT NULL DEFAULT '');"
         "CREATE INDEX IF NOT EXISTS messages_to ON messages(to_user, id);"
         "CREATE INDEX IF NOT EXISTS messages_from ON messages(from_user, id);";
}

std::optional<long long> StandinMessages::add(StandinStore& store, const Message& message,
                                              platform::TimePoint now) {
  if (message.toUser.empty()) return std::nullopt;
  auto rows = store.query(
      "INSERT INTO messages (reffer_id, created_ms, from_user, to_user, msg_type, content, is_read, "
      "is_public,"
      " is_reply, real_name, user_face, expand_info) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING "
      "id",
      {std::to_string(message.refferID), std::to_string(StandinPapers::millisecondsOf(now)), message.fromUser,
       message.toUser, std::to_string(message.msgType), message.content, std::to_string(message.isRead),
       std::to_string(message.isPublic), std::to_string(message.isReply), message.realName, message.userFace,
       message.expandInfo});
  if (rows.empty() || !rows.front().at("id")) return std::nullopt;
  return platform::text::integerValue(*rows.front().at("id"));
}

}  // namespace zorbe::standin
