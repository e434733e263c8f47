#include "content/SqlRows.h"

#include <sqlite3.h>

#include "app/DataBase.h"
#include "app/SqlStatement.h"

namespace zorbe::sql {

namespace {

// Holds the connection's own (recursive) mutex for a span of statements.
class ConnectionLock {
 public:
  explicit ConnectionLock(sqlite3* db) : mutex_(db ? sqlite3_db_mutex(db) : nullptr) {
    if (mutex_) sqlite3_mutex_enter(mutex_);
  }
  ~ConnectionLock() {
    if (mutex_) sqlite3_mutex_leave(mutex_);
  }
  ConnectionLock(const ConnectionLock&) = delete;
  ConnectionLock& operator=(const ConnectionLock&) = delete;

 private:
  sqlite3_mutex* mutex_;
};

// The connection a thread holds inside locked(): its statements use it without asking
// DataBase::openDB again, whose own lock must never be taken while the connection's is held.
thread_local sqlite3* heldConnection = nullptr;

sqlite3* connection() { return heldConnection ? heldConnection : DataBase::openDB(); }

}  // namespace

Result run(std::string_view text, const std::vector<Value>& values) {
  Result result;
  sqlite3* db = connection();
  if (!db) {
    result.code = SQLITE_CANTOPEN;
    return result;
  }
  // The lock makes "changes" belong to this statement even when other threads use the connection.
  ConnectionLock lock(db);
  SqlStatement statement(db, text);
  if (!statement.ok()) {
    result.code = statement.prepareCode();
    return result;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (values[i]) {
      statement.bind(index, *values[i]);
    } else {
      statement.bindNull(index);
    }
  }
  const int columns = statement.columnCount();
  int code;
  while ((code = statement.step()) == SQLITE_ROW) {
    Row row;
    row.columns.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      if (statement.isNull(c)) {
        row.columns.emplace_back(std::nullopt);
      } else {
        row.columns.emplace_back(statement.text(c));
      }
    }
    result.rows.push_back(std::move(row));
  }
  if (code != SQLITE_DONE) {
    result.code = code;
    return result;
  }
  result.ok = true;
  result.changes = sqlite3_changes(db);
  return result;
}

bool exists(std::string_view statement, const std::vector<Value>& values) {
  auto result = run(statement, values);
  return result.ok && !result.rows.empty();
}

void locked(const std::function<void()>& work) {
  sqlite3* db = connection();
  ConnectionLock lock(db);
  sqlite3* outer = heldConnection;
  heldConnection = db;
  work();
  heldConnection = outer;
}

std::string placeholders(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i ? ",?" : "?";
  return text;
}

void append(std::vector<Value>& values, const std::vector<std::string>& texts) {
  for (const auto& text : texts) values.emplace_back(text);
}

}  // namespace zorbe::sql
