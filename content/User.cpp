#include "content/User.h"

#include <utility>
#include <vector>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace text = platform::text;

namespace {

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

// A value taken as the reply gives it: a missing key leaves the field without a value; a number or
// null (the table stores text) becomes its value text.
std::string asSent(const nlohmann::ordered_json& reply, const char* key) {
  if (!reply.is_object() || !reply.contains(key)) return "";
  return text::valueText(reply[key]);
}

}  // namespace

User::User(const nlohmann::ordered_json& reply) {
  const bool hasStudent = reply.is_object() && reply.contains("Student") && reply["Student"].is_object();
  const nlohmann::ordered_json student = hasStudent ? reply["Student"] : nlohmann::ordered_json();
  const auto fromStudent = [&](const char* key) { return text::valueText(student, key); };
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

  const auto top = [&](const char* key) { return text::valueText(reply, key); };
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
  screenname = asSent(reply, "screenname");
  thirdusername = asSent(reply, "thirdusername");
  username = top("username");
  weibo = top("weibo");
  userlevel = top("userlevel");
  score = top("score");
  status = top("status");
  tempid = top("tempid");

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
  return statement.next() && statement.integer(0) > 0;
}

bool User::UpdateUserInfo(const User& user) {
  SqlStatement statement(DataBase::openDB(), columns().update() + " where UserID=?");
  if (!statement.ok()) return false;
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

void User::AlterStatusUser() {
  executeSql(DataBase::openDB(), "alter table UserInfo add column status TEXT DEFAULT '0';");
}

void User::AlterTempid() {
  executeSql(DataBase::openDB(), "alter table UserInfo add column tempid TEXT DEFAULT '0';");
}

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
  user.nextLevelforScore =
      std::to_string(text::integerValue(user.currentLevelforScore) + 80 * text::integerValue(user.nextLevel));
  user.userProcess =
      static_cast<double>(text::integerValue(user.score) - text::integerValue(user.currentLevelforScore)) /
      text::doubleValue(user.nextLevelforScore);
  platform::log::info("当前等级:{},所需分数:{}||下一等级:{},所需分数:{}||进度条;{:.2f}", user.currentLevel,
                      user.currentLevelforScore, user.nextLevel, user.nextLevelforScore, user.userProcess);
  return true;
}

}  // namespace zorbe
