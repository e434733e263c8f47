#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zorbe {

// The local database: one shared connection to the working copy in Documents (opened in SQLite's
// serialized mode and used from every thread) and a read-only connection to the shipped copy among
// the bundle resources, from which the reference tables are reloaded.
class DataBase {
 public:
  static constexpr const char* kFileName = "qoz_zorbe.sqlite";
  static constexpr const char* kSchemaVersion = "15";

  // The shared connection, or nullptr when the open failed (the next call tries again). The first
  // call of a run prepares the working copy (WorkingCopy::prepare): copies the shipped copy into
  // Documents when it is missing, replaces a damaged one without user data; a damaged one with user
  // data is never opened (nullptr for the whole run, workingCopyDamaged() tells).
  static sqlite3* openDB();
  // Whether this run found the working copy damaged with user data in it.
  static bool workingCopyDamaged();
  // The connection to the shipped copy, or nullptr.
  static sqlite3* openIPADB();
  // Closes the shared connection; the next openDB opens the file again.
  static void closeDB();

  // Closes the shared connection and replaces the working copy with the shipped copy, whole or not
  // at all (failures are logged and ignored); the next openDB opens the new copy.
  static void replaceWorkingCopy();

  static std::filesystem::path workingCopyPath();
  static std::filesystem::path shippedCopyPath();

  // Replaces the rows of a reference table with those of the shipped copy: reads `select * from
  // table` there, keeping the columns at `positions`, and writes them into `columns` of the working
  // copy in one transaction. With `deleteFirst` the old rows are deleted inside that transaction, and
  // the transaction is rolled back (the old rows stay) when the shipped rows cannot be read or none
  // of them can be written. A row that cannot be written is passed over. True when committed.
  static bool reloadFromShipped(const std::string& table, const std::vector<std::string>& columns,
                                const std::vector<int>& positions, bool deleteFirst);

  // Creates in `db` every index of the shipped copy that it lacks; a unique index whose old rows break
  // the rule is created without uniqueness. Failures (a missing table) are ignored.
  static void createIndexes(sqlite3* db);

  // Tests: closes both connections so that the next use opens the current sandbox's files.
  static void resetForTesting();

  // BEGIN ... COMMIT on a connection. It holds the connection's lock for its whole span, so the
  // statements of other threads wait until it ends instead of joining it. Rolled back unless
  // committed. Begun inside a transaction of the same thread it joins that one: its commit is the
  // outer one's to make. Used for reads too, so that a load's statements see one state of the file.
  class Transaction {
   public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool began() const { return began_; }
    bool commit();

   private:
    sqlite3* db_;
    sqlite3_mutex* mutex_;
    bool began_ = false;
    bool joined_ = false;
    bool finished_ = false;
  };
};

}  // namespace zorbe
