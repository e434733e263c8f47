/*
 * Runs the database upgrade from different stored version numbers and checks the resulting tables,
 * rows, settings and log lines against the shipped copy. Most tests follow one path: put a working
 * copy in place, store a version, run updateSQL, then compare. The shape and row helpers turn a
 * database into lists of text, so that two databases can be compared as a whole. The remaining
 * tests cover index creation, a reload that writes nothing, opening and closing, and writers on
 * other threads during a transaction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/Subject.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/store/UserDefaults.h"
#include "startup/DatabaseUpgrade.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/Gate.h"

namespace zorbe {
namespace {

using platform::UserDefaults;

// Gives the first column of the first row, or -1 when there is no row, which a real count can
// never be.
long long countRows(sqlite3* db, const std::string& sql) {
  SqlStatement statement(db, sql);
  return statement.next() ? statement.integer(0) : -1;
}

// Every row of a query as one text per row.
std::vector<std::string> rows(sqlite3* db, const std::string& sql) {
  // Every column is followed by a bar, the last one too: a single column reads as 7| and an id of
  // 9 with two empty columns as 9|||.
  std::vector<std::string> result;
  SqlStatement statement(db, sql);
  while (statement.next()) {
    std::string row;
    for (int i = 0; i < statement.columnCount(); ++i) row += statement.text(i) + "|";
    result.push_back(row);
  }
  return result;
}

// The shape of a database: each table's columns (name, type, not-null, default, key) and the
// names of its indexes.
std::vector<std::string> shape(sqlite3* db) {
  std::vector<std::string> result;
  for (const auto& table : rows(db,
                                "select name from sqlite_master where type='table' and name not like "
                                "'sqlite_%' order by name")) {
    // Takes off the bar that rows() puts after the name.
    const std::string name = table.substr(0, table.size() - 1);
    for (const auto& column : rows(db,
                                   "select name, upper(type), \"notnull\", dflt_value, pk from "
                                   "pragma_table_info('" +
                                       name + "')")) {
      result.push_back(name + ": " + column);
    }
  }
  // SQLite stores no SQL text for the indexes it makes itself for key and unique constraints, so
  // this condition leaves only the ones created by a statement.
  for (const auto& index : rows(db,
                                "select name, tbl_name from sqlite_master where type='index' and sql is "
                                "not null order by name")) {
    result.push_back("index " + index);
  }
  return result;
}

// Most of these are sorted by their ids, so the order in which a reload wrote the rows does not
// matter. The first query is also used alone, by index, in the version 13 test.
const char* kReferenceQueries[] = {
    "select Gradeid, SubjectID, SubjectName, Pr, subjecttype, gradename, logoName from SubjectInfo order by "
    "Gradeid, SubjectID",
    "select SubjectID, GradeID, PointCount, QuestionCount, MaterialCount, OutLineName, OutLineID, "
    "UnAudQuestionCount, Pr, oldPr, lastTapDate from OutLineInfo order by OutLineID, GradeID",
    "select OutLineID, PointName, Unaudquestioncount, PointID, QuestionCount, HardLevel, Position, Rate, "
    "RequireLevel from PointList order by PointID, OutLineID",
    "select * from GradeInfo order by GradeID",
};

class DataBaseTest : public ::testing::Test {
 protected:
  // The configuration object keeps its own copy of the version, so it has to read the settings
  // again after the change.
  void storeVersion(const std::string& version) {
    UserDefaults::standard().setString("SQLVersions", version);
    UserDefaults::standard().synchronize();
    sandbox.config()->getSQLVersions();
  }
  // Reads the settings and not the configuration object, to show what the next run would find.
  std::string storedVersion() {
    return UserDefaults::standard().stringForKey("SQLVersions").value_or("<none>");
  }

  DatabaseSandbox sandbox;
};

TEST_F(DataBaseTest, FreshInstallCopiesTheShippedCopyAndStoresVersion15WithoutAReload) {
  // With nothing stored the version reads as 0, and reading it does not create the working copy;
  // the first openDB does.
  sandbox.config()->getSQLVersions();
  ASSERT_EQ(sandbox.config()->sqlVersions(), "0");
  EXPECT_FALSE(std::filesystem::exists(DataBase::workingCopyPath()));
  ASSERT_NE(DataBase::openDB(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(DataBase::workingCopyPath()));
  EXPECT_EQ(DataBase::openDB(), DataBase::openDB());

  // Captured from here on, so that the missing transaction line below shows that the upgrade
  // itself reloaded nothing.
  platform::log::CapturedLines lines;
  DatabaseUpgrade::updateSQL();
  EXPECT_EQ(UserDefaults::standard().stringForKey("voiceOrShake"), "3");
  EXPECT_EQ(storedVersion(), "15");
  EXPECT_EQ(sandbox.config()->sqlVersions(), "15");
  EXPECT_FALSE(lines.contains("启动事务成功"));
  EXPECT_EQ(shape(DataBase::openDB()), shape(DataBase::openIPADB()));
}

TEST_F(DataBaseTest, TheShippedCopyHoldsVersion15AndTheReferenceRows) {
  sqlite3* shipped = DataBase::openIPADB();
  ASSERT_NE(shipped, nullptr);
  for (const char* table :
       {"Paper", "Question", "QuestionItem", "QuestionResources", "QuestionUserAttributes",
        "t_question_expand", "UserPrInfoWithOutLine", "SubjectInfo", "GradeInfo", "OutLineInfo", "PointList",
        "UserInfo", "LevelScore", "MsgItem", "MessageNotice"}) {
    EXPECT_EQ(
        countRows(shipped, std::string("select count(*) from sqlite_master where name='") + table + "'"), 1)
        << table;
  }
  // There is no grade 10, neither here nor among the subjects checked further down.
  EXPECT_EQ(
      rows(shipped, "select GradeID from GradeInfo"),
      (std::vector<std::string>{"1|", "2|", "3|", "4|", "5|", "6|", "7|", "8|", "9|", "11|", "12|", "13|"}));
  // Every subject of every grade has outlines, and every outline its points.
  EXPECT_EQ(countRows(shipped,
                      "select count(*) from SubjectInfo s where not exists (select 1 from OutLineInfo o "
                      "where o.SubjectID=s.SubjectID and o.GradeID=s.Gradeid)"),
            0);
  EXPECT_EQ(countRows(shipped,
                      "select count(*) from OutLineInfo o where not exists (select 1 from PointList p "
                      "where p.OutLineID=o.OutLineID)"),
            0);
  EXPECT_EQ(countRows(shipped, "select count(*) from SubjectInfo where Gradeid='10'"), 0);
  // The columns of the reloaded tables sit where the reloads read them.
  EXPECT_EQ(rows(shipped, "select name from pragma_table_info('SubjectInfo') where cid in (1,2,3,4,6,7,8)"),
            (std::vector<std::string>{"Gradeid|", "SubjectID|", "SubjectName|", "Pr|", "subjecttype|",
                                      "gradename|", "logoName|"}));
}

TEST_F(DataBaseTest, Versions15And16LeaveEverythingUnchangedButGainTheShippedIndexes) {
  // The marker row shows that the working copy was not replaced, and the dropped index shows that
  // indexes are still created for versions that need no upgrade.
  for (const std::string version : {"15", "16"}) {
    storeVersion(version);
    ASSERT_TRUE(executeSql(DataBase::openDB(), "insert into UserInfo(UserID) values('marker')"));
    ASSERT_TRUE(executeSql(DataBase::openDB(), "drop index idx_Paper_user_createTime"));
    DatabaseUpgrade::updateSQL();
    EXPECT_EQ(countRows(DataBase::openDB(),
                        "select count(*) from sqlite_master where name='idx_Paper_user_createTime'"),
              1)
        << version;
    EXPECT_EQ(storedVersion(), version);
    EXPECT_FALSE(UserDefaults::standard().hasKey("voiceOrShake"));
    EXPECT_EQ(countRows(DataBase::openDB(), "select count(*) from UserInfo where UserID='marker'"), 1);
    // Removes the marker, or the second round would find two of them where it expects one.
    executeSql(DataBase::openDB(), "delete from UserInfo");
  }
}

TEST_F(DataBaseTest, Versions1And2AndNegativeWipeTheSettingsAndReplaceTheWorkingCopy) {
  for (const std::string version : {"1", "2", "-1"}) {
    // Each round puts back what the one before wiped: the marker row here and the two settings
    // below.
    ASSERT_TRUE(executeSql(DataBase::openDB(), "insert into UserInfo(UserID) values('marker')"));
    UserDefaults::standard().setInteger("luachAppCount", 7);
    UserDefaults::standard().setString("fristLogin", "NO");
    storeVersion(version);

    DatabaseUpgrade::updateSQL();
    EXPECT_EQ(countRows(DataBase::openDB(), "select count(*) from UserInfo"), 0) << version;
    EXPECT_FALSE(UserDefaults::standard().hasKey("luachAppCount")) << version;
    EXPECT_FALSE(UserDefaults::standard().hasKey("fristLogin")) << version;  // the guide shows again
    EXPECT_EQ(UserDefaults::standard().stringForKey("voiceOrShake"), "3");
    EXPECT_EQ(storedVersion(), "15");
  }
}

// The text is handled like a fresh install's 0: the version becomes 15 and the default setting is
// written, but the marker row stays. The negative and low numbers above lose it.
TEST_F(DataBaseTest, AStoredTextThatIsNoNumberCountsAsZero) {
  ASSERT_TRUE(executeSql(DataBase::openDB(), "insert into UserInfo(UserID) values('marker')"));
  storeVersion("abc");
  DatabaseUpgrade::updateSQL();
  EXPECT_EQ(storedVersion(), "15");
  EXPECT_EQ(UserDefaults::standard().stringForKey("voiceOrShake"), "3");
  EXPECT_EQ(countRows(DataBase::openDB(), "select count(*) from UserInfo where UserID='marker'"), 1);
}

// Nothing has opened the database before the upgrade, so there is no working copy yet, and the
// stored number must not claim an upgrade that did not happen.
TEST_F(DataBaseTest, Version4WithoutAWorkingCopyStaysAt4) {
  storeVersion("4");
  DatabaseUpgrade::updateSQL();
  EXPECT_EQ(storedVersion(), "4");
}

// The base fixture also serves tests without a parameter, so the version number is mixed in here.
class DataBaseUpgradeTest : public DataBaseTest, public ::testing::WithParamInterface<int> {};

TEST_P(DataBaseUpgradeTest, EndsInTheVersion15ShapeWithTheShippedReferenceRows) {
  // Version 3 is expected to end with 0 in Paper's version column, while the fixtures from 4 on
  // must keep their 17.
  const int version = GetParam();
  std::string error;
  // The old copy has to be in place before the first openDB, which would otherwise install the
  // shipped one and leave nothing to upgrade.
  ASSERT_TRUE(sandbox.installWorkingCopyFromFixture("database_v" + std::to_string(version) + ".sql", &error))
      << error;
  storeVersion(std::to_string(version));

  DatabaseUpgrade::updateSQL();
  sqlite3* db = DataBase::openDB();
  sqlite3* shipped = DataBase::openIPADB();
  EXPECT_EQ(storedVersion(), "15");
  EXPECT_EQ(shape(db), shape(shipped));
  // The shape alone would also match with stale or missing rows, so the contents of the reference
  // tables are compared too.
  for (const char* query : kReferenceQueries) EXPECT_EQ(rows(db, query), rows(shipped, query)) << query;

  // The user data stays, with the defaults of the added columns.
  EXPECT_EQ(rows(db, "select paperID, version, isDelete, PaperName from Paper"),
            (std::vector<std::string>{version == 3 ? "5001|0|0||" : "5001|17|0||"}));
  EXPECT_EQ(rows(db, "select UserID, status, tempid from UserInfo"), (std::vector<std::string>{"42|0|0|"}));
  EXPECT_EQ(rows(db, "select MsgID, ExpandInfo, IsReply from MsgItem"), (std::vector<std::string>{"9|||"}));
}

// The end of the range is excluded, so the versions run from 3 to 14.
INSTANTIATE_TEST_SUITE_P(StoredVersions, DataBaseUpgradeTest, ::testing::Range(3, 15),
                         [](const auto& info) { return "v" + std::to_string(info.param); });

// The deletes run inside their tables' reloads, so their progress line comes after the reload that ran
// the last of them has committed, and once.
class ReferenceReloadTest : public DataBaseUpgradeTest {};

TEST_P(ReferenceReloadTest, TheDeletesAreLoggedDoneOnlyAfterTheyRan) {
  const int version = GetParam();
  ASSERT_TRUE(sandbox.installWorkingCopyFromFixture("database_v" + std::to_string(version) + ".sql"));
  storeVersion(std::to_string(version));
  // Starts after the fixture is installed, so only lines from the upgrade are searched.
  platform::log::CapturedLines captured;
  DatabaseUpgrade::updateSQL();
  const auto lines = captured.lines();
  // Finds the first line that contains the text, or the end of the list when none does.
  auto position = [&](const std::string& text) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  const auto done = position("删除原数据完成");
  ASSERT_NE(done, lines.end());
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(),
                    [](const std::string& line) { return line.find("删除原数据完成") != std::string::npos; }),
      1);
  // Replays the transaction lines up to the progress line. Begin, commit, done leaves commit here;
  // begin, done, commit would leave begin and fail.
  std::string lastTransactionLine;
  for (auto it = lines.begin(); it != done; ++it) {
    if (it->find("启动事务成功") != std::string::npos) lastTransactionLine = "begin";
    if (it->find("提交事务成功") != std::string::npos) lastTransactionLine = "commit";
  }
  EXPECT_EQ(lastTransactionLine, "commit");
  // Only versions 3 and 4 are expected to log a line with this text.
  EXPECT_EQ(position("开始") != lines.end(), version == 3 || version == 4);
}

// Covers versions 3 to 12; the end of the range is excluded.
INSTANTIATE_TEST_SUITE_P(StoredVersions, ReferenceReloadTest, ::testing::Range(3, 13),
                         [](const auto& info) { return "v" + std::to_string(info.param); });

TEST_F(DataBaseTest, Version13RunTwiceAddsNothingTheSecondTime) {
  ASSERT_TRUE(sandbox.installWorkingCopyFromFixture("database_v13.sql"));
  storeVersion("13");
  DatabaseUpgrade::updateSQL();
  // The state after the first run is kept for comparison: a column, an index or a subject row
  // added again by the second run would show up as a difference.
  const auto first = shape(DataBase::openDB());
  const auto subjects = rows(DataBase::openDB(), kReferenceQueries[0]);

  storeVersion("13");  // as after a crash before the version was stored
  DatabaseUpgrade::updateSQL();
  EXPECT_EQ(shape(DataBase::openDB()), first);
  EXPECT_EQ(rows(DataBase::openDB(), kReferenceQueries[0]), subjects);
  EXPECT_EQ(storedVersion(), "15");
}

TEST_F(DataBaseTest, AReloadThatWritesNothingKeepsTheOldRows) {
  sqlite3* db = DataBase::openDB();
  // The new table lacks most of the columns a subject needs, so the reload cannot write its rows.
  // The old row must then survive, which means the reload's delete must not take effect by itself.
  ASSERT_TRUE(executeSql(db, "drop table SubjectInfo"));
  ASSERT_TRUE(executeSql(db, "create table SubjectInfo (Gradeid TEXT, SubjectID TEXT)"));
  ASSERT_TRUE(executeSql(db, "insert into SubjectInfo values ('7', '202')"));

  Subject::UpdatSubjectAtIpaToSQL(true);
  EXPECT_EQ(rows(db, "select * from SubjectInfo"), (std::vector<std::string>{"7|202|"}));
}

TEST_F(DataBaseTest, AUniqueIndexThatOldRowsBreakIsCreatedWithoutUniqueness) {
  sqlite3* db = DataBase::openDB();
  // The unique index has to go first, or the second of the two equal rows would be refused.
  ASSERT_TRUE(executeSql(db, "drop index idx_Paper_user_paper"));
  ASSERT_TRUE(executeSql(db, "insert into Paper(paperID, userID) values ('1', '42'), ('1', '42')"));
  DataBase::createIndexes(db);
  EXPECT_EQ(countRows(db, "select count(*) from sqlite_master where name='idx_Paper_user_paper'"), 1);
  // Both duplicates are still there: the index gives up its uniqueness, and no user row is deleted
  // for it.
  EXPECT_EQ(countRows(db, "select count(*) from Paper"), 2);
}

TEST_F(DataBaseTest, WithoutTheShippedCopyNoEmptyWorkingCopyIsMade) {
  // This root is made by the test and not by the fixture, so the test removes it at the end.
  const auto root = platform::Sandbox::makeTemporaryRoot();
  std::filesystem::create_directories(root / "no-bundle");
  platform::Sandbox::setRoot(root / "sandbox", root / "no-bundle");
  EXPECT_EQ(DataBase::openDB(), nullptr);
  EXPECT_EQ(DataBase::openIPADB(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(DataBase::workingCopyPath()));
  std::filesystem::remove_all(root);
}

TEST_F(DataBaseTest, ClosingForgetsTheConnectionAndTheNextOpenReopensTheFile) {
  sqlite3* first = DataBase::openDB();
  ASSERT_NE(first, nullptr);
  DataBase::closeDB();
  sqlite3* second = DataBase::openDB();
  ASSERT_NE(second, nullptr);
  // The new connection may happen to have the same address as the old one, so the test queries it
  // instead of comparing pointers.
  EXPECT_EQ(countRows(second, "select count(*) from GradeInfo"), 12);
}

// Statements of other threads wait while a transaction is open instead of joining it: the
// transaction rolls back, and the rows the other threads wrote meanwhile stay.
TEST(DataBaseConcurrency, WritersWaitForAnOpenTransactionAndLoseNothing) {
  DatabaseSandbox sandbox;
  sqlite3* db = DataBase::openDB();
  ASSERT_NE(db, nullptr);
  constexpr int kRows = 100;
  std::atomic<int> failures{0}, started{0};
  test::Gate transactionOpen;

  {
    // Held by pointer so that the test can end the transaction at a chosen point, before the
    // writers are joined.
    auto transaction = std::make_unique<DataBase::Transaction>(db);
    ASSERT_TRUE(transaction->began());
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
      writers.emplace_back([&, w] {
        // Without this gate a writer could insert before the transaction is open, and the test
        // would not show any waiting.
        transactionOpen.wait();
        ++started;
        for (int i = 0; i < kRows; ++i) {
          // Made anew for each row and gone at the end of the pass, so a writer holds no statement
          // between two inserts.
          SqlStatement insert(db, "insert into UserPrInfoWithOutLine(UserID, OutLineID) values (?, ?)");
          if (!insert.bind(1, "writer" + std::to_string(w)).bind(2, std::to_string(i)).run()) ++failures;
        }
      });
    }
    transactionOpen.open();
    // These rows come from the thread that owns the transaction, so they go through without
    // waiting and belong to what is rolled back.
    for (int i = 0; i < kRows; ++i) {
      SqlStatement insert(db, "insert into UserPrInfoWithOutLine(UserID, OutLineID) values ('holder', ?)");
      EXPECT_TRUE(insert.bind(1, std::to_string(i)).run());
    }
    while (started.load() < 2) std::this_thread::yield();
    // Must come before the joins: the writers wait for the transaction to end, so joining them
    // first would block forever.
    transaction.reset();  // rolled back
    for (auto& writer : writers) writer.join();
  }
  EXPECT_EQ(failures.load(), 0);
  // Two writers with 100 rows each make 200; fewer would mean that some had joined the transaction
  // and been rolled back with it.
  EXPECT_EQ(countRows(db, "select count(*) from UserPrInfoWithOutLine where UserID like 'writer%'"),
            2 * kRows);
  // None of the holder's 100 rows may remain, which shows that the rollback really took place.
  EXPECT_EQ(countRows(db, "select count(*) from UserPrInfoWithOutLine where UserID='holder'"), 0);
}

}  // namespace
}  // namespace zorbe
