/*
 * Turns a point object of the service into a PointModel and keeps such records in the table
 * PointList. Selects, inserts and updates share the column list of columns(), so a field's place
 * in the SQL and in the bound or read values comes from one definition. Both selects hand their
 * statement to pointsFrom, which steps through it and builds one record per row. The existence
 * test, the insert and the update are separate calls, each with its own statement.
 */
#include "content/PointModel.h"

#include <nlohmann/json.hpp>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "platform/log/Log.h"
#include "platform/text/Text.h"

namespace zorbe {

namespace {

// A key's value text, or the empty text when the key is missing.
std::string textOrEmpty(const nlohmann::ordered_json& dictionary, const char* key) {
  return dictionary.is_object() && dictionary.contains(key) ? platform::text::valueText(dictionary[key]) : "";
}

// Expects a statement with its parameters already bound and the columns of columns().select(),
// since read() takes the values in that order. No rows give an empty list.
std::vector<std::shared_ptr<PointModel>> pointsFrom(SqlStatement& statement) {
  std::vector<std::shared_ptr<PointModel>> points;
  while (statement.next()) {
    auto point = std::make_shared<PointModel>();
    PointModel::columns().read(statement, *point);
    points.push_back(std::move(point));
  }
  return points;
}

}  // namespace

// The outline's ID comes from the caller, not from the object, and the key "id" becomes PointID. A
// missing key leaves its field empty, and a dictionary that is not an object leaves every field
// but OutLineID empty.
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

// Built on the first call and shared afterwards. A new stored field needs its entry here, or
// selects, inserts and updates all pass it over.
const RecordTable<PointModel>& PointModel::columns() {
  using P = PointModel;
  static const RecordTable<P> table("PointList", {{"OutLineID", &P::OutLineID},
                                                  {"PointName", &P::PointName},
                                                  {"Unaudquestioncount", &P::Unaudquestioncount},
                                                  {"PointID", &P::PointID},
                                                  {"QuestionCount", &P::QuestionCount},
                                                  {"HardLevel", &P::HardLevel},
                                                  {"Position", &P::Position},
                                                  {"Rate", &P::Rate},
                                                  {"RequireLevel", &P::RequireLevel}});
  return table;
}

std::shared_ptr<PointModel> PointModel::SelectPointModel(const std::string& pointID) {
  // The row stored last: the unique index on (PointID, OutLineID) would give the outlines' text order.
  SqlStatement statement(DataBase::openDB(),
                         columns().select() + " where PointID=? order by rowid desc limit 1");
  if (!statement.ok()) {
    platform::log::warn("获取大纲数组失败:{}", statement.prepareCode());
    return nullptr;
  }
  statement.bind(1, pointID);
  auto points = pointsFrom(statement);
  return points.empty() ? nullptr : points.front();
}

std::vector<std::shared_ptr<PointModel>> PointModel::SelectPointModelArray(const std::string& outlineID) {
  SqlStatement statement(DataBase::openDB(), columns().select() + " where OutLineID=?");
  statement.bind(1, outlineID);
  std::vector<std::shared_ptr<PointModel>> points;
  // The count is stored as text, so it is converted and compared here rather than in the SQL: a
  // point with "0" is dropped, one with "3" is kept.
  for (auto& point : pointsFrom(statement)) {
    if (platform::text::integerValue(point->QuestionCount) > 0) points.push_back(std::move(point));
  }
  return points;
}

bool PointModel::InsertIntoPointList(const PointModel& point) {
  SqlStatement statement(DataBase::openDB(), columns().insert());
  columns().bind(statement, point);
  return statement.run();
}

bool PointModel::IsPointModelExist(const std::string& pointID, const std::string& outlineID) {
  SqlStatement statement(DataBase::openDB(),
                         "select count(*) from PointList where PointID=? and OutLineID=?");
  statement.bind(1, pointID).bind(2, outlineID);
  // A count gives one row even when nothing matches, so next() fails only when the query itself
  // does; that case also answers false.
  return statement.next() && statement.integer(0) > 0;
}

bool PointModel::UpdatePointList(const PointModel& point) {
  SqlStatement statement(DataBase::openDB(), columns().update() + " where PointID=?");
  // The inner bind fills the column parameters and returns the next free index, which the where
  // clause's PointID takes: with nine columns that is parameter 10.
  statement.bind(columns().bind(statement, point), point.PointID);
  return statement.run();
}

void PointModel::DeleteAll() { executeSql(DataBase::openDB(), "delete from PointList"); }

void PointModel::UpdatePointAtIpaToSQL(bool deleteFirst) {
  DataBase::reloadFromShipped("PointList", columns().nameList(), {1, 2, 3, 4, 5, 6, 7, 8, 9}, deleteFirst);
}

}  // namespace zorbe
