#include "standin/StandinStore.h"

#include <sqlite3.h>

#include "platform/log/Log.h"

namespace zorbe::standin {

namespace {

// Milliseconds a connection keeps retrying when another one holds the database lock, before it
// reports SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// SQLite usually supplies a handle even when opening fails; it carries the error text and still
// has to be closed. It is null only when memory ran out, and closing null does nothing.
sqlite3* open(const std::string& file, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    platform::log::error("stand-in store: cannot open {}: {}", file, db ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return db;
}

bool exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK;
  if (!ok) platform::log::error("stand-in store: {}: {}", message ? message : "failed", sql);
  // SQLite allocates the message, so it is freed here; null after a success is accepted.
  sqlite3_free(message);
  return ok;
}

}  // namespace

// sqlite3_close refuses while statements are still open, so they have to be finalized before their
// connection.
void StandinStore::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

void StandinStore::Closer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

StandinStore::StandinStore(const std::filesystem::path& folder) {
  std::string file = ":memory:";
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    file = (folder / "standin.sqlite").string();
  }
  // Each connection is used by one thread at a time (the write one under writeMutex_).
  writer_.reset(open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX));
  if (!writer_ || folder.empty()) return;
  if (exec(writer_.get(), "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;")) file_ = file;
}

StandinStore::~StandinStore() = default;

// The pool grows to the largest number of simultaneous reads. The lock is released before a new
// connection is opened, so a slow open does not block others.
StandinStore::Connection StandinStore::takeReader() {
  {
    std::lock_guard lock(readersMutex_);
    if (!idleReaders_.empty()) {
      Connection reader = std::move(idleReaders_.back());
      idleReaders_.pop_back();
      return reader;
    }
  }
  Connection reader(open(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX));
  // The connection is opened for reading and writing; query_only is what makes it refuse changes.
  if (reader && !exec(reader.get(), "PRAGMA query_only = ON;")) reader.reset();
  return reader;
}

void StandinStore::giveBack(Connection reader) {
  std::lock_guard lock(readersMutex_);
  idleReaders_.push_back(std::move(reader));
}

// Compiles only the first statement of the text; several at once need executeScript().
StandinStore::Statement StandinStore::prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    platform::log::error("stand-in store: {}: {}", sqlite3_errmsg(db), sql);
    sqlite3_finalize(statement);
    return nullptr;
  }
  return Statement(statement);
}

std::vector<StandinStore::Row> StandinStore::run(sqlite3* db, const std::string& sql,
                                                 const std::vector<Value>& values, bool& ok, int* changes) {
  Statement statement = prepare(db, sql);
  if (!statement) {
    ok = false;
    return {};
  }
  return run(statement.get(), values, ok, changes);
}

std::vector<StandinStore::Row> StandinStore::run(sqlite3_stmt* statement, const std::vector<Value>& values,
                                                 bool& ok, int* changes) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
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
      // The text is fetched before its length, because this call may convert the value and
      // sqlite3_column_bytes then counts the converted bytes. SQL NULL becomes nullopt, while
      // empty text stays an empty string.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      row[sqlite3_column_name(statement, column)] =
          text ? Value(std::string(text, sqlite3_column_bytes(statement, column))) : std::nullopt;
    }
    rows.push_back(std::move(row));
  }
  // Rows read before an error are still returned, with ok false.
  ok = step == SQLITE_DONE;
  sqlite3* db = sqlite3_db_handle(statement);
  // The count belongs to the connection, so it is read while write() still holds the mutex.
  if (changes) *changes = sqlite3_changes(db);
  if (!ok) platform::log::error("stand-in store: {}: {}", sqlite3_errmsg(db), sqlite3_sql(statement));
  return rows;
}

std::vector<StandinStore::Row> StandinStore::write(const std::string& sql, const std::vector<Value>& values,
                                                   bool& ok, int* changes) {
  std::lock_guard lock(writeMutex_);
  if (!writer_) {
    ok = false;
    return {};
  }
  return run(writer_.get(), sql, values, ok, changes);
}

bool StandinStore::execute(const std::string& sql, const std::vector<Value>& values) {
  bool ok = false;
  write(sql, values, ok);
  return ok;
}

// Failures are only logged; the caller sees no rows, or those read before the error.
std::vector<StandinStore::Row> StandinStore::query(const std::string& sql, const std::vector<Value>& values) {
  bool ok = false;
  if (file_.empty() || inTransaction()) return write(sql, values, ok);
  Connection reader = takeReader();
  if (!reader) return write(sql, values, ok);
  // A statement that writes (INSERT ... RETURNING) belongs on the write connection.
  Statement statement = prepare(reader.get(), sql);
  std::vector<Row> rows;
  if (statement && sqlite3_stmt_readonly(statement.get())) {
    rows = run(statement.get(), values, ok, nullptr);
  } else if (statement) {
    rows = write(sql, values, ok);
  }
  statement.reset();  // before the connection goes back to the pool
  giveBack(std::move(reader));
  return rows;
}

bool StandinStore::executeScript(const std::string& sql) {
  std::lock_guard lock(writeMutex_);
  return writer_ && exec(writer_.get(), sql.c_str());
}

// Zero means that no row matched, nullopt that the statement failed.
std::optional<int> StandinStore::update(const std::string& sql, const std::vector<Value>& values) {
  bool ok = false;
  int changes = 0;
  write(sql, values, ok, &changes);
  return ok ? std::optional<int>(changes) : std::nullopt;
}

bool StandinStore::transaction(const std::function<bool()>& body) {
  std::lock_guard lock(writeMutex_);
  if (!writer_) return false;
  // A nested call joins the outer transaction: its false result undoes nothing by itself, and the
  // outer body decides.
  if (inTransaction()) return body();
  // IMMEDIATE takes the write lock at the start, not at the body's first write.
  if (!exec(writer_.get(), "BEGIN IMMEDIATE")) return false;
  // Rolled back on every path that does not reach the commit (a body that throws among them).
  struct Open {
    StandinStore& store;
    bool ended = false;
    ~Open() {
      store.transactionThread_.store(std::thread::id());
      if (!ended) exec(store.writer_.get(), "ROLLBACK");
    }
  } guard{*this};
  // From here the body's queries use the write connection and see its uncommitted rows, which a
  // pooled reader would not.
  transactionThread_.store(std::this_thread::get_id());
  const bool commit = body();
  transactionThread_.store(std::thread::id());
  // The guard now stands down, as the lines below commit or roll back themselves; a failed COMMIT
  // can leave the transaction open.
  guard.ended = true;
  if (commit && exec(writer_.get(), "COMMIT")) return true;
  exec(writer_.get(), "ROLLBACK");
  return false;
}

}  // namespace zorbe::standin
