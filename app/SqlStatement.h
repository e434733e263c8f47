#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorbe {

class StatementCache;

// One statement on a connection, the one way every table is read and written. It holds the
// connection's lock from construction to destruction, so its steps, its changes count and the
// statements the same thread runs meanwhile are one span for every other thread (the lock is
// recursive: a statement may run inside another's span or a transaction's). On a connection with a
// statement cache (DataBase's connections) the prepared statement comes from the cache and goes back
// to it reset; elsewhere it is prepared and finalised here. Values are bound as parameters (1-based,
// as SQLite counts them); columns are read as text, a NULL column as the empty text.
class SqlStatement {
 public:
  SqlStatement(sqlite3* db, std::string_view sql);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  // Whether the statement prepared; prepareCode() is SQLite's result code of the prepare.
  bool ok() const { return statement_ != nullptr; }
  int prepareCode() const { return prepareCode_; }

  SqlStatement& bind(int index, std::string_view text);
  // Binds NULL for the empty text (a field that was never given a value).
  SqlStatement& bindTextOrNull(int index, std::string_view text);
  SqlStatement& bindInteger(int index, long long value);
  SqlStatement& bindNull(int index);
  // Binds `texts` to the parameters first, first + 1, ...
  SqlStatement& bindAll(const std::vector<std::string>& texts, int first = 1);

  // One step: SQLITE_ROW, SQLITE_DONE or an error code (SQLITE_MISUSE when not prepared).
  int step();
  // Steps once and tells whether a row came.
  bool next() { return step() == SQLITE_ROW; }
  // Steps to the end; true when the statement completed.
  bool run();
  // Makes the statement ready to step again from its start; the bound values stay.
  void reset();
  // Rows written by the last completed write on the connection (this statement's, under the lock).
  int changes() const;
  // The result code of the last failing step (SQLITE_OK when none).
  int lastCode() const { return lastCode_; }

  int columnCount() const;
  std::string text(int column) const;
  // The column's text, nullopt for NULL.
  std::optional<std::string> optionalText(int column) const;
  long long integer(int column) const;
  bool isNull(int column) const;

  sqlite3* connection() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_mutex* mutex_ = nullptr;
  std::shared_ptr<StatementCache> cache_;
  std::string sql_;  // the cache's key
  sqlite3_stmt* statement_ = nullptr;
  int prepareCode_ = SQLITE_OK;
  int lastCode_ = SQLITE_OK;
};

// Runs one statement without parameters; true when it completed.
bool executeSql(sqlite3* db, std::string_view sql);

// The transactions this thread holds open (DataBase::Transaction). SQLite ends a transaction on its
// own after some errors (a full disk, an I/O error); a statement stepped after that would be
// committed alone, so inside a transaction SQLite has ended every statement fails with SQLITE_ABORT
// until the transaction object goes.
void enterTransactionScope(sqlite3* db);
void leaveTransactionScope(sqlite3* db);
bool transactionEndedUnderneath(sqlite3* db);

// "?,?,?" for `count` parameters.
std::string sqlPlaceholders(std::size_t count);

}  // namespace zorbe
