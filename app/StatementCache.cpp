/*
 * Keeps idle prepared statements by SQL text, and a process-wide registry maps each connection to
 * its cache. take moves a statement out of the idle map or prepares one, and giveBack resets it
 * and puts it back. After close, returned statements are finalised instead of kept.
 */
#include "app/StatementCache.h"

#include <map>

namespace zorbe {

namespace {

struct Registry {
  std::mutex mutex;
  // Shared ownership lets a holder still give its statement back after forget has removed the
  // entry.
  std::map<sqlite3*, std::shared_ptr<StatementCache>> caches;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

StatementCache::StatementCache(sqlite3* db) : db_(db) {}

StatementCache::~StatementCache() { close(); }

sqlite3_stmt* StatementCache::take(std::string_view sql, int& code) {
  code = SQLITE_OK;
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      auto found = idle_.find(std::string(sql));
      if (found != idle_.end()) {
        sqlite3_stmt* statement = found->second;
        // Removed under the same lock as the lookup, so no second taker can find it.
        idle_.erase(found);
        return statement;
      }
    }
  }
  sqlite3_stmt* statement = nullptr;
  // The persistent flag tells SQLite that the statement will be kept for a long time and reused.
  code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                            &statement, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  ++prepared_;
  return statement;
}

void StatementCache::giveBack(std::string sql, sqlite3_stmt* statement) {
  if (statement == nullptr) return;
  // Done before the statement becomes visible in the idle map, so the next taker finds no old row
  // or value.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      idle_.emplace(std::move(sql), statement);
      return;
    }
  }
  sqlite3_finalize(statement);
}

void StatementCache::close() {
  std::unordered_multimap<std::string, sqlite3_stmt*> idle;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Swapped out so that finalising runs without the lock; a second close finds an empty map.
    idle.swap(idle_);
  }
  for (auto& [sql, statement] : idle) sqlite3_finalize(statement);
}

std::shared_ptr<StatementCache> StatementCache::of(sqlite3* db) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto found = r.caches.find(db);
  return found == r.caches.end() ? nullptr : found->second;
}

std::shared_ptr<StatementCache> StatementCache::attach(sqlite3* db) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto& cache = r.caches[db];
  if (!cache) cache = std::make_shared<StatementCache>(db);
  return cache;
}

void StatementCache::forget(sqlite3* db) {
  std::shared_ptr<StatementCache> cache;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto found = r.caches.find(db);
    if (found == r.caches.end()) return;
    // Moved out so that close runs after the registry's lock is released.
    cache = std::move(found->second);
    r.caches.erase(found);
  }
  cache->close();
}

}  // namespace zorbe
