#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

// A grade of the table GradeInfo: "1"-"6" primary, "7"-"9" junior, "11"-"13" senior.
class Grade {
 public:
  Grade() = default;
  Grade(std::string gradeID, std::string gradeName, std::string alias);

  std::string gradeID;
  std::string gradeName;
  std::string alias;

  // The stored columns and their fields.
  static const RecordTable<Grade>& columns();

  static std::vector<std::shared_ptr<Grade>> GetAllGradeInSql();
  // The GradeName of that grade; "" when there is none.
  static std::string getGradeName(const std::string& gradeID);
};

}  // namespace zorbe
