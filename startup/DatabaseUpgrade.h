#pragma once

namespace zorbe {

// Brings the working copy of the database from the stored schema version ("SQLVersions") up to
// version 15 at start-up: the reference tables reloaded from the shipped copy, the columns and tables
// of later versions added to the records' tables, the shipped indexes created. It runs on the main
// thread before any background work exists.
class DatabaseUpgrade {
 public:
  static void updateSQL();
};

}  // namespace zorbe
