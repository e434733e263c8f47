#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"
#include "content/PointModel.h"

namespace zorbe {

class Paper;

// An outline (chapter) of a subject in a grade, with the pupil's rank on it (table OutLineInfo; a
// row is identified by OutLineID and GradeID).
class OutLineInfo {
 public:
  OutLineInfo() = default;
  // From an outline object of the service, for the current user's grade.
  explicit OutLineInfo(const nlohmann::ordered_json& dictionary);

  std::string subjectID;
  std::string gradeID;
  std::string PointCount;
  std::string QuestionCount;
  std::string MaterialCount;
  std::string OutLineName;
  std::string OutLineID;
  std::string UnAudQuestionCount;
  std::string Pr;
  std::string oldPr;
  std::vector<std::shared_ptr<PointModel>> PointList;
  std::vector<std::shared_ptr<Paper>> unCompletePaperList;
  std::string errorOutlineQuestionCount;
  std::string lastTapDate;

  // The stored columns and their fields.
  static const RecordTable<OutLineInfo>& columns();

  // The outlines of a subject in the current user's grade with questions, ascending by id; with
  // `hasPaper` each with the user's unfinished own practice papers made on a phone.
  static std::vector<std::shared_ptr<OutLineInfo>> SelectOutLineInfoArray(const std::string& subjectID,
                                                                          bool hasPaper);
  // Writes Pr and oldPr into the row of the outline's id and grade.
  static bool UpdateOutLineInfo(const OutLineInfo& outline);
  static std::shared_ptr<OutLineInfo> SelectOutLineInfo(const std::string& outlineID);
  static bool UpdateOutLineInfoOldPrValue(const std::string& oldPr, const std::string& outlineID);
  static bool UpdateOutLineInfoLastTapDateWithOutLineID(const std::string& outlineID,
                                                        const std::string& gradeID);
  // Reads the subject's outline names and ids in the user's grade; the list it gives is empty.
  static std::vector<std::shared_ptr<OutLineInfo>> SelectErrorCountFormOutLineInfoArray(
      const std::string& subjectID);
  static bool IsOutLineInfoExist(const std::string& outlineID, const std::string& gradeID);
  static bool InsertIntoOutLineInfo(const OutLineInfo& outline);

  static void DeleteAll();
  static void UpdateOutLineAtIpaToSQL(bool deleteFirst = false);
};

}  // namespace zorbe
