#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zorbe {

// The working copy of the local database as a file: its installation from the shipped copy and its
// check before the first open of a run.
class WorkingCopy {
 public:
  enum class State {
    Usable,        // a database that passes SQLite's quick check (installed now, or already there)
    Replaced,      // it was damaged and held no user data: the shipped copy took its place
    Damaged,       // damaged, and it holds (or may hold) user data: left as it is, not to be opened
    NotInstalled,  // missing, and the shipped copy could not be copied
  };

  // The tables whose rows belong to the pupil and exist nowhere else before a synchronisation:
  // the user, their papers, answers, notes, messages and outline figures.
  static const std::vector<std::string>& userTables();

  // Copies `shipped` onto `target` so that `target` is either absent or whole: through a temporary
  // file in the same folder, flushed, renamed, and the folder flushed. False when a step failed.
  static bool install(const std::filesystem::path& shipped, const std::filesystem::path& target);

  // Makes `target` ready to open: installs it when missing; otherwise checks it (a database with
  // the shipped tables that passes `PRAGMA quick_check`). A damaged copy is replaced from `shipped`
  // only when it holds no user data: it is a cut of the shipped copy (an interrupted copy), SQLite
  // does not take it for a database at all, or every user table reads empty. A copy whose user
  // tables cannot be read counts as holding user data. Damage is logged as an error.
  static State prepare(const std::filesystem::path& shipped, const std::filesystem::path& target);
};

}  // namespace zorbe
