/*
 * Keeps a pupil's rank per outline in the table UserPrInfoWithOutLine and reads it back. The grade
 * is not a parameter of these methods: each query and write takes it from the signed-in user at
 * the moment of the call, so the same arguments can give other rows after the user's grade
 * changes. Replies become records in the constructor, and the insert and the list query take their
 * columns from columns().
 */
#include "content/UserPrInfoWithOutLine.h"

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace text = platform::text;

namespace {

// Without a signed-in user the grade is the empty text, and the queries then look for rows with an
// empty grade.
std::string currentGradeID() {
  auto user = Single::sharedSingle().userInfo();
  return user ? user->gradeID : "";
}

// Both checks come before the subscript, since reading a missing key of a const JSON object
// through [] is undefined behaviour.
std::string textOrEmpty(const nlohmann::ordered_json& dictionary, const char* key) {
  return dictionary.is_object() && dictionary.contains(key) ? text::valueText(dictionary[key]) : "";
}

}  // namespace

// The rank is read as an integer and written back as text, so Pr holds a plain whole number
// whatever form the reply used.
UserPrInfoWithOutLine::UserPrInfoWithOutLine(const nlohmann::ordered_json& dictionary,
                                             const std::string& userID)
    : UserID(userID),
      OutLineID(textOrEmpty(dictionary, "id")),
      Pr(std::to_string(text::integerValue(textOrEmpty(dictionary, "pr")))),
      SubjectID(textOrEmpty(dictionary, "subjectid")),
      GradeID(currentGradeID()) {}

const RecordTable<UserPrInfoWithOutLine>& UserPrInfoWithOutLine::columns() {
  using U = UserPrInfoWithOutLine;
  static const RecordTable<U> table("UserPrInfoWithOutLine", {{"UserID", &U::UserID},
                                                              {"OutLineID", &U::OutLineID},
                                                              {"Pr", &U::Pr},
                                                              {"SubjectID", &U::SubjectID},
                                                              {"GradeID", &U::GradeID}});
  return table;
}

bool UserPrInfoWithOutLine::InserIntoUserPrInfoWithOutLine(const UserPrInfoWithOutLine& record) {
  // Stored under the current user's grade.
  UserPrInfoWithOutLine row = record;
  // Replaces whatever grade the caller's record carries, which is why a copy is made of the const
  // argument.
  row.GradeID = currentGradeID();
  SqlStatement statement(DataBase::openDB(), columns().insert());
  columns().bind(statement, row);
  return statement.run();
}

bool UserPrInfoWithOutLine::UpdateUserPrInfoWithOutLinePrValue(const std::string& pr,
                                                               const std::string& outlineID,
                                                               const std::string& userID) {
  SqlStatement statement(DataBase::openDB(),
                         "update UserPrInfoWithOutLine set Pr=?,GradeID=? where OutLineID=? and UserID=?");
  // The values follow the order of the placeholders: the two that are set, then the two that
  // select the rows.
  return statement.bindAll({pr, currentGradeID(), outlineID, userID}).run();
}

bool UserPrInfoWithOutLine::IsUserPrSQLFormUserID(const std::string& userID, const std::string& outlineID) {
  SqlStatement statement(
      DataBase::openDB(),
      "select count(*) from UserPrInfoWithOutLine where UserID=? and OutLineID=? and GradeID=?");
  statement.bindAll({userID, outlineID, currentGradeID()});
  return statement.next() && statement.integer(0) > 0;
}

std::vector<std::shared_ptr<UserPrInfoWithOutLine>>
UserPrInfoWithOutLine::SelectUserPrInfoWithOutLineArrayWithUserID(const std::string& userID,
                                                                  const std::string& subjectID) {
  std::vector<std::shared_ptr<UserPrInfoWithOutLine>> records;
  if (userID.empty()) return records;
  // Only these two columns are read; user and subject are known from the arguments and filled in
  // below, while GradeID stays empty in the records returned.
  static const auto shown = columns().only({"OutLineID", "Pr"});
  SqlStatement statement(DataBase::openDB(),
                         shown.select() + " where UserID=? and SubjectID=? and GradeID=? order by rowid");
  if (!statement.ok()) {
    platform::log::warn("获取Pr数组失败:{}", statement.prepareCode());
    return records;
  }
  statement.bindAll({userID, subjectID, currentGradeID()});
  while (statement.next()) {
    auto record = std::make_shared<UserPrInfoWithOutLine>();
    record->UserID = userID;
    record->SubjectID = subjectID;
    shown.read(statement, *record);
    records.push_back(record);
  }
  return records;
}

// Null means only that the statement could not be prepared. When no row matches, the caller gets a
// record with the two ids and an empty Pr, so test Pr to learn whether a rank is stored.
std::shared_ptr<UserPrInfoWithOutLine> UserPrInfoWithOutLine::SelectOutLineInfo(const std::string& outlineID,
                                                                                const std::string& userID) {
  SqlStatement statement(DataBase::openDB(),
                         "select Pr from UserPrInfoWithOutLine where OutLineID=? and UserID=? and GradeID=?");
  if (!statement.ok()) {
    platform::log::warn("获取PR失败:{}", statement.prepareCode());
    return nullptr;
  }
  statement.bindAll({outlineID, userID, currentGradeID()});
  auto record = std::make_shared<UserPrInfoWithOutLine>();
  record->UserID = userID;
  record->OutLineID = outlineID;
  if (statement.next()) record->Pr = statement.text(0);
  return record;
}

}  // namespace zorbe
