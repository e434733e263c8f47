#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

// The pupil's percentile rank ("牛值") on an outline, per user, outline and grade.
class UserPrInfoWithOutLine {
 public:
  UserPrInfoWithOutLine() = default;
  // From one entry of the outline-rank reply ("id", "pr", "subjectid"), for the current grade.
  UserPrInfoWithOutLine(const nlohmann::ordered_json& dictionary, const std::string& userID);

  std::string UserID;
  std::string OutLineID;
  std::string Pr;
  std::string SubjectID;
  std::string GradeID;

  // The stored columns and their fields.
  static const RecordTable<UserPrInfoWithOutLine>& columns();

  static bool InserIntoUserPrInfoWithOutLine(const UserPrInfoWithOutLine& record);
  static bool UpdateUserPrInfoWithOutLinePrValue(const std::string& pr, const std::string& outlineID,
                                                 const std::string& userID);
  static bool IsUserPrSQLFormUserID(const std::string& userID, const std::string& outlineID);
  static std::vector<std::shared_ptr<UserPrInfoWithOutLine>> SelectUserPrInfoWithOutLineArrayWithUserID(
      const std::string& userID, const std::string& subjectID);
  static std::shared_ptr<UserPrInfoWithOutLine> SelectOutLineInfo(const std::string& outlineID,
                                                                  const std::string& userID);
};

}  // namespace zorbe
