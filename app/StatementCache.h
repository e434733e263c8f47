#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorbe {

// The prepared statements of one connection, kept by their SQL text and reset for the next use
// instead of being finalised. A statement taken out belongs to its taker until it is given back, so
// two threads never step the same statement; a second taker of the same text while the first still
// holds it gets a statement of its own. The cache's lock is never held while SQLite runs.
class StatementCache {
 public:
  explicit StatementCache(sqlite3* db);
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // An idle statement of that text or a freshly prepared one (nullptr with `code` on failure).
  sqlite3_stmt* take(std::string_view sql, int& code);
  // Resets the statement, clears its values and keeps it under its text for the next taker
  // (finalises it once the cache is closed).
  void giveBack(std::string sql, sqlite3_stmt* statement);
  // Finalises the idle statements; statements still taken are finalised when they come back.
  void close();

  // How many statements this cache has prepared so far.
  std::size_t preparedCount() const { return prepared_.load(); }

  // The cache of a connection, or nullptr for a connection that has none.
  static std::shared_ptr<StatementCache> of(sqlite3* db);
  // Gives `db` a cache (until forget); DataBase does this for its connections.
  static std::shared_ptr<StatementCache> attach(sqlite3* db);
  // Closes and removes the cache of `db`, before the connection closes.
  static void forget(sqlite3* db);

 private:
  sqlite3* db_;
  std::mutex mutex_;
  std::unordered_multimap<std::string, sqlite3_stmt*> idle_;
  bool closed_ = false;
  std::atomic<std::size_t> prepared_{0};
};

}  // namespace zorbe
