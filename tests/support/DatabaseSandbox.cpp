#include "tests/support/DatabaseSandbox.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"

namespace zorbe {

DatabaseSandbox::DatabaseSandbox() : config_(std::make_shared<SystemConfig>()) {
  DataBase::resetForTesting();
  Single::sharedSingle().setSystemConfig(config_);
  Single::sharedSingle().setUserInfo(nullptr);
}

DatabaseSandbox::~DatabaseSandbox() {
  DataBase::resetForTesting();
  Single::sharedSingle().setSystemConfig(nullptr);
  Single::sharedSingle().setUserInfo(nullptr);
}

bool DatabaseSandbox::installWorkingCopyFromFixture(const std::string& fixtureName,
                                                    std::string* error) const {
  DataBase::closeDB();
  const auto path = DataBase::workingCopyPath();
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::remove(path);
  std::ifstream file(std::filesystem::path(ZORBE_TEST_FIXTURES_DIR) / fixtureName, std::ios::binary);
  std::stringstream sql;
  sql << file.rdbuf();
  const std::string attach = "ATTACH DATABASE '" + DataBase::shippedCopyPath().string() + "' AS shipped;";
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  char* message = nullptr;
  int code = sqlite3_exec(db, attach.c_str(), nullptr, nullptr, &message);
  if (code == SQLITE_OK) code = sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, &message);
  if (error) *error = message ? message : (file ? "" : "cannot read " + fixtureName);
  sqlite3_free(message);
  sqlite3_close(db);
  return file && code == SQLITE_OK;
}

void DatabaseSandbox::signIn(std::shared_ptr<User> user) const {
  Single::sharedSingle().setUserInfo(std::move(user));
}

std::shared_ptr<User> DatabaseSandbox::signInAs(const std::string& userID, const std::string& gradeID) const {
  auto user = std::make_shared<User>();
  user->userID = userID;
  user->gradeID = gradeID;
  signIn(user);
  return user;
}

}  // namespace zorbe
