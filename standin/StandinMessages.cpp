/*
 * Stores the pupils' messages in one table and fills an empty one with a demo conversation. A
 * message is usually drafted with from(), which fills in the sender, then given a recipient and
 * content and passed to add(), which returns its id. The SQL of schema() has to have run before
 * the others are called.
 */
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
  // A message without a recipient is refused before the store is touched.
  if (message.toUser.empty()) return std::nullopt;
  // The values are bound by position, so their order must follow the column list. RETURNING hands
  // back the new id from the same statement.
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

StandinMessages::Message StandinMessages::from(StandinStore& store, const std::string& fromUser) {
  Message message;
  message.fromUser = fromUser;
  if (fromUser == "1") return message;
  // Drops the default name "系统", so that a sender without an account ends up nameless and does not
  // pass for the system.
  message.realName.clear();
  auto rows = store.query("SELECT real_name, user_face FROM accounts WHERE user_id = ?", {fromUser});
  if (rows.empty()) return message;
  auto text = [&](const char* column) {
    auto it = rows.front().find(column);
    return it != rows.front().end() && it->second ? *it->second : std::string();
  };
  message.realName = text("real_name");
  message.userFace = text("user_face");
  return message;
}

void StandinMessages::seedDemo(StandinStore& store, platform::TimePoint now) {
  auto rows = store.query("SELECT COUNT(*) AS n FROM messages");
  // A failed count also ends here, so the seed is written only to a table known to be empty.
  if (rows.empty() || !rows.front().at("n") || *rows.front().at("n") != "0") return;
  // A partial seed would not be completed later, since the count above would no longer be 0. The
  // inserts therefore share a transaction, and the first refused one returns false.
  store.transaction([&] {
    for (const char* pupil : {kDemoPupil, kDemoDeskMate}) {
      Message announcement = from(store, "1");
      announcement.toUser = pupil;
      announcement.content = "欢迎使用e卓禾！每天练一练，考试更从容。";
      auto root = add(store, announcement, now);
      if (!root) return false;
      // The copy keeps sender and recipient, and only the content and the root's id change. With
      // ids from 1, the first pupil gets root 1 and reply 2, the second 3 and 4, and the chat
      // becomes 5.
      Message reply = announcement;
      reply.content = "本周起每晚八点推送当天的练习。";
      reply.refferID = *root;
      if (!add(store, reply, now)) return false;
    }
    // The desk mate's name and picture come from the accounts table, so they stay empty if that
    // account is not stored yet.
    Message chat = from(store, kDemoDeskMate);
    chat.toUser = kDemoPupil;
    chat.msgType = 1;
    chat.content = "明天一起做数学练习吗？";
    return add(store, chat, now).has_value();
  });
}

}  // namespace zorbe::standin
