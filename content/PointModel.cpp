#include "content/PointModel.h"

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

constexpr const char* kColumns =
    "OutLineID,PointName,Unaudquestioncount,PointID,QuestionCount,HardLevel,Position,Rate,RequireLevel";

// A key's value text, or the empty text when the key is missing.
std::string textOrEmpty(const nlohmann::ordered_json& dictionary, const char* key) {
  return dictionary.is_object() && dictionary.contains(key) ? platform::text::valueText(dictionary[key]) : "";
}

std::shared_ptr<PointModel> pointFromRow(const SqlStatement& row) {
  auto point = std::make_shared<PointModel>();
  point->OutLineID = row.text(0);
  point->PointName = row.text(1);
  point->Unaudquestioncount = row.text(2);
  point->PointID = row.text(3);
  point->QuestionCount = row.text(4);
  point->HardLevel = row.text(5);
  point->Position = row.text(6);
  point->Rate = row.text(7);
  point->RequireLevel = row.text(8);
  return point;
}

std::vector<std::string> columnValues(const PointModel& point) {
  return {point.OutLineID, point.PointName,     point.Unaudquestioncount,
          point.PointID,   point.QuestionCount, point.HardLevel,
          point.Position,  point.Rate,          point.RequireLevel};
}

}  // namespace

PointModel::PointModel(const nlohmann::ordered_json& dictionary, const std::string& outlineID)
    : OutLineID(outlineID),
      PointName(textOrEmpty(dictionary, "pointname")),
      Unaudquestioncount(textOrEmpty(dictionary, "unaudquestioncount")),
      PointID(textOrEmpty(dictionary, "id")),
      HardLevel(textOrEmpty(dictionary, "hardlevel")),
      QuestionCount(textOrEmpty(dictionary, "questioncount")),
      Position(textOrEmpty(dictionary, "position")),
      Rate(textOrEmpty(dictionary, "rate")),
      RequireLevel(textOrEmpty(dictionary, "requirelevel")) {}

std::shared_ptr<PointModel> PointModel::SelectPointModel(const std::string& pointID) {
  SqlStatement statement(DataBase::openDB(),
                         std::string("select ") + kColumns + " from PointList where PointID=?");
  if (!statement.ok()) {
    platform::log::warn("获取大纲数组失败:{}", statement.prepareCode());
    return nullptr;
  }
  statement.bind(1, pointID);
  std::shared_ptr<PointModel> point;
  while (statement.next()) point = pointFromRow(statement);
  return point;
}

std::vector<std::shared_ptr<PointModel>> PointModel::SelectPointModelArray(const std::string& outlineID) {
  std::vector<std::shared_ptr<PointModel>> points;
  SqlStatement statement(DataBase::openDB(),
                         std::string("select ") + kColumns + " from PointList where OutLineID=?");
  statement.bind(1, outlineID);
  while (statement.next()) {
    auto point = pointFromRow(statement);
    if (platform::text::integerValue(point->QuestionCount) > 0) points.push_back(point);
  }
  return points;
}

bool PointModel::InsertIntoPointList(const PointModel& point) {
  SqlStatement statement(DataBase::openDB(),
                         std::string("insert into PointList(") + kColumns + ")values(?,?,?,?,?,?,?,?,?)");
  return statement.bindAll(columnValues(point)).run();
}

bool PointModel::IsPointModelExist(const std::string& pointID, const std::string& outlineID) {
  SqlStatement statement(DataBase::openDB(),
                         "select count(*) from PointList where PointID=? and OutLineID=?");
  statement.bind(1, pointID).bind(2, outlineID);
  return statement.next() && statement.integer(0) > 0;
}

bool PointModel::UpdatePointList(const PointModel& point) {
  SqlStatement statement(DataBase::openDB(),
                         "update PointList set OutLineID=?,PointName=?,Unaudquestioncount=?,PointID=?,"
                         "QuestionCount=?,HardLevel=?,Position=?,Rate=?,RequireLevel=? where PointID=?");
  return statement.bindAll(columnValues(point)).bind(10, point.PointID).run();
}

void PointModel::DeleteAll() { executeSql(DataBase::openDB(), "delete from PointList"); }

void PointModel::UpdatePointAtIpaToSQL(bool deleteFirst) {
  DataBase::reloadFromShipped("PointList", platform::text::split(kColumns, ","), {1, 2, 3, 4, 5, 6, 7, 8, 9},
                              deleteFirst);
}

}  // namespace zorbe
