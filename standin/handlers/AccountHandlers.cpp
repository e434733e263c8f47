// "/oauth2/access_token", "/oauth2/authtmpuser" and "/user/getinfo": accounts with passwords,
// temporary users bound to a device code, and the user object of the signed-in pupil.
#include <sodium.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinHandlers.h"
#include "standin/handlers/StandinEndpoints.h"

namespace zorbe::standin {

namespace {

using nlohmann::ordered_json;
namespace text = platform::text;

// Indexed directly by grade id, so the order and the two blanks matter: 7 is 初中一年级, and 0 and 10
// are ids without a grade. Removing the blank at 10 would shift the three senior grades down by
// one.
const char* kGradeNames[] = {"",           "小学一年级", "小学二年级", "小学三年级", "小学四年级",
                             "小学五年级", "小学六年级", "初中一年级", "初中二年级", "初中三年级",
                             "",           "高中一年级", "高中二年级", "高中三年级"};

// Doubles as the validity check in temporaryUser: an id outside 1 to 13, or the blank 10, gives an
// empty name. The range test keeps the array access within bounds.
std::string gradeName(const std::string& gradeID) {
  long long id = text::integerValue(gradeID);
  return id >= 1 && id <= 13 ? kGradeNames[id] : std::string();
}

// A query value as the application sends it; "(null)" and the empty text mean none.
StandinStore::Value given(const std::optional<std::string>& value) {
  // Without this, a placeholder such as "(null)" would be stored as a real province or accepted as
  // a device code shared by unrelated devices.
  if (!value || value->empty() || *value == "(null)" || *value == "<null>") return std::nullopt;
  return value;
}

// Hides the difference between NULL and empty text; userInfo uses orNull for the columns where the
// reply must show it.
std::string value(const StandinStore::Row& row, const char* column) {
  auto it = row.find(column);
  return it != row.end() && it->second ? *it->second : std::string();
}

// Returns the refusal to send, or nullopt to carry on. The client id has to be present and
// non-empty, but its value is not compared with anything.
std::optional<StandinReply> missingClient(const std::optional<std::string>& clientID) {
  if (!clientID || clientID->empty()) return StandinReply::json({{"msg", "缺少 client_id"}});
  return std::nullopt;
}

// Registered accounts have no device code and temporary ones no username. Both can be unique all
// the same, because SQLite treats NULLs as distinct in a UNIQUE column and the username index
// skips them. The demo rows use INSERT OR IGNORE, so running the script again on an existing store
// keeps a changed password or profile.
constexpr const char* kTables =
    "CREATE TABLE IF NOT EXISTS accounts ("
    " user_id TEXT PRIMARY KEY, username TEXT, password TEXT, device_code TEXT UNIQUE, status TEXT NOT NULL,"
    " domain TEXT NOT NULL, real_name TEXT, grade_id TEXT, grade_type TEXT, wenli_type TEXT, province TEXT,"
    " city TEXT, score TEXT NOT NULL DEFAULT '0', user_face TEXT NOT NULL DEFAULT '');"
    "CREATE UNIQUE INDEX IF NOT EXISTS accounts_username ON accounts(username) WHERE username IS NOT NULL;"
    "CREATE TABLE IF NOT EXISTS access_tokens (token TEXT PRIMARY KEY, user_id TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS student_profiles (user_id TEXT PRIMARY KEY, email TEXT, sex TEXT, birthday "
    "TEXT,"
    " picture TEXT);"
    "INSERT OR IGNORE INTO accounts (user_id, username, password, status, domain, real_name, grade_id, "
    "grade_type,"
    " wenli_type, province, city, score) VALUES ('10001', '13800000000', 'zorbe123', '0', 'zorbe.com', "
    "'演示同学',"
    " '7', '0', '0', '3', '27', '120');"
    // The second demo account, the first one's desk mate, to chat with.
    "INSERT OR IGNORE INTO accounts (user_id, username, password, status, domain, real_name, grade_id, "
    "grade_type, wenli_type, province, city, score, user_face) VALUES ('10002', '13800000001', 'zorbe123', "
    "'0', 'zorbe.com', '同桌小林', '7', '0', '0', '3', '27', '80', '/upload/photo/10002.jpg');"
    // The third demo account, a new classmate the first one invited, not yet a friend.
    "INSERT OR IGNORE INTO accounts (user_id, username, password, status, domain, real_name, grade_id, "
    "grade_type, wenli_type, province, city, score) VALUES ('10003', '13800000002', 'zorbe123', "
    "'0', 'zorbe.com', '新同学小周', '7', '0', '0', NULL, NULL, '0');";

}  // namespace

// The common entry check of the handlers that need a signed-in user; on nullopt they answer with
// unknownToken. An empty token is refused without a query. A result proves that the token exists,
// not that the account does, so userInfo checks for the account row separately.
std::optional<std::string> StandinAccounts::userOfToken(StandinStore& store, const std::string& token) {
  if (token.empty()) return std::nullopt;
  auto rows = store.query("SELECT user_id FROM access_tokens WHERE token = ?", {token});
  if (rows.empty()) return std::nullopt;
  return value(rows.front(), "user_id");
}

StandinReply StandinAccounts::unknownToken() {
  return StandinReply::json({{"error", "10002"}, {"msg", "accessToken 无效"}});
}

// Sixteen random bytes become 32 lowercase hex digits, and the buffer holds 33 characters for the
// terminating zero. Each call adds a row and leaves earlier tokens in place, so a user can be
// signed in on several devices. If libsodium cannot start, the result is empty text, which
// userOfToken never accepts.
std::string StandinAccounts::issueToken(StandinStore& store, const std::string& userID) {
  if (sodium_init() < 0) return {};
  unsigned char bytes[16];
  randombytes_buf(bytes, sizeof bytes);
  char hex[2 * sizeof bytes + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  store.execute("INSERT INTO access_tokens (token, user_id) VALUES (?, ?)", {std::string(hex), userID});
  return hex;
}

namespace {

StandinReply accessToken(const StandinRequest& request, StandinContext& context) {
  ordered_json body = request.json();
  if (!body.is_object()) return StandinReply::json({{"msg", "请求内容不是 JSON 对象"}});
  // Within this function the name hides the namespace alias text. Unlike textOf in the account
  // change handlers, it accepts strings alone, so a numeric username counts as missing.
  auto text = [&](const char* key) -> std::optional<std::string> {
    if (!body.contains(key) || !body[key].is_string()) return std::nullopt;
    return body[key].get<std::string>();
  };
  if (auto refused = missingClient(text("client_id"))) return *refused;
  if (text("grant_type") != std::optional<std::string>("password")) {
    return StandinReply::json({{"msg", "不支持的授权方式"}});
  }
  // A missing username or password is bound as NULL, which "=" never matches. For the same reason
  // a temporary user, whose username and password are NULL, cannot sign in here.
  auto rows = context.store.query("SELECT user_id FROM accounts WHERE username = ? AND password = ?",
                                  {text("username"), text("password")});
  // An unknown name and a wrong password get the same message.
  if (rows.empty() || !text("username") || !text("password")) {
    return StandinReply::json({{"msg", "用户名或密码错误"}});
  }
  return StandinReply::json(
      {{"msg", "ok"},
       {"accessToken", StandinAccounts::issueToken(context.store, value(rows.front(), "user_id"))}});
}

StandinReply temporaryUser(const StandinRequest& request, StandinContext& context) {
  if (auto refused = missingClient(request.param("client_id"))) return *refused;
  auto code = given(request.param("checkcode"));
  if (!code) return StandinReply::json({{"msg", "缺少设备码"}});
  // The lookup and the creation are one transaction: two first requests at once (of one code, or of
  // two new codes counting the same accounts) cannot make two accounts or share one id.
  std::string userID;
  // The body returns false both for a refusal and for a failed insert. This variable tells them
  // apart, so it has to be examined before stored.
  std::optional<StandinReply> refusal;
  const bool stored = context.store.transaction([&] {
    // A known device code gets its existing account back, with a new token, and needs no grade.
    // The grade is required on the first request alone.
    auto rows = context.store.query("SELECT user_id FROM accounts WHERE device_code = ?", {code});
    if (!rows.empty()) {
      userID = value(rows.front(), "user_id");
      return true;
    }
    auto grade = given(request.param("gradeid"));
    if (!grade || gradeName(*grade).empty()) {
      refusal = StandinReply::json({{"msg", "请选择您的年级"}});
      return false;
    }
    auto next = context.store.query("SELECT COUNT(*) AS n FROM accounts");
    // With the three demo accounts alone this gives 20004. nextUserID counts the same way, so the
    // two must change together or their ids could collide.
    userID = std::to_string(20001 + text::integerValue(next.empty() ? "0" : value(next.front(), "n")));
    auto orDefault = [&](const char* name, const char* fallback) {
      return given(request.param(name)).value_or(fallback);
    };
    // Status '-1' is what updateUser later looks for when it converts the account. The visitor
    // name is built from the id, for example 游客20004. If the insert fails, its false result rolls
    // the transaction back and leads to the 500 reply.
    return context.store.execute(
        "INSERT INTO accounts (user_id, device_code, status, domain, real_name, grade_id, grade_type, "
        "wenli_type, province, city) VALUES (?, ?, '-1', 'tmp.com', ?, ?, ?, ?, ?, ?)",
        {userID, code, "游客" + userID, grade, orDefault("gradetype", "0"), orDefault("wenlitype", "3"),
         given(request.param("province")), given(request.param("city"))});
  });
  if (refusal) return *refusal;
  if (!stored) return StandinReply::error("store_failed", "the account could not be stored", 500);
  return StandinReply::json(
      {{"msg", "ok"}, {"accessToken", StandinAccounts::issueToken(context.store, userID)}});
}

StandinReply userInfo(const StandinRequest& request, StandinContext& context) {
  auto userID = StandinAccounts::userOfToken(context.store, request.accessToken());
  if (!userID) return StandinAccounts::unknownToken();
  auto rows = context.store.query("SELECT * FROM accounts WHERE user_id = ?", {userID});
  if (rows.empty()) return StandinReply::json({{"error", "10002"}, {"msg", "账号不存在"}});
  const auto& row = rows.front();
  const std::string grade = value(row, "grade_id");
  auto profiles = context.store.query("SELECT * FROM student_profiles WHERE user_id = ?", {userID});
  // The fallback applies when there is no profile row and also when the column is NULL. The second
  // case is common, because a profile update creates the row with one column filled: after setting
  // just the sex, the birthday still shows its default. An email cleared to "" is not NULL and
  // stays empty.
  auto profile = [&](const char* column, const char* fallback) {
    if (profiles.empty()) return std::string(fallback);
    auto it = profiles.front().find(column);
    return it != profiles.front().end() && it->second ? *it->second : std::string(fallback);
  };
  // Tel and IsBindPhone both follow from the username, so a temporary user gets "" and 0 until
  // conversion.
  ordered_json student = {{"BirthDay", profile("birthday", "2008/9/01 00:00:00")},
                          {"Email", profile("email", "")},
                          {"GradeID", text::integerValue(grade)},
                          {"GradeName", gradeName(grade)},
                          {"GradeType", value(row, "grade_type")},
                          {"IsBindPhone", value(row, "username").empty() ? 0 : 1},
                          {"Picture", profile("picture", "")},
                          {"RealName", value(row, "real_name")},
                          {"School", ""},
                          {"Sex", profile("sex", "男")},
                          {"Tel", value(row, "username")},
                          {"WenLiType", value(row, "wenli_type")}};
  // Keeps NULL visible as JSON null. A temporary user's username is therefore null here, while
  // realName and Tel give "" for the same column.
  auto orNull = [&](const char* column) {
    auto it = row.find(column);
    return it != row.end() && it->second ? ordered_json(*it->second) : ordered_json();
  };
  // realName carries the login name; the display name goes out as screenname and as RealName
  // inside Student. Ids, status and score are stored as text and converted to numbers for this
  // reply.
  ordered_json user = {{"userId", text::integerValue(*userID)},
                       {"username", orNull("username")},
                       {"realName", value(row, "username")},
                       {"domain", value(row, "domain")},
                       {"status", text::integerValue(value(row, "status"))},
                       {"province", orNull("province")},
                       {"city", orNull("city")},
                       {"area", nullptr},
                       {"caption", ""},
                       {"isadmin", false},
                       {"lastLoginTime", "2015/09/01 08:00:00"},
                       {"latitude", 0},
                       {"longitude", 0},
                       {"role", 1},
                       {"screenname", value(row, "real_name")},
                       {"thirdusername", ""},
                       {"weibo", ""},
                       {"userlevel", 1},
                       {"score", text::integerValue(value(row, "score"))},
                       // The demo account is a signed student of the teaching centre.
                       {"tempid", value(row, "username") == StandinAccounts::kDemoUserName ? 1 : 0},
                       {"Student", student}};
  return StandinReply::json(user);
}

}  // namespace

void addAccountHandlers(StandinHandlers& handlers) {
  // This schema creates accounts, access_tokens and student_profiles, on which the account change
  // handlers depend as well.
  handlers.addSchema(kTables);
  handlers.add("POST", "/oauth2/access_token", &accessToken);
  handlers.add("GET", "/oauth2/authtmpuser", &temporaryUser);
  handlers.add("GET", "/user/getinfo", &userInfo);
}

}  // namespace zorbe::standin
