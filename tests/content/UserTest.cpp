/*
 * Checks the user record along its whole path: built from a service reply, written to and read
 * from the UserInfo table, and given a level from its score. The mapping tests work on JSON text
 * alone, while the storage tests add records made by storedUser() and read them back by name. The
 * last test replaces the table with an older, narrower one and runs the column upgrades on it. The
 * fixture's sandbox supplies the database they share.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "content/User.h"
#include "tests/support/DatabaseSandbox.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;

ordered_json reply(const char* text) { return ordered_json::parse(text); }

// Fields not set here, such as email and tempid, stay without a value, which the read-back test
// relies on.
User storedUser(const std::string& id, const std::string& name) {
  User user;
  user.userID = id;
  user.username = name;
  user.gradeID = "7";
  user.realName = "李明";
  user.password = "secret-password";
  user.status = "0";
  user.domain = "";
  return user;
}

class UserTest : public ::testing::Test {
 protected:
  DatabaseSandbox sandbox;
};

TEST_F(UserTest, MapsTheServiceReplyByTheValueTextRule) {
  // The outer realName holds a phone number and ends up in phone, while the name comes from
  // Student. In most fields a null reads "<null>" and a missing key "(null)", but a missing
  // thirdusername stays empty. Numbers keep their digits and true becomes "1".
  const User user(reply(R"({"userId": 42, "username": "pupil42", "realName": "13800000000", "status": -1,
      "domain": "tmp.com", "tempid": null, "score": 310, "screenname": 7,
      "Student": {"GradeID": 7, "GradeName": "初中一年级", "GradeType": "1", "RealName": "李明", "Tel": null,
                  "WenLiType": 2, "IsBindPhone": true}})"));
  EXPECT_EQ(user.userID, "42");
  EXPECT_EQ(user.gradeID, "7");
  EXPECT_EQ(user.gradeType, "1");
  EXPECT_EQ(user.realName, "李明");
  EXPECT_EQ(user.phone, "13800000000");
  EXPECT_EQ(user.tel, "<null>");
  EXPECT_EQ(user.email, "(null)");
  EXPECT_EQ(user.wenLiType, "2");
  EXPECT_EQ(user.isBindPhone, "1");
  EXPECT_EQ(user.tempid, "<null>");
  EXPECT_EQ(user.city, "(null)");
  EXPECT_EQ(user.screenname, "7");
  EXPECT_EQ(user.thirdusername, "");
  EXPECT_EQ(user.status, "-1");
  EXPECT_TRUE(user.isTemporary());
}

TEST_F(UserTest, AReplyWithoutStudentTakesTheDefaultGradeAndTheLowerCaseKeys) {
  // A missing Student and a null one have to give the same record.
  for (const char* text :
       {R"({"userId": "5", "realname": "王芳", "sex": "女", "email": "a@b.cn"})",
        R"({"userId": "5", "realname": "王芳", "sex": "女", "email": "a@b.cn", "Student": null})"}) {
    const User user(reply(text));
    EXPECT_EQ(user.gradeID, "1");
    EXPECT_EQ(user.gradeName, "小学一年级");
    EXPECT_EQ(user.realName, "王芳");
    EXPECT_EQ(user.sex, "女");
    EXPECT_EQ(user.email, "a@b.cn");
    EXPECT_EQ(user.birthDay, "(null)");
    EXPECT_EQ(user.phone, "(null)");
    // These fields have no outer key to fall back on, so they read as missing.
    for (const auto* field : {&user.gradeType, &user.isBindPhone, &user.tel, &user.wenLiType}) {
      EXPECT_EQ(*field, "(null)");
    }
    EXPECT_FALSE(user.isTemporary());
  }
  // Once Student is present, even with a grade alone, the outer realname is no longer consulted.
  const User partial(reply(R"({"Student": {"GradeID": "8"}, "realname": "王芳"})"));
  EXPECT_EQ(partial.gradeID, "8");
  EXPECT_EQ(partial.realName, "(null)");
}

TEST_F(UserTest, StoredRecordsReadBackByNameWithoutThePassword) {
  ASSERT_TRUE(User::addUserInfoForUser(storedUser("42", "pupil42")));
  // The name is left empty to show that the check goes by id.
  EXPECT_TRUE(User::IsUserInfoAtSQL(storedUser("42", "")));
  EXPECT_FALSE(User::IsUserInfoAtSQL(storedUser("43", "")));

  auto read = User::GetUserInfoFromSQL("pupil42");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->userID, "42");
  EXPECT_EQ(read->realName, "李明");
  EXPECT_EQ(read->password, "");
  EXPECT_EQ(read->email, "");  // never given a value: NULL in the table
  EXPECT_EQ(User::GetUserInfoFromSQL(""), nullptr);
  // The quotes and the "or" have to count as part of the name; read as SQL, they would match the
  // stored row.
  EXPECT_EQ(User::GetUserInfoFromSQL("pupil42' or '1'='1"), nullptr);

  // Looks into the table itself, since an empty password in the loaded record could also mean that
  // the read merely skips the column.
  SqlStatement password(DataBase::openDB(), "select Password from UserInfo");
  ASSERT_TRUE(password.next());
  EXPECT_EQ(password.text(0), "");
}

TEST_F(UserTest, UpdatesChangeOnlyTheRowsOfTheRecordsOwnId) {
  ASSERT_TRUE(User::addUserInfoForUser(storedUser("42", "pupil42")));
  ASSERT_TRUE(User::addUserInfoForUser(storedUser("43", "pupil43")));
  User changed = storedUser("42", "pupil42");
  changed.gradeID = "8";
  // The tempid equals the id of the other row, so an update that matched on the wrong column would
  // show up as a changed grade for pupil 43.
  changed.tempid = "43";
  EXPECT_TRUE(User::UpdateUserInfo(changed));
  EXPECT_EQ(User::GetUserInfoFromSQL("pupil42")->gradeID, "8");
  EXPECT_EQ(User::GetUserInfoFromSQL("pupil42")->tempid, "43");
  EXPECT_EQ(User::GetUserInfoFromSQL("pupil43")->gradeID, "7");

  // An update that matches no row still reports success, and it must not insert one. Callers that
  // need the row have to check for it first.
  EXPECT_TRUE(User::UpdateUserInfo(storedUser("99", "nobody")));
  EXPECT_EQ(User::GetUserInfoFromSQL("nobody"), nullptr);
}

TEST_F(UserTest, TheLastRowReadWinsAndTheTemporaryUserIsFoundByStatusAndDomain) {
  ASSERT_TRUE(User::addUserInfoForUser(storedUser("42", "same")));
  ASSERT_TRUE(User::addUserInfoForUser(storedUser("43", "same")));
  EXPECT_EQ(User::GetUserInfoFromSQL("same")->userID, "43");

  EXPECT_EQ(User::GetTmpUserInfo(), nullptr);
  User temporary = storedUser("77", "tmp77");
  temporary.status = "-1";
  ASSERT_TRUE(User::addUserInfoForUser(temporary));
  EXPECT_EQ(User::GetTmpUserInfo(), nullptr);  // not in the domain "tmp.com"
  // Row 77 stays in the table with status "-1" but an empty domain, so finding 78 shows that both
  // conditions are applied together.
  temporary.userID = "78";
  temporary.domain = "tmp.com";
  ASSERT_TRUE(User::addUserInfoForUser(temporary));
  auto found = User::GetTmpUserInfo();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->userID, "78");
  EXPECT_TRUE(found->isTemporary());
}

TEST_F(UserTest, Levels) {
  // One score and the level fields expected from it. Progress is the score above the current
  // level's start divided by the next level's start, not by the gap between them: 500 lies 20
  // above 480, which gives 20 / 800. Below the first level the start counts as 0, so 40 gives 40 /
  // 80 = 0.5.
  struct Case {
    const char* score;
    const char* level;
    const char* levelScore;
    const char* next;
    const char* nextScore;
    double progress;
  };
  // Level 1 begins at 80, level 2 at 240, level 3 at 480.
  const Case cases[] = {
      {"40", "", "0", "1", "80", 0.5},
      {"80", "1", "80", "2", "240", 0.0},
      {"500", "3", "480", "4", "800", 20.0 / 800},
  };
  for (const auto& c : cases) {
    User user;
    user.score = c.score;
    ASSERT_TRUE(User::GetUserCurrentLevel(user.score, user));
    EXPECT_EQ(user.currentLevel, c.level) << c.score;
    EXPECT_EQ(user.currentLevelforScore, c.levelScore) << c.score;
    EXPECT_EQ(user.nextLevel, c.next) << c.score;
    EXPECT_EQ(user.nextLevelforScore, c.nextScore) << c.score;
    EXPECT_DOUBLE_EQ(user.userProcess, c.progress) << c.score;
  }
}

TEST_F(UserTest, TheColumnUpgradesRunTwiceLeaveTheTableAsAfterTheFirst) {
  sqlite3* db = DataBase::openDB();
  // The sandbox's own table is dropped so that the upgrades really have columns to add, and the
  // row inserted below makes them run on a table that holds data.
  ASSERT_TRUE(executeSql(db, "drop table UserInfo"));
  ASSERT_TRUE(executeSql(db, "create table UserInfo (UserID TEXT, UserName TEXT)"));
  ASSERT_TRUE(executeSql(db, "insert into UserInfo values ('42', 'pupil42')"));
  // The default is read as the SQL text of the column definition, so '0' keeps its quotes and a
  // column without a default gives nothing after the equals sign.
  const auto columns = [&] {
    std::vector<std::string> names;
    SqlStatement statement(db, "select name, dflt_value from pragma_table_info('UserInfo')");
    while (statement.next()) names.push_back(statement.text(0) + "=" + statement.text(1));
    return names;
  };
  User::AlterStatusUser();
  User::AlterTempid();
  const auto first = columns();
  EXPECT_EQ(first, (std::vector<std::string>{"UserID=", "UserName=", "status='0'", "tempid='0'"}));
  // SQLite refuses to add a column whose name exists, so the second run has to cope with that and
  // leave neither a duplicate nor a changed default.
  User::AlterStatusUser();
  User::AlterTempid();
  EXPECT_EQ(columns(), first);
}

}  // namespace
}  // namespace zorbe
