/*
 * Checks a key-value store that keeps JSON values in one file: what its typed readers return, what
 * reaches the disk, and when. Changes stay in memory until a synchronize call, the end of a run
 * loop turn or the destruction of the store writes them out. Many cases therefore write through
 * one store and read through a second one opened on the same path, because asking the first again
 * would only show its memory. The second fixture adds a way to end a turn, so that file
 * replacements can be counted.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/store/UserDefaults.h"
#include "tests/support/FileReplacements.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::platform {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class UserDefaultsTest : public ::testing::Test {
 protected:
  fs::path file() const { return sandbox_.root() / "domain.json"; }
  TestSandbox sandbox_;
};

// One row of the conversion table: a stored value and what the text, integer, floating-point and
// boolean readers must give for it. An empty text means that the value has no string form, which
// holds for objects and arrays.
struct Conversion {
  Json stored;
  std::optional<std::string> text;
  long long integer;
  double number;
  bool flag;
};

TEST_F(UserDefaultsTest, ReadersConvertLikeThePlatform) {
  // Values too large for the integer reader stop at this limit instead of wrapping: both the
  // twenty-digit text and the number 1e300 end here, while the floating-point reader still gives
  // 1e20 and 1e300.
  const long long kMax = std::numeric_limits<long long>::max();
  const std::vector<Conversion> table = {
      {"12", "12", 12, 12.0, true},
      {"3.9", "3.9", 3, 3.9, true},
      {"  -7abc", "  -7abc", -7, -7.0, true},
      {"YES", "YES", 0, 0.0, true},
      {"true", "true", 0, 0.0, true},
      {"NO", "NO", 0, 0.0, false},
      {"0", "0", 0, 0.0, false},
      {"", "", 0, 0.0, false},
      {"99999999999999999999", "99999999999999999999", kMax, 1e20, true},
      {42, "42", 42, 42.0, true},
      {0, "0", 0, 0.0, false},
      {-2.5, "-2.5", -2, -2.5, true},
      {3.9, "3.9", 3, 3.9, true},
      {0.25, "0.25", 0, 0.25, true},
      {1e300, "1e+300", kMax, 1e300, true},
      {true, "1", 1, 1.0, true},
      {false, "0", 0, 0.0, false},
      {Json{{"a", 1}}, std::nullopt, 0, 0.0, false},
      {Json::array({1, 2}), std::nullopt, 0, 0.0, false},
  };
  UserDefaults defaults(file());
  for (const auto& row : table) {
    // Names the stored value in any failure, since the checks below are the same for each row.
    SCOPED_TRACE(row.stored.dump());
    // The same key is used for each row, so a value must fully replace one of another type.
    defaults.setObject("key", row.stored);
    EXPECT_EQ(defaults.objectForKey("key"), row.stored);
    EXPECT_EQ(defaults.stringForKey("key"), row.text);
    EXPECT_EQ(defaults.integerForKey("key"), row.integer);
    EXPECT_DOUBLE_EQ(defaults.floatForKey("key"), row.number);
    EXPECT_EQ(defaults.boolForKey("key"), row.flag);
    // The container readers do not convert: each answers only when the stored value already has
    // its type.
    EXPECT_EQ(defaults.dictionaryForKey("key").has_value(), row.stored.is_object());
    EXPECT_EQ(defaults.arrayForKey("key").has_value(), row.stored.is_array());
  }
}

TEST_F(UserDefaultsTest, MissingKeysReadAsNothingAndNullRemoves) {
  UserDefaults defaults(file());
  EXPECT_FALSE(defaults.hasKey("gone"));
  EXPECT_TRUE(defaults.objectForKey("gone").is_null());
  EXPECT_EQ(defaults.stringForKey("gone"), std::nullopt);
  EXPECT_EQ(defaults.integerForKey("gone"), 0);
  EXPECT_EQ(defaults.floatForKey("gone"), 0.0);
  EXPECT_FALSE(defaults.boolForKey("gone"));
  EXPECT_EQ(defaults.dictionaryForKey("gone"), std::nullopt);
  EXPECT_EQ(defaults.arrayForKey("gone"), std::nullopt);

  defaults.setString("AutoLogin", "1");
  EXPECT_TRUE(defaults.hasKey("AutoLogin"));
  // Storing null is a removal, so a present key does not hold null and objectForKey can use null
  // for a missing one.
  defaults.setObject("AutoLogin", nullptr);
  EXPECT_FALSE(defaults.hasKey("AutoLogin"));
  // A stored false reads the same as a missing key through boolForKey; only hasKey tells the two
  // apart.
  defaults.setBool("flag", false);
  EXPECT_TRUE(defaults.hasKey("flag"));
  defaults.removeObjectForKey("flag");
  EXPECT_FALSE(defaults.hasKey("flag"));
}

TEST_F(UserDefaultsTest, SynchronisedValuesSurviveARestartWithTheirTypes) {
  // The keys are deliberately not in alphabetical order, so a store that sorted them would fail
  // the text comparison at the end.
  const Json nested = {{"z", 1}, {"a", Json::array({"x", 2.5})}};
  {
    UserDefaults defaults(file());
    defaults.setString("Username", "小明");
    defaults.setInteger("fontSize", -1);
    defaults.setFloat("volume", 0.5);
    defaults.setBool("isFirstOpenMoviePlayerViewController", true);
    defaults.setObject("positions", nested);
    ASSERT_TRUE(defaults.synchronize());
  }
  UserDefaults reopened(file());
  EXPECT_EQ(reopened.stringForKey("Username"), "小明");
  EXPECT_EQ(reopened.objectForKey("fontSize"), Json(-1));
  // The type is checked as well as the number, because the converting reader would return 0.5 for
  // the text "0.5" too.
  EXPECT_TRUE(reopened.objectForKey("volume").is_number_float());
  EXPECT_EQ(reopened.floatForKey("volume"), 0.5);
  EXPECT_TRUE(reopened.objectForKey("isFirstOpenMoviePlayerViewController").is_boolean());
  EXPECT_EQ(reopened.dictionaryForKey("positions")->dump(), nested.dump());  // key order kept
}

TEST_F(UserDefaultsTest, SynchronizeReplacesTheFileAndNeverWritesIntoIt) {
  UserDefaults defaults(file());
  defaults.setInteger("count", 1);
  ASSERT_TRUE(defaults.synchronize());
  // A second name for the old file: a write in place would change what it shows.
  const fs::path oldCopy = sandbox_.root() / "old-link.json";
  // Both names refer to the same file data. Renaming a new file over the first name leaves the
  // link with the old data, whereas writing into the file would show through both.
  fs::create_hard_link(file(), oldCopy);
  const auto before = readFile(oldCopy);

  defaults.setInteger("count", 2);
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(readFile(oldCopy), before);
  // A fresh store reads the disk, so this proves that the new value was written under the original
  // name.
  EXPECT_EQ(UserDefaults(file()).integerForKey("count"), 2);
  // The temporary file must be gone after a successful write, whatever suffix it was given.
  for (const auto& entry : fs::directory_iterator(sandbox_.root())) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(UserDefaultsTest, ATornWriteLeavesTheSynchronisedFileInCharge) {
  {
    UserDefaults defaults(file());
    defaults.setString("Username", "pupil");
    ASSERT_TRUE(defaults.synchronize());
  }
  // What a crash between writing the temporary file and renaming it leaves behind.
  fs::path torn = file();
  // The += operator appends to the file name without a separator, giving domain.json.tmp-a1b2c3
  // beside the real file.
  torn += ".tmp-a1b2c3";
  // The text is cut inside a string, so it could not be parsed if a store did try to load it.
  ASSERT_TRUE(writeFileAtomically(torn, "{\"Username\": \"half"));

  UserDefaults reopened(file());
  EXPECT_EQ(reopened.stringForKey("Username"), "pupil");
  // A change gives synchronize something to write while the leftover file is still in the folder.
  reopened.setInteger("more", 1);
  ASSERT_TRUE(reopened.synchronize());
  EXPECT_EQ(UserDefaults(file()).stringForKey("Username"), "pupil");
}

TEST_F(UserDefaultsTest, ACorruptFileLoadsEmptyIsReportedAndKeptAside) {
  ASSERT_TRUE(writeFileAtomically(file(), "{\"Username\": \"pup"));
  // Must exist before the store is built, because the damaged file is reported while it loads.
  log::CapturedLines captured;
  UserDefaults defaults(file());
  EXPECT_FALSE(defaults.hasKey("Username"));
  EXPECT_TRUE(captured.contains(file().string()));
  fs::path aside = file();
  aside += ".corrupt";
  // The damaged bytes are kept exactly, so the data can still be examined after the store has
  // started again from empty.
  EXPECT_EQ(readFile(aside), "{\"Username\": \"pup");

  // The top level must be an object. Array positions must not turn into keys, hence the look-up of
  // "0" below.
  ASSERT_TRUE(writeFileAtomically(file(), "[1, 2]"));  // valid JSON, but not a domain
  EXPECT_FALSE(UserDefaults(file()).hasKey("0"));
}

TEST_F(UserDefaultsTest, SynchronizeReportsAFolderThatCannotHoldTheFile) {
  // A regular file stands where the path needs a folder, so domain.json cannot be created beneath
  // it.
  ASSERT_TRUE(writeFileAtomically(sandbox_.root() / "plain", "x"));
  UserDefaults defaults(sandbox_.root() / "plain" / "domain.json");
  defaults.setInteger("count", 1);
  EXPECT_FALSE(defaults.synchronize());
  // A failed write costs nothing in memory: the value stays readable.
  EXPECT_EQ(defaults.integerForKey("count"), 1);
}

TEST_F(UserDefaultsTest, RemovePersistentDomainForgetsEverything) {
  UserDefaults defaults(file());
  defaults.setString("Username", "pupil");
  defaults.setInteger("fontSize", 1);
  ASSERT_TRUE(defaults.synchronize());
  // Clears both the values in memory and the file. The reopened store at the end shows that
  // nothing comes back from the disk.
  defaults.removePersistentDomain();
  EXPECT_FALSE(defaults.hasKey("Username"));
  EXPECT_FALSE(defaults.hasKey("fontSize"));
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(UserDefaults(file()).hasKey("Username"));
}

TEST_F(UserDefaultsTest, StandardStoreLivesInTheSandboxPreferences) {
  UserDefaults::standard().setString("Username", "pupil");
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  EXPECT_TRUE(fs::exists(Sandbox::preferences() / "com.zorbe.student.json"));
  // No synchronize follows this change, so it can reach the next standard store only if
  // resetStandard writes it.
  UserDefaults::standard().setString("Username", "changed after the write");
  UserDefaults::resetStandard();  // as at the end of the process: what it holds is written
  EXPECT_EQ(UserDefaults::standard().stringForKey("Username"), "changed after the write");
}

class UserDefaultsWritesTest : public UserDefaultsTest {
 protected:
  // Runs the work queued on the main loop, which is where a changed store leaves its pending
  // write.
  void endTurn() { RunLoop::main().runPending(); }
};

TEST_F(UserDefaultsWritesTest, ABurstOfChangesIsOneWriteAtTheEndOfTheTurn) {
  // Counts how often the file is replaced. It is set up before the store so that no early write is
  // missed.
  test::FileReplacements writes(file());
  UserDefaults defaults(file());
  defaults.setString("SQLVersions", "14");
  defaults.setString("voiceOrShake", "3");
  defaults.setString("fristLogin", "YES");
  defaults.setInteger("luachAppCount", 1);
  defaults.setBool("isNight", false);
  // Removals are changes like any other and join the same write. Together the seven calls above
  // the count check cause one replacement.
  defaults.removeObjectForKey("isNight");
  defaults.removeObjectForKey("never-set");
  EXPECT_EQ(writes.count(), 0);
  endTurn();
  EXPECT_EQ(writes.count(), 1);
  {
    UserDefaults reopened(file());
    EXPECT_EQ(reopened.stringForKey("SQLVersions"), "14");
    EXPECT_EQ(reopened.integerForKey("luachAppCount"), 1);
    EXPECT_FALSE(reopened.hasKey("isNight"));
  }
  endTurn();
  EXPECT_EQ(writes.count(), 1);  // nothing changed: nothing written
  // Two changes to one key in a single turn still make one write, taking the count from 1 to 2.
  defaults.setString("fristLogin", "NO");
  defaults.setString("fristLogin", "NO");
  endTurn();
  EXPECT_EQ(writes.count(), 2);
  EXPECT_EQ(UserDefaults(file()).stringForKey("fristLogin"), "NO");
}

TEST_F(UserDefaultsWritesTest, SynchronizeWritesAtOnceAndLeavesTheTurnNothingToDo) {
  test::FileReplacements writes(file());
  UserDefaults defaults(file());
  defaults.setString("Username", "pupil");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(writes.count(), 1);
  EXPECT_EQ(UserDefaults(file()).stringForKey("Username"), "pupil");
  // Whatever the change left queued finds nothing more to save, so the count stays at 1.
  endTurn();
  EXPECT_EQ(writes.count(), 1);
}

TEST_F(UserDefaultsWritesTest, AStoreThatGoesWritesWhatTheTurnHadNotWritten) {
  test::FileReplacements writes(file());
  {
    // The inner scope destroys the store before the turn ends, which leaves its destructor as the
    // only chance to write.
    UserDefaults defaults(file());
    defaults.setString("Username", "pupil");
    defaults.setInteger("fontSize", 2);
  }
  EXPECT_EQ(writes.count(), 1);
  UserDefaults reopened(file());
  EXPECT_EQ(reopened.stringForKey("Username"), "pupil");
  EXPECT_EQ(reopened.integerForKey("fontSize"), 2);
  // The loop may still hold work queued by the destroyed store, so that work must not depend on
  // the store being alive.
  endTurn();  // the queued write of the gone store does nothing
  EXPECT_EQ(writes.count(), 1);
  { UserDefaults unchanged(file()); }
  EXPECT_EQ(writes.count(), 1);  // a store with no changes writes nothing when it goes
}

TEST_F(UserDefaultsWritesTest, AWriteDroppedByTheRunLoopIsQueuedAgainByTheNextChange) {
  test::FileReplacements writes(file());
  UserDefaults defaults(file());
  defaults.setString("Username", "pupil");
  // A store that only remembered having queued a write would wait for one that no longer comes.
  // The next change must queue afresh, and that single write carries the latest value.
  RunLoop::resetMainForTesting();  // the queued write goes unrun
  defaults.setString("Username", "pupil 2");
  endTurn();
  EXPECT_EQ(writes.count(), 1);
  EXPECT_EQ(UserDefaults(file()).stringForKey("Username"), "pupil 2");
}

}  // namespace
}  // namespace zorbe::platform
