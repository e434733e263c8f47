#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace zorbe::standin {

// The stand-in service's own SQLite store. Every value is bound as a parameter (texts, or NULL for
// an empty optional). Thread-safe: the handlers of several connections share it.
class StandinStore {
 public:
  using Value = std::optional<std::string>;
  using Row = std::map<std::string, Value>;

  // A file store in `folder` ("standin.sqlite"), or an in-memory store for an empty path.
  explicit StandinStore(const std::filesystem::path& folder = {});
  ~StandinStore();
  StandinStore(const StandinStore&) = delete;
  StandinStore& operator=(const StandinStore&) = delete;

  bool isOpen() const { return db_ != nullptr; }
  // Runs one statement; false (with the reason logged) when it fails.
  bool execute(const std::string& sql, const std::vector<Value>& values = {});
  // Runs one query and returns its rows.
  std::vector<Row> query(const std::string& sql, const std::vector<Value>& values = {});
  // Runs several statements without values (schema set-up).
  bool executeScript(const std::string& sql);
  // Runs one statement and answers how many rows it changed; nullopt when it fails.
  std::optional<int> update(const std::string& sql, const std::vector<Value>& values = {});

 private:
  std::vector<Row> run(const std::string& sql, const std::vector<Value>& values, bool& ok,
                       int* changes = nullptr);

  mutable std::recursive_mutex mutex_;
  sqlite3* db_ = nullptr;
};

}  // namespace zorbe::standin
