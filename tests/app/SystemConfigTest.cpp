/*
 * Tests how SystemConfig loads, corrects and saves its settings across two stores, UserDefaults
 * for ordinary values and SecureStore for the password and the access token. The usual path is to
 * seed the disk or save through a config, restart so that both stores reload, and then read
 * through a config or straight from a store. loadAtStartUp also publishes its config in Single,
 * which the fixture clears after each test. A config built directly is filled by calling the get
 * methods, so those come before the property checks. The last test shares one config between eight
 * threads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "tests/support/Gate.h"
#include "tests/support/TestSandbox.h"

namespace zorbe {
namespace {

using platform::SecureStore;
using platform::UserDefaults;

const std::vector<std::string> kSubjectNames = {"语文", "数学", "英语", "物理", "化学"};
// Compared as text, so the order of the keys counts too: it follows kSubjectNames, with "1" for
// the first three names and "0" for the other two.
const std::string kSeeded = R"({"语文":"1","数学":"1","英语":"1","物理":"0","化学":"0"})";

class SystemConfigTest : public ::testing::Test {
 protected:
  // loadAtStartUp leaves its config in Single, and the reset keeps it from reaching the next test.
  void TearDown() override { Single::sharedSingle().resetForTesting(); }
  static std::shared_ptr<SystemConfig> load() {
    // The names arrive through a callback, which lets SecondRunKeepsWhatTheFirstStored hand over a
    // different list.
    return SystemConfig::loadAtStartUp([] { return kSubjectNames; });
  }

  static UserDefaults& defaults() { return UserDefaults::standard(); }
  // A new start of the application: the stores reload what reached the disk.
  static void restart() {
    // Both stores are reset together, because secrets move from one to the other; a store that
    // kept its memory would hide a write that never reached the disk.
    UserDefaults::resetStandard();
    SecureStore::resetShared();
  }
  // Stores `value` under `key` on disk; a missing value removes the key.
  static void seed(const std::string& key, const std::optional<nlohmann::ordered_json>& value) {
    if (value) {
      defaults().setObject(key, *value);
    } else {
      defaults().removeObjectForKey(key);
    }
    // Writes the change out at once, so that a restart() after it still finds the value.
    defaults().synchronize();
  }
  // Whether any file of the sandbox holds `text` as it is.
  bool anyFileContains(const std::string& text) const {
    // Walks the whole sandbox, so a secret is found whichever store's file it ended up in.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox_.root())) {
      if (!entry.is_regular_file()) continue;
      const auto bytes = platform::readFile(entry.path());
      // A file that cannot be read counts as not holding the text.
      if (bytes && bytes->find(text) != std::string::npos) return true;
    }
    return false;
  }

  // GoogleTest builds a new fixture object for each test, so each test has its own sandbox, which
  // is destroyed after TearDown.
  TestSandbox sandbox_;
};

TEST_F(SystemConfigTest, FirstRunSeedsDefaults) {
  // Has to exist before load(), which writes the launch count line checked below.
  platform::log::CapturedLines log;
  const auto config = load();

  EXPECT_EQ(Single::sharedSingle().systemConfig(), config);
  EXPECT_EQ(config->fristLogin(), "YES");
  EXPECT_EQ(defaults().stringForKey("fristLogin"), "YES");
  EXPECT_EQ(defaults().dictionaryForKey("ExamSetting"), SystemConfig::defaultExamSetting());
  // The first run writes the default exam settings to the store but leaves the property an empty
  // object; the next start fills it, as the following test shows.
  EXPECT_EQ(config->examSeetingDict(), nlohmann::ordered_json::object());
  EXPECT_EQ(config->chosenSubjects(), kSeeded);
  EXPECT_EQ(defaults().stringForKey("chosenSubjects"), kSeeded);
  EXPECT_EQ(config->loadDateTime(), 30);
  // The 30 and the "0" are only handed out as defaults. Neither is written, so both keys stay
  // absent.
  EXPECT_FALSE(defaults().hasKey("loadDateTime"));
  EXPECT_EQ(config->sqlVersions(), "0");
  EXPECT_FALSE(defaults().hasKey("SQLVersions"));
  EXPECT_EQ(config->fontSize(), 0);
  EXPECT_FALSE(config->isNight());
  EXPECT_FALSE(config->autoLogin());
  EXPECT_EQ(config->launchAppCount(), 0);
  EXPECT_EQ(config->password(), "");
  EXPECT_TRUE(log.contains("运行次数:0"));

  const auto expected =
      nlohmann::ordered_json{{"tiliang", "10"}, {"fuxi", "0"}, {"danxuan", "1"}, {"duoxuan", "1"},
                             {"panduan", "1"},  {"fuhe", "0"}, {"zhuguan", "0"}};
  // dump() writes ordered_json in insertion order, so this checks the order of the keys along with
  // their values.
  EXPECT_EQ(SystemConfig::defaultExamSetting().dump(), expected.dump());
}

TEST_F(SystemConfigTest, SecondRunKeepsWhatTheFirstStored) {
  load();
  restart();
  // A different subject list is offered on the second start; the choice already stored must win
  // over it.
  const auto config = SystemConfig::loadAtStartUp([] { return std::vector<std::string>{"历史"}; });
  EXPECT_EQ(config->examSeetingDict(), SystemConfig::defaultExamSetting());
  EXPECT_EQ(config->chosenSubjects(), kSeeded);
}

TEST_F(SystemConfigTest, ShortChosenSubjectsAreReseeded) {
  // Lengths count UTF-16 units: {"语文":"1"} is 10 of them (14 bytes), {"语":"1"} is 9.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"{}", true}, {"", true}, {R"({"语":"1"})", true}, {R"({"语文":"1"})", false}};
  for (const auto& [stored, reseeded] : cases) {
    seed("chosenSubjects", stored);
    const auto config = load();
    // Anything shorter than 10 units counts as no choice and is replaced, in the property and in
    // the store alike.
    const std::string expected = reseeded ? kSeeded : stored;
    EXPECT_EQ(config->chosenSubjects(), expected) << stored;
    EXPECT_EQ(defaults().stringForKey("chosenSubjects"), expected) << stored;
  }
}

// A stored size is cut to the range -1 to 1 and the result written back: 5 loads as 1 and is found
// as 1 after a restart. A missing key loads as 0 and stays missing.
TEST_F(SystemConfigTest, FontSizeIsClampedAndStored) {
  struct Case {
    std::optional<long long> stored;
    long long loaded;
  };
  for (const Case& c :
       {Case{5, 1}, Case{2, 1}, Case{1, 1}, Case{0, 0}, Case{-1, -1}, Case{-3, -1}, Case{std::nullopt, 0}}) {
    // An empty optional makes seed() remove the key, which also clears what the previous case left
    // on disk.
    seed("fontSize", c.stored ? std::optional<nlohmann::ordered_json>(*c.stored) : std::nullopt);
    SystemConfig config;
    config.getUserLoginInfo();
    EXPECT_EQ(config.fontSize(), c.loaded);
    restart();
    if (c.stored) {
      EXPECT_EQ(defaults().integerForKey("fontSize"), c.loaded);
    } else {
      EXPECT_FALSE(defaults().hasKey("fontSize"));
    }
  }
}

// Only a missing key causes a write, of "YES". Odd text such as "maybe" reads as "NO", yet stays
// in the store as it was.
TEST_F(SystemConfigTest, FristLoginReadsYesNoOrOdd) {
  struct Case {
    std::optional<std::string> stored;
    std::string property, afterwards;
  };
  for (const Case& c : {Case{std::nullopt, "YES", "YES"}, Case{"YES", "YES", "YES"}, Case{"NO", "NO", "NO"},
                        Case{"maybe", "NO", "maybe"}}) {
    seed("fristLogin", c.stored ? std::optional<nlohmann::ordered_json>(*c.stored) : std::nullopt);
    SystemConfig config;
    config.getFristLoginInfo();
    EXPECT_EQ(config.fristLogin(), c.property);
    restart();
    EXPECT_EQ(defaults().stringForKey("fristLogin"), c.afterwards);
  }
}

TEST_F(SystemConfigTest, EmptyOrZeroStoredValuesReadAsDefaults) {
  seed("SQLVersions", "");
  seed("loadDateTime", 0);
  SystemConfig config;
  config.getSQLVersions();
  EXPECT_EQ(config.getLoadDateTime(), 30);
  EXPECT_EQ(config.sqlVersions(), "0");
  // The default of 30 replaces the zero only for the reader; the stored zero is not overwritten.
  EXPECT_EQ(defaults().integerForKey("loadDateTime"), 0);
}

TEST_F(SystemConfigTest, CountersFollowTheirRules) {
  // The key must be spelled exactly like this to be read; under another spelling the count would
  // load as 0.
  seed("luachAppCount", 3);
  const auto config = load();
  EXPECT_EQ(config->launchAppCount(), 3);
  // The property plus one, not the stored value plus one: twice gives the same value.
  config->saveLaunchAppCount();
  config->saveLaunchAppCount();
  EXPECT_EQ(config->getLaunchAppCount(), 4);

  EXPECT_EQ(config->getTmpUserLaunchCount(), 0);
  // Unlike the launch count, this counter adds to what is stored, so two calls give 2.
  config->saveTmpUserLaunchCount();
  config->saveTmpUserLaunchCount();
  EXPECT_EQ(config->getTmpUserLaunchCount(), 2);
  config->reSetTmpUserLaunchCount();
  EXPECT_EQ(config->getTmpUserLaunchCount(), 0);

  // Each read hands out the current count and stores the next one, so even a check uses up a
  // number: 0, 1, 2.
  EXPECT_EQ(config->getFinishPaperCount(), 0);
  EXPECT_EQ(config->getFinishPaperCount(), 1);
  EXPECT_EQ(config->getFinishPaperCount(), 2);
  restart();
  // The config object is the same but the stores were reloaded, so the 3 shows that each read had
  // already put its increment on disk.
  EXPECT_EQ(config->getFinishPaperCount(), 3);
  EXPECT_EQ(config->getTmpUserLaunchCount(), 0);
}

TEST_F(SystemConfigTest, SavedValuesSurviveARestart) {
  {
    // This config ends with the block, so what the second one reads can only have come from the
    // stores.
    SystemConfig config;
    config.setIsNight(true);
    config.saveIsNight();
    config.setFontChoose("1");
    config.saveFontChoose();
    config.setVoiceOrShake("3");
    config.saveVoiceOrShake();
    config.setFontSize(-1);
    config.saveFontSize();
    config.saveLoadDateTime(7);
    config.saveSQLVersions("15");
    config.saveRankStr("第3名");
    config.saveOldselectedBtnTagWithSubject(2);
    config.saveExamSetting({{"tiliang", "20"}});
    config.saveFristLogin();
    config.setUserName("13800000000");
    config.setPassword("pass-word-1");
    config.setAccessToken("token-abcdef");
    // The name, password and token get no save call of their own here; after the restart they must
    // be back together with the login flag.
    config.saveAutoLogin();
  }
  restart();
  SystemConfig config;
  config.getFristLoginInfo();
  config.getUserLoginInfo();
  config.getIsNight();
  config.getSQLVersions();
  config.getFontChoose();
  config.getVoiceOrShake();
  EXPECT_EQ(config.fristLogin(), "NO");
  EXPECT_TRUE(config.autoLogin());
  EXPECT_EQ(config.userName(), "13800000000");
  EXPECT_EQ(config.password(), "pass-word-1");
  EXPECT_EQ(config.accessToken(), "token-abcdef");
  EXPECT_EQ(config.fontSize(), -1);
  EXPECT_TRUE(config.isNight());
  EXPECT_EQ(config.sqlVersions(), "15");
  EXPECT_EQ(config.fontChoose(), "1");
  EXPECT_EQ(config.voiceOrShake(), "3");
  EXPECT_EQ(config.getLoadDateTime(), 7);
  EXPECT_EQ(config.getRankStr(), "第3名");
  // getRankStr() also fills the property from the store, which is why rankStr() gives the same
  // text here.
  EXPECT_EQ(config.rankStr(), "第3名");
  EXPECT_EQ(config.getOldselectedBtnTagWithSubject(), 2);
  EXPECT_EQ(config.getExamSetting(), (nlohmann::ordered_json{{"tiliang", "20"}}));
  // The secrets are in the secure store only.
  EXPECT_FALSE(defaults().hasKey("Password"));
  EXPECT_FALSE(defaults().hasKey("AccessToken"));
  // Checking the keys alone would miss a secret written elsewhere. The search covers the files on
  // disk, where neither secret may appear in plain text.
  EXPECT_FALSE(anyFileContains("pass-word-1"));
  EXPECT_FALSE(anyFileContains("token-abcdef"));

  config.removeFristLogin();
  restart();
  // Read straight from the store with no config in between, so the "YES" was written by
  // removeFristLogin() itself and is not the default for a missing key.
  EXPECT_EQ(defaults().stringForKey("fristLogin"), "YES");
}

TEST_F(SystemConfigTest, PlainSecretsOfEarlierVersionsMoveToTheSecureStore) {
  seed("Password", "old-password");
  seed("AccessToken", "old-token-123");
  {
    SystemConfig config;
    // Loading does the move: it returns the plain values, puts them in the secure store and
    // removes the plain keys.
    config.getUserLoginInfo();
    EXPECT_EQ(config.password(), "old-password");
    EXPECT_EQ(config.accessToken(), "old-token-123");
  }
  restart();
  EXPECT_FALSE(defaults().hasKey("Password"));
  EXPECT_FALSE(defaults().hasKey("AccessToken"));
  EXPECT_EQ(SecureStore::shared().item("Password"), "old-password");
  EXPECT_EQ(SecureStore::shared().item("AccessToken"), "old-token-123");
  // Removing the key is not enough; the old text must also be gone from the files.
  EXPECT_FALSE(anyFileContains("old-password"));
  EXPECT_FALSE(anyFileContains("old-token-123"));

  // A stale plain key beside a secure item: the secure item wins and the plain key goes.
  seed("Password", "stale-password");
  SystemConfig config;
  config.getUserLoginInfo();
  EXPECT_EQ(config.password(), "old-password");
  EXPECT_FALSE(defaults().hasKey("Password"));
  EXPECT_EQ(SecureStore::shared().item("Password"), "old-password");
}

// Covers both ways a secret enters a config, loaded from the store and set by a caller. The values
// are passed to the log on purpose, so they must be masked on their way to the captured lines.
TEST_F(SystemConfigTest, LoadedAndSetSecretsNeverReachTheLog) {
  SecureStore::shared().setItem("Password", "loaded-secret-pw");
  SystemConfig config;
  config.getUserLoginInfo();
  config.setAccessToken("set-secret-token");
  platform::log::CapturedLines log;
  platform::log::info("login {} {}", config.password(), config.accessToken());
  EXPECT_FALSE(log.contains("loaded-secret-pw"));
  EXPECT_FALSE(log.contains("set-secret-token"));
}

// Background work reads the settings while the main thread writes them; the post-increment counter
// hands out every value once.
class SystemConfigConcurrency : public SystemConfigTest {};

TEST_F(SystemConfigConcurrency, ReadersWritersAndCounter) {
  const auto config = load();
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  std::vector<std::vector<int>> counts(kThreads);
  test::Gate start;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.wait();
      for (int i = 0; i < kRounds; ++i) {
        // Even threads write while odd ones read, and all of them draw from the counter.
        if (t % 2 == 0) {
          config->setAccessToken("token-" + std::to_string(i));
          config->setUserName("user-" + std::to_string(t));
        } else {
          const std::string token = config->accessToken();
          // The token is empty until the first write and starts with "token-" from then on, so any
          // other text would be a mix of two states.
          EXPECT_TRUE(token.empty() || token.rfind("token-", 0) == 0) << token;
        }
        // Each thread fills its own list, so the test adds no lock around the calls it is
        // checking.
        counts[t].push_back(config->getFinishPaperCount());
      }
    });
  }
  start.open();
  for (auto& t : threads) t.join();
  std::set<int> all;
  for (const auto& list : counts) all.insert(list.begin(), list.end());
  // The set drops duplicates. 400 different numbers starting from 0 with 399 as the largest mean
  // that none was skipped or handed out twice.
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kRounds));
  EXPECT_EQ(*all.rbegin(), kThreads * kRounds - 1);
}

}  // namespace
}  // namespace zorbe
