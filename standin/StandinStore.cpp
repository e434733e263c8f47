#include "standin/StandinStore.h"

#include <sqlite3.h>

#include "platform/log/Log.h"

namespace zorbe::standin {

StandinStore::StandinStore(const std::filesystem::path& folder) {
  std::string file = ":memory:";
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    file = (folder / "standin.sqlite").string();
  }
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    platform::log::error("stand-in store: cannot open {}: {}", file, db_ ? sqlite3_errmsg(db_) : "no memory");
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

StandinStore::~StandinStore() { sqlite3_close(db_); }

std::vector<StandinStore::Row> StandinStore::run(const std::string& sql, const std::vector<Value>& values,
                                                 bool& ok, int* changes) {
  std::vector<Row> rows;
  ok = false;
  std::lock_guard lock(mutex_);
  if (!db_) return rows;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    platform::log::error("stand-in store: {}: {}", sqlite3_errmsg(db_), sql);
    return rows;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (values[i]) {
      sqlite3_bind_text(statement, index, values[i]->data(), static_cast<int>(values[i]->size()),
                        SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(statement, index);
    }
  }
  int step;
  while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
    Row row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      row[sqlite3_column_name(statement, column)] =
          text ? Value(std::string(text, sqlite3_column_bytes(statement, column))) : std::nullopt;
    }
    rows.push_back(std::move(row));
  }
  ok = step == SQLITE_DONE;
  if (changes) *changes = sqlite3_changes(db_);
  if (!ok) platform::log::error("stand-in store: {}: {}", sqlite3_errmsg(db_), sql);
  sqlite3_finalize(statement);
  return rows;
}

bool StandinStore::execute(const std::string& sql, const std::vector<Value>& values) {
  bool ok = false;
  run(sql, values, ok);
  return ok;
}

std::vector<StandinStore::Row> StandinStore::query(const std::string& sql, const std::vector<Value>& values) {
  bool ok = false;
  return run(sql, values, ok);
}

bool StandinStore::executeScript(const std::string& sql) {
  std::lock_guard lock(mutex_);
  if (!db_) return false;
  char* message = nullptr;
  bool ok = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
  if (!ok) platform::log::error("stand-in store: {}", message ? message : "failed");
  sqlite3_free(message);
  return ok;
}

std::optional<int> StandinStore::update(const std::string& sql, const std::vector<Value>& values) {
  bool ok = false;
  int changes = 0;
  run(sql, values, ok, &changes);
  return ok ? std::optional<int>(changes) : std::nullopt;
}

}  // namespace zorbe::standin
