/*
 * Runs a single SQL statement through bind, step and column reads, taking the connection's lock
 * first and releasing it last. The prepared statement is borrowed from the connection's cache when
 * there is one, else prepared and finalised here. A failed prepare leaves a null statement, which
 * the other methods test, so binds do nothing and reads give empty values. A per-thread list of
 * open transactions lets step refuse work once SQLite has ended one by itself.
 */
#include "app/SqlStatement.h"

#include <algorithm>

#include "app/StatementCache.h"

namespace zorbe {

namespace {
// Thread-local, so it needs no lock; a connection appears once for each scope entered on it.
thread_local std::vector<sqlite3*> openTransactions;
}  // namespace

void enterTransactionScope(sqlite3* db) { openTransactions.push_back(db); }

void leaveTransactionScope(sqlite3* db) {
  // Searching from the back removes the innermost entry: leaving A in [A, B, A] leaves [A, B]. The
  // base() of a reverse iterator points one past its element, hence the std::next.
  auto found = std::find(openTransactions.rbegin(), openTransactions.rend(), db);
  if (found != openTransactions.rend()) openTransactions.erase(std::next(found).base());
}

// Autocommit is off while a transaction is open, so a listed connection with autocommit on has
// lost its transaction.
bool transactionEndedUnderneath(sqlite3* db) {
  return !openTransactions.empty() &&
         std::find(openTransactions.begin(), openTransactions.end(), db) != openTransactions.end() &&
         sqlite3_get_autocommit(db) != 0;
}

SqlStatement::SqlStatement(sqlite3* db, std::string_view sql) : db_(db) {
  if (db == nullptr) {
    prepareCode_ = SQLITE_MISUSE;
    return;
  }
  // SQLite returns no mutex when the connection is not in serialized mode.
  mutex_ = sqlite3_db_mutex(db);
  if (mutex_) sqlite3_mutex_enter(mutex_);
  cache_ = StatementCache::of(db);
  if (cache_) {
    statement_ = cache_->take(sql, prepareCode_);
    if (statement_) sql_ = sql;
    return;
  }
  prepareCode_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (prepareCode_ != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SqlStatement::~SqlStatement() {
  if (cache_) {
    cache_->giveBack(std::move(sql_), statement_);
  } else {
    sqlite3_finalize(statement_);
  }
  // Left last, because resetting or finalising the statement still uses the connection.
  if (mutex_) sqlite3_mutex_leave(mutex_);
}

SqlStatement& SqlStatement::bind(int index, std::string_view text) {
  if (statement_) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go before the step.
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

int SqlStatement::step() {
  if (!statement_) return SQLITE_MISUSE;
  if (transactionEndedUnderneath(db_)) {
    lastCode_ = SQLITE_ABORT;
    return SQLITE_ABORT;
  }
  const int code = sqlite3_step(statement_);
  // A later good step does not clear an earlier failure.
  if (code != SQLITE_ROW && code != SQLITE_DONE) lastCode_ = code;
  return code;
}

bool SqlStatement::run() {
  int code = step();
  while (code == SQLITE_ROW) code = step();
  return code == SQLITE_DONE;
}

void SqlStatement::reset() {
  if (statement_) sqlite3_reset(statement_);
}

int SqlStatement::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

int SqlStatement::columnCount() const { return statement_ ? sqlite3_column_count(statement_) : 0; }

std::string SqlStatement::text(int column) const {
  if (!statement_) return {};
  // The text is fetched before its size, since fetching may convert the value and change its
  // length.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (bytes == nullptr) return {};
  return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::string> SqlStatement::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

long long SqlStatement::integer(int column) const {
  return statement_ ? sqlite3_column_int64(statement_, column) : 0;
}

bool SqlStatement::isNull(int column) const {
  return !statement_ || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

bool executeSql(sqlite3* db, std::string_view sql) { return SqlStatement(db, sql).run(); }

std::string sqlPlaceholders(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += i ? ",?" : "?";
  return text;
}

}  // namespace zorbe
