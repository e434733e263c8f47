// The store failing under the application's main write roads: a SQLite VFS fails the Nth write or
// sync with an I/O error or a full disk, swept over N until a road runs without meeting the fault.
// Each road must end in a clear outcome, leave the database consistent, and succeed on the next run.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/Paper.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/store/Sandbox.h"
#include "platform/store/UserDefaults.h"
#include "standin/StandinAccounts.h"
#include "startup/DatabaseUpgrade.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/FaultyVfs.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;
using platform::UserDefaults;
using test::FaultyVfs;

constexpr int kLongestSweep = 400;

// The next N of a sweep: every one with ZORBE_STORE_FAULTS_EVERY=1 (CI's sweep), else every one of the
// first five and then a growing stride, so that the default run stays short.
int nextN(int n) {
  static const bool every = [] {
    const char* value = std::getenv("ZORBE_STORE_FAULTS_EVERY");
    return value && std::string(value) == "1";
  }();
  return every || n < 5 ? n + 1 : n + n / 2;
}

struct Fault {
  FaultyVfs::Kind kind;
  int code;
  bool persistent;
  const char* name;
};

// A full disk stays full; an I/O error may be one bad write among good ones.
const Fault kFaults[] = {
    {FaultyVfs::Kind::Write, SQLITE_FULL, true, "full disk on write"},
    {FaultyVfs::Kind::Write, SQLITE_IOERR_WRITE, false, "one failed write"},
    {FaultyVfs::Kind::Sync, SQLITE_IOERR_FSYNC, false, "one failed sync"},
    {FaultyVfs::Kind::Sync, SQLITE_IOERR_FSYNC, true, "every sync failing"},
};

std::vector<std::string> texts(sqlite3* db, const std::string& sql) {
  std::vector<std::string> result;
  SqlStatement statement(db, sql);
  while (statement.next()) result.push_back(statement.text(0));
  return result;
}

std::string integrity(sqlite3* db) {
  auto verdict = texts(db, "pragma integrity_check");
  if (verdict.size() == 1) return verdict.front();
  std::string all = "damaged (" + std::string(sqlite3_errmsg(db)) + "):";
  for (const auto& line : verdict) all += " " + line;
  return all;
}

// Every table and column of a database, one text each.
std::set<std::string> columns(sqlite3* db) {
  std::set<std::string> result;
  for (const auto& table :
       texts(db, "select name from sqlite_master where type='table' and name not like 'sqlite_%'"))
    for (const auto& column : texts(db, "select name from pragma_table_info('" + table + "')"))
      result.insert(table + "." + column);
  return result;
}

std::string storedVersion() { return UserDefaults::standard().stringForKey("SQLVersions").value_or(""); }

// The upgrade of a stored version 13 copy (its columns added, the indexes made): the version stored
// says what the schema is, whatever write failed, and the next start finishes the upgrade.
TEST(StoreFaultTest, TheSchemaUpgradeNeverStoresAVersionItsSchemaLacks) {
  int injected = 0, inconsistencies = 0;
  for (const auto& fault : kFaults) {
    for (int n = 1; n <= kLongestSweep; n = nextN(n)) {
      FaultyVfs vfs;
      DatabaseSandbox sandbox;
      ASSERT_TRUE(sandbox.installWorkingCopyFromFixture("database_v13.sql"));
      UserDefaults::standard().setString("SQLVersions", "13");
      UserDefaults::standard().synchronize();
      sandbox.config()->getSQLVersions();
      ASSERT_NE(DataBase::openDB(), nullptr);
      vfs.failAt(fault.kind, n, fault.code, fault.persistent);
      DatabaseUpgrade::updateSQL();
      vfs.disarm();
      const bool hit = vfs.failures() > 0;
      injected += vfs.failures();
      DataBase::resetForTesting();

      sqlite3* db = DataBase::openDB();
      ASSERT_NE(db, nullptr) << fault.name << " at " << n;
      EXPECT_EQ(integrity(db), "ok") << fault.name << " at " << n;
      const auto shipped = columns(DataBase::openIPADB());
      const auto upgraded = columns(db);
      if (storedVersion() == "15" && upgraded != shipped) {
        ++inconsistencies;
        ADD_FAILURE() << fault.name << " at " << n << ": version 15 stored over an older schema";
      } else if (storedVersion() != "15") {
        EXPECT_EQ(storedVersion(), "13") << fault.name << " at " << n;
      }
      // The next start.
      sandbox.config()->getSQLVersions();
      DatabaseUpgrade::updateSQL();
      EXPECT_EQ(storedVersion(), "15") << fault.name << " at " << n;
      EXPECT_EQ(columns(DataBase::openDB()), shipped) << fault.name << " at " << n;
      if (!hit) break;
    }
  }
  std::printf("schema upgrade: %d faults injected, %d inconsistencies\n", injected, inconsistencies);
  EXPECT_GT(injected, 0);
}

// The synchronisation's paper list: applied whole or not at all, so that a stored list version
// always comes with every paper of that list; the next run stores them all.
TEST(StoreFaultTest, ThePaperListIsStoredWholeOrNotAtAll) {
  test::StandinFixture standin;
  httplib::Client control("127.0.0.1", standin.port());
  for (const char* name : {"作业一", "作业二", "作业三"}) {
    auto given = control.Post(
        "/_standin/homework",
        std::string(R"({"username":"13800000000","bankPaper":800001,"paperName":")") + name + "\"}",
        "application/json");
    ASSERT_TRUE(given && given->status == 200);
  }
  const std::string token = standin::StandinAccounts::issueToken(standin.server().store(), "10001");
  auto papersStored = [] {
    return texts(DataBase::openDB(), "select paperID from Paper where userID='10001' order by paperID");
  };
  // What a run without faults stores.
  std::vector<std::string> whole;
  {
    DatabaseSandbox sandbox;
    sandbox.signInAs("10001", "7");
    Paper::GetPapersFormAPIWithVersion("0", token);
    whole = papersStored();
  }
  ASSERT_GE(whole.size(), 3u);

  int injected = 0, inconsistencies = 0;
  for (const auto& fault : kFaults) {
    for (int n = 1; n <= kLongestSweep; n = nextN(n)) {
      FaultyVfs vfs;
      DatabaseSandbox sandbox;
      sandbox.signInAs("10001", "7");
      ASSERT_NE(DataBase::openDB(), nullptr);
      vfs.failAt(fault.kind, n, fault.code, fault.persistent);
      Paper::GetPapersFormAPIWithVersion("0", token);
      vfs.disarm();
      const bool hit = vfs.failures() > 0;
      injected += vfs.failures();
      DataBase::resetForTesting();

      EXPECT_EQ(integrity(DataBase::openDB()), "ok") << fault.name << " at " << n;
      const auto stored = papersStored();
      const std::string version = Paper::GetPaperVersionFromUserID("10001");
      // The list's version lives in the paper rows: papers without the whole list are half a list.
      const bool listApplied = !stored.empty();
      if (listApplied && stored != whole) {
        ++inconsistencies;
        ADD_FAILURE() << fault.name << " at " << n << ": version " << version << " with " << stored.size()
                      << " of " << whole.size() << " papers";
      }
      // The next run.
      Paper::GetPapersFormAPIWithVersion(listApplied ? version : "0", token);
      EXPECT_EQ(papersStored(), whole) << fault.name << " at " << n;
      if (!hit) break;
    }
  }
  std::printf("paper list: %d faults injected, %d inconsistencies\n", injected, inconsistencies);
  EXPECT_GT(injected, 0);
}

// The note upload's marking: the service takes the note, then marking it sent fails. The note is
// then still to send (never marked sent without the service holding it), and the next upload sends
// and marks it.
TEST(StoreFaultTest, ANoteIsMarkedSentOnlyWhenTheServiceHoldsIt) {
  test::StandinFixture standin;
  int injected = 0, inconsistencies = 0;
  for (const auto& fault : kFaults) {
    for (int n = 1; n <= kLongestSweep; n = nextN(n)) {
      FaultyVfs vfs;
      DatabaseSandbox sandbox;
      sandbox.signInAs("10001", "7");
      Single::sharedSingle().setSystemConfig(sandbox.config());
      Single::sharedSingle().createQueues();
      const std::string token = standin::StandinAccounts::issueToken(standin.server().store(), "10001");
      sandbox.config()->setAccessToken(token);
      QuestionExpand note;
      note.currentPaperID = "810001";
      note.currentQuestionID = "900101";
      note.beizhuContent = "<p>第" + std::to_string(n) + "次</p>";
      ASSERT_TRUE(QuestionExpandTool::addQuestionExpand(note));
      const auto sentBefore = standin.requestsTo("/exam/updatelonganswer").size();
      auto waitForSends = [] {
        Single::sharedSingle().uploadBeizhuQueue()->waitUntilAllOperationsAreFinished();
        platform::waitForGlobalQueues();
        for (int i = 0; i < 200 && QuestionExpandTool::notesBeingSent() > 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        platform::waitForGlobalQueues();
      };
      vfs.failAt(fault.kind, n, fault.code, fault.persistent);
      QuestionExpandTool::uploadBeizhu(note);
      waitForSends();
      vfs.disarm();
      const bool hit = vfs.failures() > 0;
      injected += vfs.failures();
      DataBase::resetForTesting();

      EXPECT_EQ(integrity(DataBase::openDB()), "ok") << fault.name << " at " << n;
      auto stored = QuestionExpandTool::getQuestionExpandWithPaperID("810001", "900101");
      ASSERT_TRUE(stored) << fault.name << " at " << n;
      const bool received = standin.requestsTo("/exam/updatelonganswer").size() > sentBefore;
      if (stored->commitBeizhu && !received) {
        ++inconsistencies;
        ADD_FAILURE() << fault.name << " at " << n << ": marked sent, never sent";
      }
      // The next upload: the note still to send goes and is marked.
      for (const auto& pending : QuestionExpandTool::allNeedUplodQuestionExpands())
        QuestionExpandTool::uploadBeizhu(*pending);
      waitForSends();
      stored = QuestionExpandTool::getQuestionExpandWithPaperID("810001", "900101");
      EXPECT_TRUE(stored && stored->commitBeizhu) << fault.name << " at " << n;
      Single::sharedSingle().resetForTesting();
      if (!hit) break;
    }
  }
  std::printf("note marking: %d faults injected, %d inconsistencies\n", injected, inconsistencies);
  EXPECT_GT(injected, 0);
}

// A user-defaults file that cannot be written: the write reports it, the values stay in memory,
// nothing half-written is left, and once the folder takes files again the next write stores them.
TEST(StoreFaultTest, UserDefaultsThatCannotBeWrittenKeepTheirValuesForTheNextWrite) {
  const fs::path root = platform::Sandbox::makeTemporaryRoot();
  const fs::path folder = root / "Preferences";
  const fs::path file = folder / "domain.json";
  std::ofstream(root / "Preferences") << "a file where the folder should be";
  {
    UserDefaults store(file);
    store.setString("user", "10001");
    EXPECT_FALSE(store.synchronize());
    EXPECT_EQ(store.stringForKey("user"), "10001");
    fs::remove(root / "Preferences");
    fs::create_directories(folder);
    EXPECT_TRUE(store.synchronize());
  }
  EXPECT_EQ(UserDefaults(file).stringForKey("user"), "10001");
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename(), "domain.json") << "a leftover " << entry.path();
  fs::remove_all(root);
}

// A run killed inside a transaction leaves its journal: the next start rolls it back and opens the
// copy with the pupil's data as it was, instead of taking it for damaged.
TEST(StoreFaultTest, AJournalLeftByAKilledRunIsRolledBackAtTheNextStart) {
  DatabaseSandbox sandbox;
  ASSERT_TRUE(executeSql(DataBase::openDB(), "insert into Paper (paperID, userID) values ('7001', '10001')"));
  DataBase::resetForTesting();
  const std::string file = DataBase::workingCopyPath().string();
  const pid_t child = fork();
  if (child == 0) {
    // A large change spilled into the file before its commit, then the process ends at once.
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "pragma cache_size=2; begin; delete from Paper;", nullptr, nullptr, nullptr);
    for (int i = 0; i < 3000; ++i)
      sqlite3_exec(db,
                   "insert into Paper (paperID, userID, PaperName) values ('1', '2', hex(randomblob(200)))",
                   nullptr, nullptr, nullptr);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(fs::exists(file + "-journal"));

  sqlite3* db = DataBase::openDB();
  ASSERT_NE(db, nullptr) << "the copy was taken for damaged";
  EXPECT_FALSE(DataBase::workingCopyDamaged());
  EXPECT_EQ(integrity(db), "ok");
  EXPECT_EQ(texts(db, "select paperID from Paper"), std::vector<std::string>{"7001"});
}

}  // namespace
}  // namespace zorbe
