/*
 * Maps the service's account reply to a User and keeps such records in the table UserInfo. Reply
 * members pass through member(), which bounds their depth, and end up as value texts in the
 * fields. The column list of columns() then drives the select, insert and update statements, so
 * readUser and the writers agree on the order of the fields. The level figures come from the table
 * LevelScore and live in the record only.
 */
#include "content/User.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace text = platform::text;

namespace {

// The condition is joined into the SQL as it stands, so callers pass fixed text and hand over
// outside data as the value, bound to the one placeholder. Null means either that the statement
// could not be prepared, which is logged, or that no row matched.
std::shared_ptr<User> readUser(std::string_view condition, const std::string& value, bool bindValue) {
  SqlStatement statement(DataBase::openDB(), User::columns().select() + " where " + std::string(condition));
  if (!statement.ok()) {
    platform::log::warn("User count failed with result:{}", statement.prepareCode());
    return nullptr;
  }
  if (bindValue) statement.bind(1, value);
  std::shared_ptr<User> user;
  while (statement.next()) {
    user = std::make_shared<User>();
    User::columns().read(statement, *user);
  }
  return user;
}

// The deepest nesting of a member that the record takes as a value. Copying or printing a value
// recurses once per level, so a deeper member (only a hostile reply has one) counts as missing.
constexpr std::size_t kDeepestMember = 64;

// Whether `value` nests arrays or objects more than `limit` levels deep, found without recursion.
bool nestsDeeperThan(const nlohmann::ordered_json& value, std::size_t limit) {
  // Depth counts the containers around a node, so the starting value has depth 0. With a limit of
  // 1, [5] passes because 5 is no container, while [[5]] fails at the inner array, which is met at
  // depth 1.
  std::vector<std::pair<const nlohmann::ordered_json*, std::size_t>> pending{{&value, 0}};
  while (!pending.empty()) {
    // Copied out before the pop, which destroys the element; the pushes below may also move the
    // whole vector.
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth >= limit) return true;
    for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return false;
}

// object[key] when `object` is an object that has it and the member is not too deep; else null.
const nlohmann::ordered_json* member(const nlohmann::ordered_json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  if (it == object.end() || nestsDeeperThan(*it, kDeepestMember)) return nullptr;
  // Points into the caller's object, so the result is good only while that object lives unchanged.
  return &*it;
}

// The value text of a member; "(null)" when it is missing (or too deep).
std::string memberText(const nlohmann::ordered_json& object, const char* key) {
  const auto* value = member(object, key);
  return value ? text::valueText(*value) : std::string("(null)");
}

// A value taken as the reply gives it: a missing key leaves the field without a value; a number or
// null (the table stores text) becomes its value text.
std::string asSent(const nlohmann::ordered_json& reply, const char* key) {
  const auto* value = member(reply, key);
  return value ? text::valueText(*value) : std::string();
}

}  // namespace

User::User(const nlohmann::ordered_json& reply) {
  // Read in place: the reply is never copied, and each member is bounded on its own, so an
  // unread deep member costs nothing and a read one counts as missing.
  const nlohmann::ordered_json* found = nullptr;
  if (reply.is_object()) {
    if (const auto it = reply.find("Student"); it != reply.end()) found = &*it;
  }
  // A "Student" that is null, a text or a list counts as no student, just like a missing key. The
  // student fields are then read from a null value, in which member() finds nothing, so they
  // become "(null)" without a separate branch.
  const bool hasStudent = found && found->is_object();
  const nlohmann::ordered_json empty;
  const nlohmann::ordered_json& student = hasStudent ? *found : empty;
  const auto fromStudent = [&](const char* key) { return memberText(student, key); };
  birthDay = fromStudent("BirthDay");
  email = fromStudent("Email");
  gradeID = fromStudent("GradeID");
  gradeName = fromStudent("GradeName");
  gradeType = fromStudent("GradeType");
  isBindPhone = fromStudent("IsBindPhone");
  picture = fromStudent("Picture");
  realName = fromStudent("RealName");
  school = fromStudent("School");
  sex = fromStudent("Sex");
  tel = fromStudent("Tel");
  wenLiType = fromStudent("WenLiType");

  const auto top = [&](const char* key) { return memberText(reply, key); };
  userID = top("userId");
  area = top("area");
  caption = top("caption");
  city = top("city");
  domain = top("domain");
  isadmin = top("isadmin");
  lastLoginTime = top("lastLoginTime");
  latitude = top("latitude");
  longitude = top("longitude");
  password = top("password");
  province = top("province");
  phone = top("realName");
  role = top("role");
  // These two stay empty when the key is missing, where the other fields get "(null)"; an empty
  // field is stored as NULL.
  screenname = asSent(reply, "screenname");
  thirdusername = asSent(reply, "thirdusername");
  username = top("username");
  weibo = top("weibo");
  userlevel = top("userlevel");
  score = top("score");
  status = top("status");
  tempid = top("tempid");

  // Must come after the reads above, because it replaces "(null)" texts they left, now with
  // lower-case keys of the top level. GradeType, IsBindPhone, Tel and WenLiType have no fallback
  // and keep "(null)".
  if (!hasStudent) {
    gradeID = "1";
    gradeName = "小学一年级";
    birthDay = top("birthday");
    email = top("email");
    picture = top("picture");
    realName = top("realname");
    school = top("school");
    sex = top("sex");
  }
}

// Built once at the first call and then shared. It names status and tempid, so on a table made
// without them AlterStatusUser and AlterTempid have to run before a User is read or written.
const RecordTable<User>& User::columns() {
  using Blank = RecordTable<User>::Blank;
  // The password column always holds the empty text: the password lives in the secure store only.
  static const RecordTable<User> table("UserInfo", {{"BirthDay", &User::birthDay},
                                                    {"Email", &User::email},
                                                    {"GradeID", &User::gradeID},
                                                    {"GradeName", &User::gradeName},
                                                    {"GradeType", &User::gradeType},
                                                    {"IsBindPhone", &User::isBindPhone},
                                                    {"Picture", &User::picture},
                                                    {"RealName", &User::realName},
                                                    {"School", &User::school},
                                                    {"Sex", &User::sex},
                                                    {"Tel", &User::tel},
                                                    {"UserID", &User::userID},
                                                    {"Area", &User::area},
                                                    {"Caption", &User::caption},
                                                    {"City", &User::city},
                                                    {"Domain", &User::domain},
                                                    {"IsAdmin", &User::isadmin},
                                                    {"LastLoginTime", &User::lastLoginTime},
                                                    {"Latitude", &User::latitude},
                                                    {"Longitude", &User::longitude},
                                                    {"Password", Blank{}},
                                                    {"Province", &User::province},
                                                    {"Phone", &User::phone},
                                                    {"Role", &User::role},
                                                    {"ScreenName", &User::screenname},
                                                    {"ThirdUserName", &User::thirdusername},
                                                    {"UserName", &User::username},
                                                    {"Weibo", &User::weibo},
                                                    {"UserLevel", &User::userlevel},
                                                    {"score", &User::score},
                                                    {"wenliType", &User::wenLiType},
                                                    {"status", &User::status},
                                                    {"tempid", &User::tempid}});
  return table;
}

// GetTmpUserInfo states the same two conditions in SQL; change both together, or the stored
// temporary user and this test no longer agree.
bool User::isTemporary() const { return text::intValue(status) == -1 && domain == "tmp.com"; }

bool User::addUserInfoForUser(const User& user) {
  SqlStatement statement(DataBase::openDB(), columns().insert());
  if (!statement.ok()) return false;
  columns().bind(statement, user);
  return statement.run();
}

bool User::IsUserInfoAtSQL(const User& user) {
  SqlStatement statement(DataBase::openDB(), "select count(*) from UserInfo where UserID=?");
  statement.bind(1, user.userID);
  // A count yields a row even when nothing matches, so the number decides. False also covers a
  // query that gave no row at all.
  return statement.next() && statement.integer(0) > 0;
}

bool User::UpdateUserInfo(const User& user) {
  SqlStatement statement(DataBase::openDB(), columns().update() + " where UserID=?");
  if (!statement.ok()) return false;
  // The inner bind runs first and its result is the position of the placeholder after the columns,
  // so the id lands in the where clause however many columns there are.
  statement.bind(columns().bind(statement, user), user.userID);
  return statement.run();
}

std::shared_ptr<User> User::GetUserInfoFromSQL(const std::string& userName) {
  if (userName.empty()) return nullptr;
  return readUser("UserName=?", userName, true);
}

std::shared_ptr<User> User::GetTmpUserInfo() {
  return readUser("status=-1 and domain ='tmp.com'", "", false);
}

// Existing rows get '0', which is not -1, so accounts stored before the upgrade do not turn into
// temporary users.
void User::AlterStatusUser() {
  executeSql(DataBase::openDB(), "alter table UserInfo add column status TEXT DEFAULT '0';");
}

void User::AlterTempid() {
  executeSql(DataBase::openDB(), "alter table UserInfo add column tempid TEXT DEFAULT '0';");
}

// The level is the row with the highest threshold not above the score passed in: with thresholds
// 0, 80 and 240, a score of 100 picks the row of 80. When no row qualifies the result is still
// true, with an empty level and "0" as its threshold.
bool User::GetUserCurrentLevel(const std::string& score, User& user) {
  SqlStatement statement(DataBase::openDB(),
                         "select level,score from LevelScore where score <= ? order by score desc limit 1");
  if (!statement.ok()) {
    platform::log::warn("User count failed with result:{}", statement.prepareCode());
    return false;
  }
  statement.bindInteger(1, text::integerValue(score));
  const bool found = statement.next();
  user.currentLevel = found ? statement.text(0) : "";
  user.currentLevelforScore = found ? std::to_string(statement.integer(1)) : "0";
  user.nextLevel = std::to_string(text::integerValue(user.currentLevel) + 1);
  // The next threshold lies 80 times the next level higher: level 2 with threshold 240 gives level
  // 3 and 240 + 80 * 3 = 480.
  user.nextLevelforScore =
      std::to_string(text::integerValue(user.currentLevelforScore) + 80 * text::integerValue(user.nextLevel));
  // Uses user.score and not the parameter, so that field has to be set before the call. With 300
  // points and the figures above this is (300 - 240) / 480 = 0.125.
  user.userProcess =
      static_cast<double>(text::integerValue(user.score) - text::integerValue(user.currentLevelforScore)) /
      text::doubleValue(user.nextLevelforScore);
  platform::log::info("当前等级:{},所需分数:{}||下一等级:{},所需分数:{}||进度条;{:.2f}", user.currentLevel,
                      user.currentLevelforScore, user.nextLevel, user.nextLevelforScore, user.userProcess);
  return true;
}

}  // namespace zorbe
