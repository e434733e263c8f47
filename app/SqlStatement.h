#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace zorbe {

// One prepared statement, finalised when the object goes. Values are bound as parameters (1-based,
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

  int columnCount() const;
  std::string text(int column) const;
  long long integer(int column) const;
  bool isNull(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  int prepareCode_ = SQLITE_OK;
};

// Runs one statement without parameters; true when it completed.
bool executeSql(sqlite3* db, std::string_view sql);

}  // namespace zorbe
