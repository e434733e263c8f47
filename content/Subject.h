#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

// A subject of a grade (reference data of the table SubjectInfo) and the subject codes: 101-105
// primary, 201-211 junior, 301-311 senior, 401-402 tests for study abroad.
class Subject {
 public:
  std::string SubjectID;
  std::string SubjectName;
  std::string Pr;
  std::string GradeID;
  std::string GradeName;
  std::string SubjectType;
  std::string LogoName;
  std::string rightodds;
  std::string errorSubjectQuestionCount;

  // The stored columns and their fields, in the shipped table's order.
  static const RecordTable<Subject>& columns();

  // The subjects of a grade in row order, after the five-four prefix and the stream rules of the
  // current user.
  static std::vector<std::shared_ptr<Subject>> GetExamSubjectArrayByGradeID(const std::string& gradeID);
  // The same list, each subject with the current user's count of wrong answers in it.
  static std::vector<std::shared_ptr<Subject>> GetErrorQuestionFromExamSubjectArrayByGradeID(
      const std::string& gradeID);
  // The first row with that id, whatever its grade (five-four prefix only); empty texts when none.
  static std::shared_ptr<Subject> GetExamSubjectBySubjectIDnoGradeID(const std::string& subjectID);
  // The subject of that grade with both display rules; nullptr when hidden or missing.
  static std::shared_ptr<Subject> GetExamSubjectBySubjectID(const std::string& subjectID,
                                                            const std::string& gradeID);
  // The display name of the fixed name table; "所有科目" for any other id.
  static std::string GetSubjectNameWithSubjectID(const std::string& subjectID);
  // The distinct subject names of the table without their school prefix.
  static std::vector<std::string> GetAllSubjectNames();
  // The subject id of a name without prefix in a grade's band; nullopt when there is none.
  static std::optional<std::string> GetSubjectIDWithSubjectName(const std::string& name,
                                                                const std::string& gradeID);

  // Schema upgrade: empties SubjectInfo / refills it from the shipped copy (with `deleteFirst`, the
  // delete runs inside the refill's transaction).
  static void DeleteAll();
  static void UpdatSubjectAtIpaToSQL(bool deleteFirst = false);

  static bool InsertIntoSubjectInfo(const Subject& subject);
  static void FillExamSubjectExt(Subject& subject, const nlohmann::ordered_json& dictionary);

  // Makes GetAllSubjectNames the source of the subject names that the settings seed their chosen
  // subjects from (call before the settings load at start-up).
};

}  // namespace zorbe
