#include "app/DataBase.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "accounts/User.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/OutLineInfo.h"
#include "content/Paper.h"
#include "content/PointModel.h"
#include "content/Subject.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/store/UserDefaults.h"
#include "platform/text/Text.h"
#include "social/MessageNotice.h"
#include "social/MsgModel.h"

namespace zorbe {

namespace fs = std::filesystem;
namespace log = platform::log;

namespace {

// The handles are read without the lock once open, so a thread that holds a connection's own lock
// (a transaction) never waits for this one; the lock guards opening and closing.
struct Connections {
  std::mutex mutex;
  std::atomic<sqlite3*> shared{nullptr};
  std::atomic<sqlite3*> shipped{nullptr};
  bool configured = false;
};

Connections& connections() {
  static Connections instance;
  return instance;
}

// The library is put into serialized mode once, before its first connection; each connection is
// also opened with its own mutex, so it is serialized whatever mode the library was started in.
void configureLibraryOnce(Connections& c) {
  if (c.configured) return;
  c.configured = true;
  const int code = sqlite3_config(SQLITE_CONFIG_SERIALIZED);
  if (code == SQLITE_OK) {
    log::info("Can now use sqlite on multiple threads, using the same connection");
  } else {
    log::warn("setting sqlite thread safe mode to serialized failed!!! return code: {}", code);
  }
}

sqlite3* openConnection(const fs::path& path, int mode) {
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &db, mode | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (code != SQLITE_OK) {
    log::error("datebase open error: {}", code);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

void copyShippedCopy() {
  std::error_code error;
  fs::create_directories(DataBase::workingCopyPath().parent_path(), error);
  fs::copy_file(DataBase::shippedCopyPath(), DataBase::workingCopyPath(), fs::copy_options::skip_existing,
                error);
  if (error) log::warn("copying the shipped database failed: {}", error.message());
}

void closeConnection(std::atomic<sqlite3*>& handle) {
  sqlite3* db = nullptr;
  {
    std::lock_guard lock(connections().mutex);
    db = handle.exchange(nullptr);
  }
  // Closed outside the lock: closing waits for the connection's own lock.
  if (db != nullptr) sqlite3_close_v2(db);
}

std::shared_ptr<SystemConfig> settings() {
  auto config = Single::sharedSingle().systemConfig();
  if (!config) {
    config = std::make_shared<SystemConfig>();
    config->getSQLVersions();
    Single::sharedSingle().setSystemConfig(config);
  }
  return config;
}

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
  DataBase::closeDB();
  std::error_code error;
  fs::remove(DataBase::workingCopyPath(), error);
  copyShippedCopy();
}

void resetPaperVersions() {
  SqlStatement statement(DataBase::openDB(), "update Paper set version ='0'");
  if (!statement.ok()) {
    log::warn("Question count failed with result:{}", statement.prepareCode());
    return;
  }
  statement.step();
}

// The upgrade steps of each stored version, in order. A delete (DS, DO, DP) runs inside the
// transaction of its table's reload (FS, FO, FP), so a failed reload leaves the old rows in place.
const std::map<int, std::string>& stepTable() {
  static const std::map<int, std::string> table = {
      {3, "DS DO DP FS FO FP ME MR PD US V MN"},
      {4, "DS DO DP FS FO FP PD US MN PN UT ME MR IX V"},
      {5, "DS DO DP FS FO FP PD US MN PN UT ME MR IX V"},
      {6, "US DO DP FO FP MN PN UT ME MR IX V"},
      {7, "DO DP FO FP MN PN UT ME MR IX V"},
      {8, "DO DP FO FP MN PN UT ME MR IX V"},
      {9, "DO DP FO FP UT ME MR IX V"},
      {10, "DO DP FO FP ME MR IX V"},
      {11, "DO FO ME MR IX V"},
      {12, "DO FO ME MR IX V"},
      {13, "ME MR IX V"},
      {14, "MR IX V"},
  };
  return table;
}

void runSteps(const std::string& steps, int version) {
  std::istringstream words(steps);
  bool deleteSubjects = false, deleteOutlines = false, deletePoints = false, inDeletes = false;
  for (std::string step; words >> step;) {
    const bool isDelete = step == "DS" || step == "DO" || step == "DP";
    if (isDelete && step == "DS" && (version == 3 || version == 4)) log::info("开始");
    if (!isDelete && inDeletes) log::info("删除原数据完成");
    inDeletes = isDelete;
    if (step == "DS") deleteSubjects = true;
    if (step == "DO") deleteOutlines = true;
    if (step == "DP") deletePoints = true;
    if (step == "FS") {
      Subject::UpdatSubjectAtIpaToSQL(deleteSubjects);
      log::info("添加科目完成");
    }
    if (step == "FO") {
      OutLineInfo::UpdateOutLineAtIpaToSQL(deleteOutlines);
      log::info("添加大纲完成");
      if (version == 11 || version == 12) log::info("添加知识点完成");
    }
    if (step == "FP") {
      PointModel::UpdatePointAtIpaToSQL(deletePoints);
      log::info("添加知识点完成");
    }
    if (step == "PD") Paper::AlterIsDeletePaper();
    if (step == "PN") Paper::AltePaperName();
    if (step == "US") User::AlterStatusUser();
    if (step == "UT") User::AlterTempid();
    if (step == "MN") MessageNotice::CreatMessageNoticeTableToSQL();
    if (step == "ME") MsgModel::AlteExpandInfo();
    if (step == "MR") MsgModel::AlteIsReply();
    if (step == "IX") DataBase::createIndexes(DataBase::openDB());
    if (step == "V") storeVersion15();
  }
}

}  // namespace

fs::path DataBase::workingCopyPath() { return platform::Sandbox::documents() / kFileName; }

fs::path DataBase::shippedCopyPath() { return platform::Sandbox::pathForResource("qoz_zorbe", "sqlite"); }

sqlite3* DataBase::openDB() {
  auto& c = connections();
  if (sqlite3* db = c.shared.load()) return db;
  std::lock_guard lock(c.mutex);
  if (sqlite3* db = c.shared.load()) return db;
  if (!fs::exists(workingCopyPath())) copyShippedCopy();
  configureLibraryOnce(c);
  // No empty database is created in place of a copy that failed: the next call tries the copy again.
  c.shared.store(openConnection(workingCopyPath(), SQLITE_OPEN_READWRITE));
  return c.shared.load();
}

sqlite3* DataBase::openIPADB() {
  auto& c = connections();
  if (sqlite3* db = c.shipped.load()) return db;
  std::lock_guard lock(c.mutex);
  if (sqlite3* db = c.shipped.load()) return db;
  configureLibraryOnce(c);
  const fs::path path = shippedCopyPath();
  if (path.empty()) {
    log::error("datebase open error: {}", SQLITE_CANTOPEN);
    return nullptr;
  }
  c.shipped.store(openConnection(path, SQLITE_OPEN_READONLY));
  return c.shipped.load();
}

void DataBase::closeDB() { closeConnection(connections().shared); }

void DataBase::resetForTesting() {
  closeConnection(connections().shared);
  closeConnection(connections().shipped);
}

void DataBase::updateSQL() {
  const int version = platform::text::intValue(settings()->sqlVersions());
  if (version > 14) return;
  if (version == 0) {
    storeVoiceOrShake();
    storeVersion15();
    return;
  }
  if (version < 3) {
    wipeSettingsAndWorkingCopy();
    storeVoiceOrShake();
    storeVersion15();
    return;
  }
  if (version == 3) {
    resetPaperVersions();
    if (fs::exists(workingCopyPath())) runSteps(stepTable().at(3), version);
    runSteps("PN UT IX V", version);
    return;
  }
  if (version == 4 && !fs::exists(workingCopyPath())) return;
  runSteps(stepTable().at(version), version);
}

bool DataBase::reloadFromShipped(const std::string& table, const std::vector<std::string>& columns,
                                 const std::vector<int>& positions, bool deleteFirst) {
  std::vector<std::vector<std::string>> rows;
  {
    SqlStatement read(openIPADB(), "select * from " + table);
    if (!read.ok()) {
      log::warn("获取大纲数组失败:{}", read.prepareCode());
      return false;
    }
    while (read.next()) {
      auto& row = rows.emplace_back();
      for (int position : positions) row.push_back(read.text(position));
    }
  }

  sqlite3* db = openDB();
  Transaction transaction(db);
  if (!transaction.began()) return false;
  log::info("启动事务成功");
  if (deleteFirst && !executeSql(db, "delete from " + table)) return false;

  std::string names, marks;
  for (const auto& column : columns) {
    names += (names.empty() ? "" : ",") + column;
    marks += marks.empty() ? "?" : ",?";
  }
  const std::string insert = "insert into " + table + "(" + names + ")values(" + marks + ")";
  std::size_t written = 0;
  for (const auto& row : rows) {
    SqlStatement statement(db, insert);
    if (statement.bindAll(row).run()) ++written;
  }
  if (deleteFirst && written == 0 && !rows.empty()) return false;
  if (!transaction.commit()) return false;
  log::info("提交事务成功");
  return true;
}

void DataBase::createIndexes(sqlite3* db) {
  std::vector<std::string> definitions;
  {
    SqlStatement read(openIPADB(), "select sql from sqlite_master where type='index' and sql is not null");
    while (read.next()) definitions.push_back(read.text(0));
  }
  // "CREATE [UNIQUE] INDEX name ON table(columns)" as the shipped copy holds it.
  const std::string plain = "CREATE INDEX ", unique = "CREATE UNIQUE INDEX ";
  for (const auto& definition : definitions) {
    const bool isUnique = definition.rfind(unique, 0) == 0;
    if (!isUnique && definition.rfind(plain, 0) != 0) continue;
    const std::string rest = definition.substr(isUnique ? unique.size() : plain.size());
    if (isUnique && executeSql(db, unique + "IF NOT EXISTS " + rest)) continue;
    executeSql(db, plain + "IF NOT EXISTS " + rest);
  }
}

DataBase::Transaction::Transaction(sqlite3* db) : db_(db), mutex_(db ? sqlite3_db_mutex(db) : nullptr) {
  if (db_ == nullptr) return;
  if (mutex_) sqlite3_mutex_enter(mutex_);
  began_ = executeSql(db_, "BEGIN");
  if (!began_) finished_ = true;
}

DataBase::Transaction::~Transaction() {
  if (db_ == nullptr) return;
  if (!finished_) executeSql(db_, "ROLLBACK");
  if (mutex_) sqlite3_mutex_leave(mutex_);
}

bool DataBase::Transaction::commit() {
  if (!began_ || finished_) return false;
  finished_ = executeSql(db_, "COMMIT");
  return finished_;
}

}  // namespace zorbe
