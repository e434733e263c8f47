#include "app/SqlStatement.h"

namespace zorbe {

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql) {
  if (db == nullptr) {
    prepareCode_ = SQLITE_MISUSE;
    return;
  }
  prepareCode_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (prepareCode_ != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(statement_); }

SqlStatement& SqlStatement::bind(int index, std::string_view text) {
  if (statement_) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  return *this;
}

SqlStatement& SqlStatement::bindTextOrNull(int index, std::string_view text) {
  return text.empty() ? bindNull(index) : bind(index, text);
}

SqlStatement& SqlStatement::bindInteger(int index, long long value) {
  if (statement_) sqlite3_bind_int64(statement_, index, value);
  return *this;
}

SqlStatement& SqlStatement::bindNull(int index) {
  if (statement_) sqlite3_bind_null(statement_, index);
  return *this;
}

SqlStatement& SqlStatement::bindAll(const std::vector<std::string>& texts, int first) {
  for (std::size_t i = 0; i < texts.size(); ++i) bind(first + static_cast<int>(i), texts[i]);
  return *this;
}

int SqlStatement::step() { return statement_ ? sqlite3_step(statement_) : SQLITE_MISUSE; }

bool SqlStatement::run() {
  int code = step();
  while (code == SQLITE_ROW) code = step();
  return code == SQLITE_DONE;
}

void SqlStatement::reset() {
  if (statement_) sqlite3_reset(statement_);
}

int SqlStatement::columnCount() const { return statement_ ? sqlite3_column_count(statement_) : 0; }

std::string SqlStatement::text(int column) const {
  if (!statement_) return {};
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (bytes == nullptr) return {};
  return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

long long SqlStatement::integer(int column) const {
  return statement_ ? sqlite3_column_int64(statement_, column) : 0;
}

bool SqlStatement::isNull(int column) const {
  return !statement_ || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

bool executeSql(sqlite3* db, std::string_view sql) { return SqlStatement(db, sql).run(); }

}  // namespace zorbe
