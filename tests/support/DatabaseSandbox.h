#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/TestSandbox.h"

namespace zorbe {

class SystemConfig;
class User;

// A fresh sandbox for database tests: the connections of the previous test are closed, a settings
// object is in Single, and the working copy is made from the shipped copy on the first openDB.
// Closes the connections and clears Single's settings and user again on destruction.
class DatabaseSandbox {
 public:
  DatabaseSandbox();
  ~DatabaseSandbox();

  std::shared_ptr<SystemConfig> config() const { return config_; }
  // Replaces the working copy with the database that an SQL fixture file of tests/fixtures builds;
  // the fixture runs with the shipped copy attached as "shipped". False (with `error`) on failure.
  bool installWorkingCopyFromFixture(const std::string& fixtureName, std::string* error = nullptr) const;
  // Sets Single's current user.
  void signIn(std::shared_ptr<User> user) const;
  // A user with the given id and grade, made current.
  std::shared_ptr<User> signInAs(const std::string& userID, const std::string& gradeID) const;

 private:
  TestSandbox sandbox_;
  std::shared_ptr<SystemConfig> config_;
};

}  // namespace zorbe
