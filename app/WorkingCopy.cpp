#include "app/WorkingCopy.h"

#include <sqlite3.h>

#include <memory>
#include <optional>

#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"

namespace zorbe {

namespace fs = std::filesystem;
namespace log = platform::log;

namespace {

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// What a read of a table found.
enum class Read { Rows, Empty, NoTable, NotADatabase, Unreadable };

Read readFirstRow(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
  Statement statement(raw);
  if (prepared == SQLITE_NOTADB) return Read::NotADatabase;
  if (prepared != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(db);
    return message.rfind("no such table", 0) == 0 ? Read::NoTable : Read::Unreadable;
  }
  const int stepped = sqlite3_step(statement.get());
  if (stepped == SQLITE_ROW) return Read::Rows;
  if (stepped == SQLITE_DONE) return Read::Empty;
  return stepped == SQLITE_NOTADB ? Read::NotADatabase : Read::Unreadable;
}

// "ok" from the quick check, and every user table present.
bool isSound(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr) != SQLITE_OK) return false;
  Statement check(raw);
  if (sqlite3_step(check.get()) != SQLITE_ROW) return false;
  const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (first == nullptr || std::string(first) != "ok" || sqlite3_step(check.get()) != SQLITE_DONE)
    return false;
  for (const auto& table : WorkingCopy::userTables()) {
    if (readFirstRow(db, "select 1 from \"" + table + "\" limit 1") == Read::NoTable) return false;
  }
  return true;
}

// Whether the damaged copy at `target` holds, or may hold, rows of the pupil.
bool holdsUserData(sqlite3* db) {
  for (const auto& table : WorkingCopy::userTables()) {
    switch (readFirstRow(db, "select 1 from \"" + table + "\" limit 1")) {
      case Read::Empty:
      case Read::NoTable:
        continue;
      case Read::NotADatabase:
        return false;  // nothing in the file can be read as a table
      case Read::Rows:
      case Read::Unreadable:
        return true;
    }
  }
  return false;
}

// The first bytes of the shipped copy (a copy that was cut short), the empty file included.
bool isCutOfShipped(const fs::path& shipped, const fs::path& target) {
  std::error_code error;
  const auto size = fs::file_size(target, error);
  if (error || size >= fs::file_size(shipped, error) || error) return false;
  const auto mine = platform::readFile(target), original = platform::readFile(shipped);
  return mine && original && original->compare(0, mine->size(), *mine) == 0;
}

std::optional<bool> damagedCopyHoldsUserData(const fs::path& shipped, const fs::path& target) {
  if (isCutOfShipped(shipped, target)) return false;
  sqlite3* raw = nullptr;
  // Read-write, so that the journal of a transaction cut short (a killed run, a full disk) is rolled
  // back before the check: a read-only connection cannot, and takes the copy for damaged.
  const int opened = sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Connection db(raw);
  if (opened != SQLITE_OK) return true;
  if (isSound(db.get())) return std::nullopt;
  return holdsUserData(db.get());
}

}  // namespace

const std::vector<std::string>& WorkingCopy::userTables() {
  static const std::vector<std::string> tables = {
      "UserInfo", "Paper", "QuestionUserAttributes", "t_question_expand", "MsgItem", "UserPrInfoWithOutLine",
  };
  return tables;
}

bool WorkingCopy::install(const fs::path& shipped, const fs::path& target) {
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  const auto bytes = shipped.empty() ? std::nullopt : platform::readFile(shipped);
  if (!bytes) {
    log::error("copying the shipped database failed: cannot read {}", shipped.string());
    return false;
  }
  // Written whole under a temporary name, flushed and renamed: a kill leaves no short copy behind.
  return platform::writeFileAtomically(target, *bytes);
}

WorkingCopy::State WorkingCopy::prepare(const fs::path& shipped, const fs::path& target) {
  std::error_code error;
  if (!fs::exists(target, error)) return install(shipped, target) ? State::Usable : State::NotInstalled;
  const auto userData = damagedCopyHoldsUserData(shipped, target);
  if (!userData) return State::Usable;
  if (*userData) {
    log::error("The database {} is damaged and holds user data: it is kept as it is and not opened",
               target.string());
    return State::Damaged;
  }
  log::error("The database {} is damaged and holds no user data: replaced by the shipped copy",
             target.string());
  return install(shipped, target) ? State::Replaced : State::NotInstalled;
}

}  // namespace zorbe
