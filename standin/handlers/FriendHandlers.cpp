// Friends: the list "/user/getfriends", the search "/user/searchusers", the request
// "/user/addfriend" (a kind-8 message to the other pupil), its acceptance "/user/confirmfriend",
// the removal "/user/delete/{id}", another pupil's details "/report/getuserdoquestioninfo/{id}",
// the shares to a friend "/exam/insertshareresource" and the invitations "/user/getmyinvite".
// The first two demo pupils are friends; the third was invited by the first.
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/StandinMessages.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;
namespace text = platform::text;

// A friendship is two rows, one for each direction, so a lookup needs to test just one of them;
// code that adds or removes a friendship must handle both. OR IGNORE lets the script run again
// over rows already there. The inviters table is not created here, so the schema that creates it
// has to run before this one.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS friendships (user_id TEXT NOT NULL, friend_id TEXT NOT NULL,"
    " PRIMARY KEY (user_id, friend_id));"
    "INSERT OR IGNORE INTO friendships VALUES ('10001', '10002'), ('10002', '10001');"
    "INSERT OR IGNORE INTO inviters (user_id, inviter_id) VALUES ('10003', '10001');"
    "CREATE TABLE IF NOT EXISTS shared_resources (id INTEGER PRIMARY KEY, user_id TEXT NOT NULL,"
    " share_user TEXT NOT NULL, resource_id TEXT, resource_type TEXT NOT NULL, subject_id TEXT,"
    " target_resource_id TEXT);";

// The demo regions the accounts use (the ids of the application's province and city list).
struct Region {
  // The ids are text because they are compared with the province and city columns as value()
  // returns them.
  const char* province;
  const char* city;
  const char* name;
};
constexpr Region kRegions[] = {{"3", "27", "广东 广州"}, {"1", "1", "北京 东城区"}};

// Reads a missing column and a NULL alike as "". Using find instead of at means that a query which
// did not select the column does not throw.
std::string value(const StandinStore::Row& row, const char* column) {
  auto it = row.find(column);
  return it != row.end() && it->second ? *it->second : std::string();
}

// Accepts strings and whole numbers; null, true, 1.5, lists and objects count as missing. A body
// that is no object gives nullopt too, so the handlers can pass request.json() on without a check
// of their own.
std::optional<std::string> textOf(const ordered_json& body, const char* key) {
  if (!body.is_object()) return std::nullopt;
  auto it = body.find(key);
  if (it == body.end() || !(it->is_string() || it->is_number_integer())) return std::nullopt;
  return text::valueText(*it);
}

ordered_json result(int code, const std::string& msg) { return {{"result", code}, {"msg", msg}}; }

// The empty id is ruled out without a query, as it is what the handlers pass when the body lacks
// the key.
bool isAccount(StandinStore& store, const std::string& id) {
  return !id.empty() && !store.query("SELECT user_id FROM accounts WHERE user_id = ?", {id}).empty();
}

// Testing the direction from a to b is enough, because confirmFriend writes both rows and
// deleteFriend removes both.
bool areFriends(StandinStore& store, const std::string& a, const std::string& b) {
  return !store.query("SELECT 1 AS x FROM friendships WHERE user_id = ? AND friend_id = ?", {a, b}).empty();
}

// Gives the part matched by "*": "/user/delete/10002" with the prefix "/user/delete/" yields
// "10002". A path no longer than the prefix yields "", where substr could throw for a shorter one.
std::string pathID(const StandinRequest& request, const std::string& prefix) {
  return request.path.size() > prefix.size() ? request.path.substr(prefix.size()) : std::string();
}

// Expects a whole accounts row; a column left out of the SELECT would quietly turn into an empty
// value. Sex, grade name and school are fixed blanks, present so that the entry keeps its full
// shape.
ordered_json userEntry(const StandinStore::Row& row) {
  return {{"ID", text::integerValue(value(row, "user_id"))},
          {"RealName", value(row, "real_name")},
          {"Picture", value(row, "user_face")},
          {"Sex", ""},
          {"GradeID", text::integerValue(value(row, "grade_id"))},
          {"GradeName", ""},
          {"SchoolID", 0},
          {"SchoolName", ""}};
}

// Cuts one page out of the complete result, so "Count" is the total and not the size of the page.
// With 23 rows and a page size of 10, page 3 starts at index 20 and holds three entries; page 4
// starts at 30 and is empty, with "Count" still 23. pageIndex counts from 1: a value of 0 would
// make first negative and read before the rows, so callers pass both numbers through
// positiveParam.
ordered_json page(const std::vector<StandinStore::Row>& rows, long long pageIndex, long long pageSize) {
  ordered_json list = ordered_json::array();
  const long long first = (pageIndex - 1) * pageSize;
  for (long long i = first; i < static_cast<long long>(rows.size()) && i < first + pageSize; ++i)
    list.push_back(userEntry(rows[static_cast<std::size_t>(i)]));
  return {{"DataList", list},
          {"PageSize", pageSize},
          {"Result", 1},
          {"Count", static_cast<long long>(rows.size())},
          {"PageIndex", pageIndex}};
}

// A missing, zero or negative parameter gives the fallback, which keeps page numbers and sizes at
// 1 or more.
long long positiveParam(const StandinRequest& request, const char* name, long long fallback) {
  const long long v = text::integerValue(request.param(name).value_or(""));
  return v > 0 ? v : fallback;
}

StandinReply friends(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const std::string name = request.param("nameKeyWord").value_or("");
  // The name is bound twice: an empty one switches the filter off, any other must occur somewhere
  // in the real name. instr takes "%" and "_" literally, which LIKE would treat as wildcards. The
  // fixed order by user_id keeps the pages consistent from one call to the next.
  auto rows = context.store.query(
      "SELECT a.* FROM friendships f JOIN accounts a ON a.user_id = f.friend_id WHERE f.user_id = ? AND "
      "(? = '' OR instr(a.real_name, ?) > 0) ORDER BY a.user_id",
      {userID, name, name});
  return StandinReply::json(
      page(rows, positiveParam(request, "pageIndex", 1), positiveParam(request, "pageSize", 10)));
}

StandinReply searchUsers(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const std::string phone = request.param("phoneNumber").value_or("");
  // Here an empty search text finds nobody, the opposite of the friends list, so the accounts
  // cannot be listed by leaving it out. The text must equal a username or user id in full. The
  // searching pupil may turn up as well; addFriend is what refuses that choice.
  auto rows = context.store.query(
      "SELECT * FROM accounts WHERE domain <> 'tmp.com' AND ? <> '' AND (username = ? OR user_id = ?) "
      "ORDER BY user_id",
      {phone, phone, phone});
  return StandinReply::json(
      page(rows, positiveParam(request, "pageIndex", 1), positiveParam(request, "pageSize", 100)));
}

StandinReply addFriend(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  // A missing id becomes "", which isAccount rejects, so it gets the same reply as an unknown
  // pupil.
  const std::string other = textOf(request.json(), "frienduserid").value_or("");
  if (!isAccount(context.store, other)) return StandinReply::json(result(0, "没有找到这个用户"));
  if (other == *userID) return StandinReply::json(result(0, "不能添加自己为好友"));
  if (areFriends(context.store, *userID, other)) return StandinReply::json(result(0, "你们已经是好友了"));
  // A repeated request reuses the open one.
  auto open = context.store.query(
      "SELECT id FROM messages WHERE msg_type = 8 AND from_user = ? AND to_user = ? AND is_reply = 0",
      {*userID, other});
  // With a request still open nothing new is stored, yet the reply is the same success, so a
  // device may send again. "Open" means is_reply = 0, which confirmFriend sets to 1; after a
  // friendship is removed a new request can therefore go out. An open request in the other
  // direction is not considered.
  if (open.empty()) {
    StandinMessages::Message message = StandinMessages::from(context.store, *userID);
    message.toUser = other;
    message.msgType = 8;
    message.content = message.realName + "请求添加你为好友";
    // Carries the asker's id and name as JSON text. confirmFriend wants that same id back as
    // "friendid", next to the message's id as "msgID".
    message.expandInfo = ordered_json{{"FriendID", *userID}, {"RealName", message.realName}}.dump();
    if (!StandinMessages::add(context.store, message, context.now))
      return StandinReply::json(result(0, "请求没有发出，请稍后再试"));
  }
  return StandinReply::json(result(1, "好友请求已发送，请等待对方同意"));
}

StandinReply confirmFriend(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  const std::string asker = textOf(body, "friendid").value_or("");
  const std::string msgID = textOf(body, "msgID").value_or("");
  // Set inside the transaction and read after it, so that every way of failing ends in the one
  // refusal below.
  bool accepted = false;
  context.store.transaction([&] {
    // The message must be a friend request from the named asker to the calling pupil and still
    // open. The asker thus cannot accept on the other's behalf, and confirming the same message
    // twice gives result 0 the second time.
    auto open = context.store.query(
        "SELECT id FROM messages WHERE id = ? AND msg_type = 8 AND from_user = ? AND to_user = ? AND "
        "is_reply = 0",
        {msgID, asker, *userID});
    if (open.empty()) return false;
    // Closing the request and writing the friendship belong to one transaction, so that a request
    // is not used up without making friends. OR IGNORE matters when two pupils have asked each
    // other: after the first acceptance both rows exist, and accepting the second request still
    // succeeds.
    accepted = context.store.execute("UPDATE messages SET is_reply = 1 WHERE id = ?", {msgID}) &&
               context.store.execute("INSERT OR IGNORE INTO friendships VALUES (?, ?), (?, ?)",
                                     {*userID, asker, asker, *userID});
    return accepted;
  });
  if (!accepted) return StandinReply::json(result(0, "没有这个好友请求"));
  return StandinReply::json(result(1, "已添加为好友"));
}

StandinReply deleteFriend(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const std::string other = pathID(request, "/user/delete/");
  // Removes both directions in one statement, whichever of the two pupils asks; ?1 and ?2 let the
  // two values serve four places. Deleting a single row would leave the friendship visible to the
  // other pupil.
  auto removed = context.store.update(
      "DELETE FROM friendships WHERE (user_id = ?1 AND friend_id = ?2) OR (user_id = ?2 AND friend_id = ?1)",
      {*userID, other});
  // An absent count means the statement failed and 0 means there was no such friendship; both get
  // the same reply.
  if (!removed || *removed == 0) return StandinReply::json(result(0, "你们还不是好友"));
  return StandinReply::json(result(1, "删除好友成功"));
}

StandinReply userDetails(const StandinRequest& request, StandinContext& context) {
  // The caller's id serves just to check the token; the details below are those of the pupil named
  // in the path.
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const std::string other = pathID(request, "/report/getuserdoquestioninfo/");
  auto rows = context.store.query("SELECT * FROM accounts WHERE user_id = ?", {other});
  if (rows.empty()) return StandinReply::json({{"error", "10004"}, {"msg", "没有这个用户"}});
  const auto& row = rows.front();
  // Stays JSON null when the account's province and city match no entry of kRegions. Both must
  // match: province "3" with city "1" has no name.
  ordered_json location = nullptr;
  for (const auto& region : kRegions)
    if (value(row, "province") == region.province && value(row, "city") == region.city)
      location = region.name;
  // Counted from the stored answers on each call. A repeat within a paper was not stored and adds
  // nothing, but the same question answered in two papers counts twice.
  auto count = context.store.query("SELECT COUNT(*) AS n FROM answers WHERE user_id = ?", {other});
  return StandinReply::json(
      {{"Picture", value(row, "user_face")},
       {"RealName", value(row, "real_name")},
       {"LocationName", location},
       {"QuestionCount", count.empty() ? 0 : text::integerValue(value(count.front(), "n"))},
       {"PRanking", 0}});
}

StandinReply insertShare(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const ordered_json body = request.json();
  const std::string friendID = textOf(body, "ShareUser").value_or("");
  const long long type = text::integerValue(textOf(body, "ResourceType").value_or(""));
  // Shares go to friends alone, and the type has to be 1, 2 or 3. Either failure gives "ID" 0 with
  // a message, before anything is written.
  if (!areFriends(context.store, *userID, friendID) || type < 1 || type > 3)
    return StandinReply::json({{"ID", 0}, {"msg", "分享失败"}});
  long long id = 0;
  // The insert and the reading of its id share a transaction, so that another share cannot come
  // between them and have its id returned instead.
  context.store.transaction([&] {
    // ResourceID, SubjectID and TargetResourceID may be missing: they are passed on as absent
    // values, and their columns allow NULL. If the insert fails, id keeps its 0, the same "ID" a
    // refused share gets.
    if (!context.store.execute(
            "INSERT INTO shared_resources (user_id, share_user, resource_id, resource_type, subject_id, "
            "target_resource_id) VALUES (?, ?, ?, ?, ?, ?)",
            {*userID, friendID, textOf(body, "ResourceID"), std::to_string(type), textOf(body, "SubjectID"),
             textOf(body, "TargetResourceID")}))
      return false;
    // SQLite numbers a new row of an INTEGER PRIMARY KEY one above the highest id present, so the
    // maximum is the row just inserted.
    auto last = context.store.query("SELECT MAX(id) AS id FROM shared_resources");
    id = last.empty() ? 0 : text::integerValue(value(last.front(), "id"));
    return true;
  });
  return StandinReply::json({{"ID", id}});
}

StandinReply myInvitations(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  const long long size = positiveParam(request, "size", 100);
  const long long pageIndex = positiveParam(request, "page", 1);
  // Lists the pupils whose inviter is the caller. The paging is done by the database, unlike in
  // page(), and the reply carries no total. Page 2 with size 100 skips the first 100 rows, and a
  // page past the end gives an empty "data" list.
  auto rows = context.store.query(
      "SELECT a.real_name, a.user_face FROM inviters i JOIN accounts a ON a.user_id = i.user_id WHERE "
      "i.inviter_id = ? ORDER BY a.user_id LIMIT ? OFFSET ?",
      {*userID, std::to_string(size), std::to_string((pageIndex - 1) * size)});
  ordered_json data = ordered_json::array();
  for (const auto& row : rows)
    data.push_back(
        {{"Student", {{"RealName", value(row, "real_name")}, {"Picture", value(row, "user_face")}}}});
  return StandinReply::json({{"data", data}});
}

}  // namespace

// The two "*" patterns must agree with the prefixes that deleteFriend and userDetails hand to
// pathID; changing one alone would cut the id at the wrong place. Removing a friend is a GET, so
// the id travels in the path and no body is read.
void addFriendHandlers(StandinHandlers& handlers) {
  handlers.addSchema(kTables);
  handlers.add("GET", "/user/getfriends", &friends);
  handlers.add("GET", "/user/searchusers", &searchUsers);
  handlers.add("POST", "/user/addfriend", &addFriend);
  handlers.add("POST", "/user/confirmfriend", &confirmFriend);
  handlers.add("GET", "/user/delete/*", &deleteFriend);
  handlers.add("GET", "/report/getuserdoquestioninfo/*", &userDetails);
  handlers.add("POST", "/exam/insertshareresource", &insertShare);
  handlers.add("GET", "/user/getmyinvite", &myInvitations);
}

}  // namespace zorbe::standin
