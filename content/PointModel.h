#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/RecordTable.h"

namespace zorbe {

// A knowledge point of an outline (table PointList; a row is identified by PointID and OutLineID).
class PointModel {
 public:
  PointModel() = default;
  // From a point object of the service ("hardlevel", "id", "pointname", ...).
  PointModel(const nlohmann::ordered_json& dictionary, const std::string& outlineID);

  std::string OutLineID;
  std::string PointName;
  std::string Unaudquestioncount;
  std::string PointID;
  std::string HardLevel;
  std::string QuestionCount;
  std::string Position;
  std::string Rate;
  std::string RequireLevel;
  bool isSelected = true;

  // The stored columns and their fields.
  static const RecordTable<PointModel>& columns();

  // The point with that id (the row stored last when several outlines hold it); nullptr when none.
  static std::shared_ptr<PointModel> SelectPointModel(const std::string& pointID);
  // The outline's points whose question count is above 0.
  static std::vector<std::shared_ptr<PointModel>> SelectPointModelArray(const std::string& outlineID);
  static bool InsertIntoPointList(const PointModel& point);
  static bool IsPointModelExist(const std::string& pointID, const std::string& outlineID);
  static bool UpdatePointList(const PointModel& point);

  static void DeleteAll();
  static void UpdatePointAtIpaToSQL(bool deleteFirst = false);
};

}  // namespace zorbe
