// Builds the shipped database from SQL text: make_database OUTPUT FILE.sql...
// The files run in the order given, in one transaction; the output is replaced only when all ran.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

// Works on a ".partial" file beside the output, so a failing script leaves an existing output
// untouched. Returns 2 for wrong usage, 1 for a failure and 0 on success.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_database OUTPUT FILE.sql...\n";
    return 2;
  }
  const std::filesystem::path output = argv[1];
  const std::filesystem::path partial = output.string() + ".partial";
  std::error_code error;
  // SQLite would open a leftover file as an existing database and run the scripts on top of its
  // tables.
  std::filesystem::remove(partial, error);

  sqlite3* db = nullptr;
  if (sqlite3_open(partial.c_str(), &db) != SQLITE_OK) {
    std::cerr << "cannot create " << partial << ": " << sqlite3_errmsg(db) << "\n";
    // SQLite can hand back a handle even when opening fails, and it still has to be closed.
    sqlite3_close(db);
    return 1;
  }
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (int i = 2; ok && i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    char* message = nullptr;
    // A file that did not open is caught by the stream test, and the message then stays null.
    if (!file || sqlite3_exec(db, text.str().c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::cerr << argv[i] << ": " << (message ? message : "cannot be read") << "\n";
      ok = false;
    }
    sqlite3_free(message);
  }
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  // VACUUM cannot run inside a transaction, so it has to follow COMMIT.
  ok = ok && sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  if (!ok) {
    std::filesystem::remove(partial, error);
    return 1;
  }
  std::filesystem::rename(partial, output, error);
  if (error) {
    std::cerr << "cannot write " << output << ": " << error.message() << "\n";
    return 1;
  }
  return 0;
}
