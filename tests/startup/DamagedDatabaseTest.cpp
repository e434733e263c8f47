#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "app/WorkingCopy.h"
#include "content/User.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/ButtonPopup.h"
#include "startup/AppDelegate.h"
#include "tests/support/AppTest.h"
#include "tests/support/DatabaseSandbox.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) { return platform::readFile(path).value_or("<unreadable>"); }

void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A working copy with a pupil's row in it, as after a sign-in.
void storePupil() {
  User pupil;
  pupil.userID = "10001";
  pupil.username = "13800000000";
  ASSERT_TRUE(User::addUserInfoForUser(pupil));
}

// The ways a working copy is found at the start of a run, each applied to a copy that the shipped
// one made (with a pupil's row in it when `withUserData`).
struct Damage {
  const char* name;
  bool withUserData;
  std::function<void(const fs::path&)> apply;
  bool replaced;  // replaced by the shipped copy and usable; else: kept as it is
  bool opens;
};

void cutInHalf(const fs::path& path) { fs::resize_file(path, fs::file_size(path) / 2); }
// Garbage over one page of the reference rows, far from the user tables' pages: the rows fill the
// pages after the root pages of every table and index, which the schema's statements take first.
void spoilAReferencePage(const fs::path& path) {
  long long lastRoot = 0;
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "select max(rootpage) from sqlite_master", -1, &statement, nullptr);
    if (sqlite3_step(statement) == SQLITE_ROW) lastRoot = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  const long long pages = static_cast<long long>(fs::file_size(path) / 4096);
  ASSERT_GT(pages, lastRoot + 2);
  const long long page = lastRoot + (pages - lastRoot) / 2;  // 1-based
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp((page - 1) * 4096);
  file << std::string(4096, 'x');
}

const Damage kDamages[] = {
    {"sound, no user data", false, [](const fs::path&) {}, false, true},
    {"sound, with user data", true, [](const fs::path&) {}, false, true},
    {"cut short by a kill during the first copy", false, cutInHalf, true, true},
    {"empty file", false, [](const fs::path& p) { fs::resize_file(p, 0); }, true, true},
    {"not a database", false, [](const fs::path& p) { writeBytes(p, std::string(8192, 'z')); }, true, true},
    {"a page spoilt, no user data", false, spoilAReferencePage, true, true},
    {"a page spoilt, with user data", true, spoilAReferencePage, false, false},
    {"cut short, with user data", true, cutInHalf, false, false},
};

class DamagedDatabaseTest : public ::testing::TestWithParam<Damage> {
 protected:
  DatabaseSandbox sandbox;
};

TEST_P(DamagedDatabaseTest, ADamagedCopyIsReplacedOnlyWithoutUserData) {
  const Damage& damage = GetParam();
  const fs::path working = DataBase::workingCopyPath(), shipped = DataBase::shippedCopyPath();
  ASSERT_TRUE(DataBase::openDB());
  if (damage.withUserData) storePupil();
  DataBase::resetForTesting();  // the next run
  damage.apply(working);
  const std::string found = bytesOf(working);

  sqlite3* db = DataBase::openDB();
  EXPECT_EQ(db != nullptr, damage.opens);
  EXPECT_EQ(DataBase::workingCopyDamaged(), !damage.opens);
  if (damage.replaced) {
    EXPECT_EQ(bytesOf(working), bytesOf(shipped));
  } else {
    EXPECT_EQ(bytesOf(working), found);  // kept byte for byte
  }
  // The stores of the run work on a usable copy and fail, never silently succeed, on a kept one.
  User later;
  later.userID = "10002";
  EXPECT_EQ(User::addUserInfoForUser(later), damage.opens);
  if (damage.opens) {
    EXPECT_EQ(User::IsUserInfoAtSQL(later), true);
    SqlStatement check(db, "PRAGMA quick_check");
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.text(0), "ok");
  }
  for (const auto& entry : fs::directory_iterator(working.parent_path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(States, DamagedDatabaseTest, ::testing::ValuesIn(kDamages), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
});

TEST(WorkingCopyInstall, CopiesWholeOrNotAtAll) {
  TestSandbox sandbox;
  const fs::path target = platform::Sandbox::documents() / "copy.sqlite";
  EXPECT_FALSE(WorkingCopy::install(platform::Sandbox::documents() / "missing.sqlite", target));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(WorkingCopy::prepare(platform::Sandbox::documents() / "missing.sqlite", target),
            WorkingCopy::State::NotInstalled);
  const fs::path shipped = DataBase::shippedCopyPath();
  EXPECT_EQ(WorkingCopy::prepare(shipped, target), WorkingCopy::State::Usable);
  EXPECT_EQ(bytesOf(target), bytesOf(shipped));
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
  EXPECT_EQ(WorkingCopy::prepare(shipped, target), WorkingCopy::State::Usable);
  cutInHalf(target);
  EXPECT_EQ(WorkingCopy::prepare(shipped, target), WorkingCopy::State::Replaced);
}

// A damaged copy that cannot be replaced (the shipped copy is gone) is not opened either.
TEST(WorkingCopyInstall, ADamagedCopyThatCannotBeReplacedIsNotOpened) {
  DatabaseSandbox sandbox;
  ASSERT_TRUE(DataBase::openDB());
  DataBase::resetForTesting();
  writeBytes(DataBase::workingCopyPath(), std::string(8192, 'z'));
  const auto root = platform::Sandbox::root();
  fs::create_directories(root / "no-bundle");
  ASSERT_TRUE(fs::is_symlink(platform::Sandbox::bundle()));
  fs::remove(platform::Sandbox::bundle());  // the link only, never the build's bundle
  platform::Sandbox::setRoot(root, root / "no-bundle");
  ASSERT_TRUE(platform::Sandbox::pathForResource("qoz_zorbe", "sqlite").empty());
  EXPECT_EQ(DataBase::openDB(), nullptr);
  EXPECT_EQ(DataBase::openDB(), nullptr);  // tried again, still not opened
  EXPECT_EQ(bytesOf(DataBase::workingCopyPath()), std::string(8192, 'z'));
}

// What the pupil sees: a launch over a kept copy says that nothing can be stored.
class DamagedDatabaseLaunchTest : public test::AppTest {
 protected:
  static bool damageAlertShown() {
    for (auto& popup : platform::ButtonPopup::shownPopups()) {
      auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup);
      if (alert && alert->message == AppDelegate::kDamagedDatabaseMessage) return true;
    }
    return false;
  }
};

TEST_F(DamagedDatabaseLaunchTest, TheLaunchTellsOfACopyKeptForItsUserData) {
  for (bool withUserData : {false, true}) {
    SCOPED_TRACE(withUserData ? "with user data" : "without user data");
    launch();
    if (withUserData) storePupil();
    restart();
    skipGuide();
    cutInHalf(DataBase::workingCopyPath());
    launch();
    EXPECT_EQ(damageAlertShown(), withUserData);
    EXPECT_EQ(DataBase::openDB() == nullptr, withUserData);
    restart();
    fs::remove(DataBase::workingCopyPath());
  }
}

}  // namespace
}  // namespace zorbe
