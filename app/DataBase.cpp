#include "app/DataBase.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "app/SqlStatement.h"
#include "app/StatementCache.h"
#include "app/WorkingCopy.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"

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
  // Whether this run has checked the working copy, and found it damaged with user data in it.
  bool prepared = false;
  bool damaged = false;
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
  StatementCache::attach(db);
  return db;
}

void closeConnection(std::atomic<sqlite3*>& handle) {
  sqlite3* db = nullptr;
  {
    std::lock_guard lock(connections().mutex);
    db = handle.exchange(nullptr);
  }
  // Closed outside the lock: closing waits for the connection's own lock. Statements still in use
  // keep the connection until they end.
  if (db == nullptr) return;
  StatementCache::forget(db);
  sqlite3_close_v2(db);
}

}  // namespace

fs::path DataBase::workingCopyPath() { return platform::Sandbox::documents() / kFileName; }

fs::path DataBase::shippedCopyPath() { return platform::Sandbox::pathForResource("qoz_zorbe", "sqlite"); }

sqlite3* DataBase::openDB() {
  auto& c = connections();
  if (sqlite3* db = c.shared.load()) return db;
  std::lock_guard lock(c.mutex);
  if (sqlite3* db = c.shared.load()) return db;
  if (!c.prepared) {
    const auto state = WorkingCopy::prepare(shippedCopyPath(), workingCopyPath());
    // Missing, or damaged without user data, and no copy could be made: tried again next call.
    if (state == WorkingCopy::State::NotInstalled) return nullptr;
    c.prepared = true;
    c.damaged = state == WorkingCopy::State::Damaged;
  }
  // A damaged copy with user data is never opened: stores fail instead of writing into it.
  if (c.damaged) return nullptr;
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

bool DataBase::workingCopyDamaged() {
  auto& c = connections();
  std::lock_guard lock(c.mutex);
  return c.damaged;
}

void DataBase::resetForTesting() {
  closeConnection(connections().shared);
  closeConnection(connections().shipped);
  std::lock_guard lock(connections().mutex);
  connections().prepared = connections().damaged = false;
}

void DataBase::replaceWorkingCopy() {
  closeDB();
  auto& c = connections();
  std::lock_guard lock(c.mutex);
  const bool installed = WorkingCopy::install(shippedCopyPath(), workingCopyPath());
  c.prepared = installed;
  c.damaged = c.damaged && !installed;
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
  SqlStatement statement(db, insert);
  for (const auto& row : rows) {
    if (statement.bindAll(row).run()) ++written;
    statement.reset();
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
  // Inside a transaction this thread holds already, this one joins it.
  if (!sqlite3_get_autocommit(db_)) {
    began_ = true;
    joined_ = true;
    finished_ = true;
    return;
  }
  began_ = executeSql(db_, "BEGIN");
  if (!began_) {
    finished_ = true;
    return;
  }
  enterTransactionScope(db_);
}

DataBase::Transaction::~Transaction() {
  if (db_ == nullptr) return;
  if (began_ && !joined_) leaveTransactionScope(db_);
  if (!finished_ && !sqlite3_get_autocommit(db_)) executeSql(db_, "ROLLBACK");
  if (mutex_) sqlite3_mutex_leave(mutex_);
}

bool DataBase::Transaction::commit() {
  if (joined_) return !sqlite3_get_autocommit(db_);
  if (!began_ || finished_) return false;
  leaveTransactionScope(db_);
  if (sqlite3_get_autocommit(db_)) {
    // SQLite rolled it back after a failed statement: nothing of it is stored.
    finished_ = true;
    return false;
  }
  finished_ = executeSql(db_, "COMMIT");
  if (!finished_) enterTransactionScope(db_);  // still open: the destructor rolls it back
  return finished_;
}

}  // namespace zorbe
