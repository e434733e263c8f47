/*
 * Reads grades from the table GradeInfo. The table built in columns both writes the select and
 * fills the objects, so the order of the columns read matches the order asked for.
 */
#include "content/Grade.h"

#include <utility>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "platform/log/Log.h"

namespace zorbe {

Grade::Grade(std::string gradeID, std::string gradeName, std::string alias)
    : gradeID(std::move(gradeID)), gradeName(std::move(gradeName)), alias(std::move(alias)) {}

const RecordTable<Grade>& Grade::columns() {
  // Built on the first call and shared afterwards; C++ makes this initialisation thread-safe.
  static const RecordTable<Grade> table(
      "GradeInfo",
      {{"GradeID", &Grade::gradeID}, {"GradeName", &Grade::gradeName}, {"Alias", &Grade::alias}});
  return table;
}

std::vector<std::shared_ptr<Grade>> Grade::GetAllGradeInSql() {
  std::vector<std::shared_ptr<Grade>> grades;
  // No order is asked for, so callers can't rely on the order of the list.
  SqlStatement statement(DataBase::openDB(), columns().select());
  std::string listed;
  while (statement.next()) {
    grades.push_back(std::make_shared<Grade>());
    columns().read(statement, *grades.back());
    listed += (listed.empty() ? "" : ", ") + grades.back()->gradeName;
  }
  platform::log::info("GRADESarray = ({})", listed);
  return grades;
}

std::string Grade::getGradeName(const std::string& gradeID) {
  SqlStatement statement(DataBase::openDB(), "select GradeName from GradeInfo where GradeID=?");
  statement.bind(1, gradeID);
  return statement.next() ? statement.text(0) : "";
}

}  // namespace zorbe
