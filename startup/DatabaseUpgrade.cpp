/*
 * Turns the stored version number into a list of steps and carries the list out in order. The rows
 * of stepTable serve versions 3 to 14; version 0, and the versions that call for a wipe, store
 * their settings without steps, and a version above 14 only gets the indexes. All reads and writes
 * of the version go through the one SystemConfig held by Single. StoreVersion writes the new
 * number only after the working copy has been compared with the shipped one, so an unfinished
 * upgrade is tried again at the next start.
 */
#include "startup/DatabaseUpgrade.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/OutLineInfo.h"
#include "content/Paper.h"
#include "content/PointModel.h"
#include "content/Subject.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/store/UserDefaults.h"
#include "platform/text/Text.h"
#include "social/MessageNotice.h"
#include "social/MsgModel.h"

namespace zorbe {

namespace fs = std::filesystem;
namespace log = platform::log;

namespace {

// The upgrade steps. A delete (DeleteSubjects, DeleteOutlines, DeletePoints) runs inside the
// transaction of its table's reload (FillSubjects, FillOutlines, FillPoints), so a failed reload
// leaves the old rows in place.
enum class Step {
  DeleteSubjects,
  DeleteOutlines,
  DeletePoints,
  FillSubjects,
  FillOutlines,
  FillPoints,
  // This step and the column and table steps below can meet a copy that already has their change,
  // because a withheld version makes the next start repeat the whole list. They have to cope with
  // that.
  PaperIsDelete,
  PaperName,
  UserStatus,
  UserTempid,
  MessageNoticeTable,
  MessageExpandInfo,
  MessageIsReply,
  Indexes,
  // Belongs after the steps that add columns, since it checks for those columns before it writes
  // the number.
  StoreVersion,
};

using Steps = std::vector<Step>;
using enum Step;

// The steps of each stored version, in order.
const std::map<int, Steps>& stepTable() {
  // The keys run from 3 to 14 without a gap, which the lookup in updateSQL relies on. Within a row
  // a delete must stand before the fill of its table, because it only raises a flag that the fill
  // picks up; a delete with no fill after it would remove nothing.
  static const std::map<int, Steps> table = {
      {3,
       {DeleteSubjects, DeleteOutlines, DeletePoints, FillSubjects, FillOutlines, FillPoints,
        MessageExpandInfo, MessageIsReply, PaperIsDelete, UserStatus, StoreVersion, MessageNoticeTable}},
      {4,
       {DeleteSubjects, DeleteOutlines, DeletePoints, FillSubjects, FillOutlines, FillPoints, PaperIsDelete,
        UserStatus, MessageNoticeTable, PaperName, UserTempid, MessageExpandInfo, MessageIsReply, Indexes,
        StoreVersion}},
      {5,
       {DeleteSubjects, DeleteOutlines, DeletePoints, FillSubjects, FillOutlines, FillPoints, PaperIsDelete,
        UserStatus, MessageNoticeTable, PaperName, UserTempid, MessageExpandInfo, MessageIsReply, Indexes,
        StoreVersion}},
      {6,
       {UserStatus, DeleteOutlines, DeletePoints, FillOutlines, FillPoints, MessageNoticeTable, PaperName,
        UserTempid, MessageExpandInfo, MessageIsReply, Indexes, StoreVersion}},
      {7,
       {DeleteOutlines, DeletePoints, FillOutlines, FillPoints, MessageNoticeTable, PaperName, UserTempid,
        MessageExpandInfo, MessageIsReply, Indexes, StoreVersion}},
      {8,
       {DeleteOutlines, DeletePoints, FillOutlines, FillPoints, MessageNoticeTable, PaperName, UserTempid,
        MessageExpandInfo, MessageIsReply, Indexes, StoreVersion}},
      {9,
       {DeleteOutlines, DeletePoints, FillOutlines, FillPoints, UserTempid, MessageExpandInfo, MessageIsReply,
        Indexes, StoreVersion}},
      {10,
       {DeleteOutlines, DeletePoints, FillOutlines, FillPoints, MessageExpandInfo, MessageIsReply, Indexes,
        StoreVersion}},
      {11, {DeleteOutlines, FillOutlines, MessageExpandInfo, MessageIsReply, Indexes, StoreVersion}},
      {12, {DeleteOutlines, FillOutlines, MessageExpandInfo, MessageIsReply, Indexes, StoreVersion}},
      {13, {MessageExpandInfo, MessageIsReply, Indexes, StoreVersion}},
      {14, {MessageIsReply, Indexes, StoreVersion}},
  };
  return table;
}

// Loads the stored version the first time and leaves the object in Single, so later calls get the
// same object and see values set earlier in the upgrade.
std::shared_ptr<SystemConfig> settings() {
  auto config = Single::sharedSingle().systemConfig();
  if (!config) {
    config = std::make_shared<SystemConfig>();
    config->getSQLVersions();
    Single::sharedSingle().setSystemConfig(config);
  }
  return config;
}

// Changes the shared object as well as the stored value, so the rest of this run sees the new
// version too.
void storeVersion15() {
  auto config = settings();
  config->setSqlVersions(DataBase::kSchemaVersion);
  config->saveSQLVersions(DataBase::kSchemaVersion);
}

void storeVoiceOrShake() {
  auto config = settings();
  config->setVoiceOrShake("3");
  config->saveVoiceOrShake();
}

// The settings wipe of stored versions 1, 2 and below 0.
void wipeSettingsAndWorkingCopy() {
  platform::UserDefaults::standard().removePersistentDomain();
  platform::UserDefaults::standard().synchronize();
  DataBase::replaceWorkingCopy();
}

// A statement that cannot be prepared is logged and the upgrade goes on.
void resetPaperVersions() {
  SqlStatement statement(DataBase::openDB(), "update Paper set version ='0'");
  if (!statement.ok()) {
    log::warn("Question count failed with result:{}", statement.prepareCode());
    return;
  }
  statement.step();
}

// Every column of the shipped copy's tables is in the working copy: the schema of the current
// version. A step whose change failed (a full disk) leaves a column out.
bool schemaIsCurrent() {
  sqlite3* db = DataBase::openDB();
  sqlite3* shipped = DataBase::openIPADB();
  // Without both connections nothing can be compared, and answering false keeps the old version
  // number.
  if (!db || !shipped) return false;
  // Gives one "table.column" entry for each column, such as "Paper.version", so a table that is
  // absent shows up as its columns being absent.
  auto columnsOf = [](sqlite3* connection) {
    std::vector<std::string> columns;
    SqlStatement statement(
        connection,
        "select m.name || '.' || p.name from sqlite_master m join pragma_table_info(m.name) p "
        "where m.type='table' and m.name not like 'sqlite_%'");
    while (statement.next()) columns.push_back(statement.text(0));
    return columns;
  };
  const auto present = columnsOf(db);
  // The comparison goes one way: columns that only the working copy has do not matter. The first
  // one missing is logged and settles the answer.
  for (const auto& column : columnsOf(shipped)) {
    if (std::find(present.begin(), present.end(), column) == present.end()) {
      log::error("数据库升级未完成: 缺少 {}，版本号不更新", column);
      return false;
    }
  }
  return true;
}

// Runs `steps` in order. The deletes wait for their table's reload; "删除原数据完成" is logged once the
// last waiting delete has run.
void runSteps(const Steps& steps, int version) {
  bool deleteSubjects = false, deleteOutlines = false, deletePoints = false;
  // Called after a fill has lowered its own flag. With version 3 three flags go up; after
  // FillSubjects two are still up and nothing is logged, and after FillPoints none is, so the
  // message appears then.
  auto deletesRan = [&] {
    if (!deleteSubjects && !deleteOutlines && !deletePoints) log::info("删除原数据完成");
  };
  for (Step step : steps) {
    switch (step) {
      case DeleteSubjects:
        if (version == 3 || version == 4) log::info("开始");
        deleteSubjects = true;
        break;
      case DeleteOutlines:
        deleteOutlines = true;
        break;
      case DeletePoints:
        deletePoints = true;
        break;
      case FillSubjects: {
        // Reads the flag and lowers it in one go, so the old rows are deleted only when a delete
        // step came earlier in this list, and a second fill would not delete again.
        const bool deleted = std::exchange(deleteSubjects, false);
        Subject::UpdatSubjectAtIpaToSQL(deleted);
        if (deleted) deletesRan();
        log::info("添加科目完成");
        break;
      }
      case FillOutlines: {
        const bool deleted = std::exchange(deleteOutlines, false);
        OutLineInfo::UpdateOutLineAtIpaToSQL(deleted);
        if (deleted) deletesRan();
        log::info("添加大纲完成");
        // The rows of 11 and 12 have no FillPoints, so the message about the points is logged here
        // for them.
        if (version == 11 || version == 12) log::info("添加知识点完成");
        break;
      }
      case FillPoints: {
        const bool deleted = std::exchange(deletePoints, false);
        PointModel::UpdatePointAtIpaToSQL(deleted);
        if (deleted) deletesRan();
        log::info("添加知识点完成");
        break;
      }
      case PaperIsDelete:
        Paper::AlterIsDeletePaper();
        break;
      case PaperName:
        Paper::AltePaperName();
        break;
      case UserStatus:
        User::AlterStatusUser();
        break;
      case UserTempid:
        User::AlterTempid();
        break;
      case MessageNoticeTable:
        MessageNotice::CreatMessageNoticeTableToSQL();
        break;
      case MessageExpandInfo:
        MsgModel::AlteExpandInfo();
        break;
      case MessageIsReply:
        MsgModel::AlteIsReply();
        break;
      case Indexes:
        // Also reached at every start of a current copy, so it has to accept indexes that already
        // exist.
        DataBase::createIndexes(DataBase::openDB());
        break;
      case StoreVersion:
        // The stored version says what the schema is: after a failed step it stays, and the next
        // start runs the steps again.
        if (schemaIsCurrent()) storeVersion15();
        break;
    }
  }
}

}  // namespace

// The order of the tests matters: 0 is dealt with before the test for less than 3, which would
// otherwise wipe its settings.
void DatabaseUpgrade::updateSQL() {
  const int version = platform::text::intValue(settings()->sqlVersions());
  if (version > 14) {
    // A current copy gets the indexes added to the shipped copy since it was made; nothing else.
    runSteps({Indexes}, version);
    return;
  }
  if (version == 0) {
    storeVoiceOrShake();
    storeVersion15();
    return;
  }
  if (version < 3) {
    // The wipe comes first, so that the two values stored next survive it.
    wipeSettingsAndWorkingCopy();
    storeVoiceOrShake();
    storeVersion15();
    return;
  }
  if (version == 3) {
    resetPaperVersions();
    if (fs::exists(DataBase::workingCopyPath())) runSteps(stepTable().at(3), version);
    // The row of version 3 lacks PaperName, UserTempid and Indexes. They follow here with a
    // StoreVersion of their own, so that the last check sees the added columns.
    runSteps({PaperName, UserTempid, Indexes, StoreVersion}, version);
    return;
  }
  if (version == 4 && !fs::exists(DataBase::workingCopyPath())) return;
  // Only 4 to 14 get here. A new schema version needs a row in the table and a higher limit in the
  // first test, as at() throws for a key that is not there.
  runSteps(stepTable().at(version), version);
}

}  // namespace zorbe
