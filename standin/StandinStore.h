#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zorbe::standin {

// The stand-in service's own SQLite store. Every value is bound as a parameter (texts, or NULL for
// an empty optional). Thread-safe: the handlers of several connections share it.
//
// A file store runs in WAL mode with one write connection and a pool of read connections (one per
// thread reading at that moment): a read never waits for a write, and sees what was committed when
// it began. An in-memory store has one connection, so there its reads do wait for an open
// transaction.
class StandinStore {
 public:
  using Value = std::optional<std::string>;
  using Row = std::map<std::string, Value>;

  // A file store in `folder` ("standin.sqlite"), or an in-memory store for an empty path.
  explicit StandinStore(const std::filesystem::path& folder = {});
  ~StandinStore();
  StandinStore(const StandinStore&) = delete;
  StandinStore& operator=(const StandinStore&) = delete;

  bool isOpen() const { return writer_ != nullptr; }
  // Runs one statement; false (with the reason logged) when it fails.
  bool execute(const std::string& sql, const std::vector<Value>& values = {});
  // Runs one query and returns its rows. A read-only query runs on a read connection, except on the
  // thread of an open transaction, which reads its own writes.
  std::vector<Row> query(const std::string& sql, const std::vector<Value>& values = {});
  // Runs several statements without values (schema set-up).
  bool executeScript(const std::string& sql);
  // Runs one statement and answers how many rows it changed; nullopt when it fails.
  std::optional<int> update(const std::string& sql, const std::vector<Value>& values = {});
  // Runs `body` in one write transaction: what it does through this store on this thread commits
  // when it returns true and is rolled back when it returns false. Other writers wait; readers do
  // not. Answers whether it committed. A transaction inside another one is part of the outer one.
  bool transaction(const std::function<bool()>& body);

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
    void operator()(sqlite3_stmt* statement) const;
  };
  using Connection = std::unique_ptr<sqlite3, Closer>;
  using Statement = std::unique_ptr<sqlite3_stmt, Closer>;

  static Statement prepare(sqlite3* db, const std::string& sql);
  static std::vector<Row> run(sqlite3* db, const std::string& sql, const std::vector<Value>& values, bool& ok,
                              int* changes);
  static std::vector<Row> run(sqlite3_stmt* statement, const std::vector<Value>& values, bool& ok,
                              int* changes);
  std::vector<Row> write(const std::string& sql, const std::vector<Value>& values, bool& ok,
                         int* changes = nullptr);
  bool inTransaction() const { return transactionThread_.load() == std::this_thread::get_id(); }
  Connection takeReader();
  void giveBack(Connection reader);

  std::string file_;  // empty: in memory
  // The write connection; held by a transaction for its whole span, so recursive.
  std::recursive_mutex writeMutex_;
  Connection writer_;
  std::atomic<std::thread::id> transactionThread_{};
  // Idle read connections of a file store.
  std::mutex readersMutex_;
  std::vector<Connection> idleReaders_;
};

}  // namespace zorbe::standin
