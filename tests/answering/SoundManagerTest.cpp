/*
 * Checks which sound SoundManager loads for an event and whether that sound then plays. The
 * manager is one shared object that outlives each test, so the fixture clears its player, random
 * source and the settings in Single before a test and again after it. A test sets the feedback
 * setting, the clock or the random source, fires an event method, and reads the outcome back from
 * the manager's current player by file name and playing state. The last test drives a
 * PaperViewController instead and reads its system sounds from AudioServices.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "answering/PaperViewController.h"
#include "answering/SoundManager.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/kits/AudioServices.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "platform/time/Time.h"
#include "tests/support/ManualTime.h"
#include "tests/support/TestSandbox.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe {
namespace {

// A source that always answers the same index (bounded by the count it is asked for).
class FixedPick : public platform::RandomSource {
 public:
  // The seed given to the base plays no part in below(), which is overridden without drawing from
  // it.
  explicit FixedPick(std::uint32_t index) : RandomSource(0), index_(index) {}
  std::uint32_t below(std::uint32_t bound) override {
    // Recorded before answering, so a test can tell both how many candidates there were and
    // whether a pick was made at all.
    asked.push_back(bound);
    // The remainder keeps the answer inside the range: index 1 gives 1 for a bound of 2 and 0 for
    // a bound of 1. A bound of 0 is answered separately to avoid dividing by zero.
    return bound ? index_ % bound : 0;
  }
  std::vector<std::uint32_t> asked;

 private:
  std::uint32_t index_;
};

class SoundManagerTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so config already exists when it is handed to Single.
  // Single is reset first, so that config goes into a fresh state.
  SoundManagerTest() {
    Single::sharedSingle().resetForTesting();
    Single::sharedSingle().setSystemConfig(config);
    sounds.setplayerNil();
    // A fixed seed keeps the random picks repeatable in tests that install no source of their own.
    sounds.randomSource = std::make_shared<platform::RandomSource>(7);
    platform::AudioServices::shared().resetForTesting();
  }
  // Runs before the members are destroyed, so the player is dropped while the sandbox still
  // exists. The shared random source is put back so that a test's own source does not reach the
  // next test.
  ~SoundManagerTest() override {
    sounds.setplayerNil();
    sounds.randomSource = platform::RandomSource::shared();
    Single::sharedSingle().resetForTesting();
  }
  // The file name of the sound loaded by the last request ("" when none).
  std::string loaded() const {
    return sounds.audioPlayer() ? sounds.audioPlayer()->url().filename().string() : std::string();
  }
  // False both when nothing is loaded and when a sound is loaded but silent; loaded() tells the
  // two apart.
  bool sounding() const { return sounds.audioPlayer() && sounds.audioPlayer()->isPlaying(); }
  void setDay(const char* shanghai) {
    // The parse result is dereferenced directly, so the text has to match the pattern, minutes
    // included.
    time.clock().set(*platform::time::parse(shanghai, "yyyy-MM-dd HH:mm"));
  }

  TestSandbox sandbox;
  test::ManualTime time;
  test::TimeZoneGuard zone{"Asia/Shanghai"};
  std::shared_ptr<SystemConfig> config = std::make_shared<SystemConfig>();
  SoundManager& sounds = SoundManager::defaultManager();
};

TEST_F(SoundManagerTest, NamesResolveToBundleSounds) {
  struct Row {
    const char* name;
    const char* file;  // "" when none
  };
  // An extra ending after ".mp3" is dropped, but "seeyou.wav" is not turned into the mp3 of the
  // same stem. A bare extension, an empty name and a name with a parent folder in it find nothing.
  const Row rows[] = {
      {"seeyou", "seeyou.mp3"},
      {"seeyou.mp3", "seeyou.mp3"},
      {"seeyou.mp3.wav", "seeyou.mp3"},
      {"seeyou.wav", ""},
      {"nothing-here", ""},
      {".mp3", ""},
      {"", ""},
      {"../seeyou", ""},
  };
  for (const auto& row : rows) {
    // An empty path has an empty filename, which is how "" in a row stands for no sound found.
    EXPECT_EQ(SoundManager::pathOfSound(row.name).filename().string(), row.file) << row.name;
  }
}

TEST_F(SoundManagerTest, TheFeedbackSettingDecidesWhetherTheLoadedSoundPlays) {
  struct Row {
    const char* setting;
    bool sounds;
  };
  // Only "2" and "4" silence the sound; an empty setting counts as on. The file is loaded in
  // either case, so loaded() is the same for each row and only the playing state differs.
  const Row rows[] = {{"1", true}, {"3", true}, {"", true}, {"2", false}, {"4", false}};
  for (const auto& row : rows) {
    config->setVoiceOrShake(row.setting);
    sounds.playSoundForExitLogIn();
    EXPECT_EQ(loaded(), "seeyou.mp3") << row.setting;
    EXPECT_EQ(sounding(), row.sounds) << row.setting;
  }
}

TEST_F(SoundManagerTest, ANewRequestReplacesTheSoundAndMissingNamesAreSkipped) {
  sounds.playSoundForShare();
  // Held across the next request, so that its state can still be read once the manager has moved
  // on to another player.
  auto first = sounds.audioPlayer();
  ASSERT_TRUE(first && first->isPlaying());
  auto pick = std::make_shared<FixedPick>(1);
  sounds.randomSource = pick;
  // The missing and the empty name are dropped before the draw, leaving "binggo" at 0 and
  // "fighting.mp3" at 1. The source is asked for a number below 2 and answers 1 % 2 = 1, hence
  // "fighting.mp3".
  sounds.playSoundWithID({"missing.mp3", "binggo", "", "fighting.mp3"});
  EXPECT_FALSE(first->isPlaying()) << "the earlier sound is cut off";
  EXPECT_EQ(pick->asked, std::vector<std::uint32_t>{2}) << "only the two found sounds are candidates";
  EXPECT_EQ(loaded(), "fighting.mp3");

  sounds.playSoundWithID({});
  sounds.playSoundWithID({"missing.mp3"});
  EXPECT_EQ(loaded(), "fighting.mp3") << "nothing found keeps the last sound";
  // Still one entry from the first request: without candidates the random source is not asked.
  EXPECT_EQ(pick->asked.size(), 1u);
}

TEST_F(SoundManagerTest, ASeededPickIsRepeatableAndReachesEveryCandidate) {
  std::vector<std::string> firstRun, secondRun;
  std::set<std::string> seen;
  for (auto* run : {&firstRun, &secondRun}) {
    // Each run starts again from seed 42, so both must produce the same 30 picks; thirty draws
    // leave ample room for all three candidates to turn up.
    sounds.randomSource = std::make_shared<platform::RandomSource>(42);
    for (int i = 0; i < 30; ++i) {
      sounds.playSoundForMoreThen60();
      run->push_back(loaded());
      seen.insert(loaded());
    }
  }
  EXPECT_EQ(firstRun, secondRun);
  EXPECT_EQ(seen, (std::set<std::string>{"g-a.mp3", "g-b.mp3", "g-c.mp3"}));
}

TEST_F(SoundManagerTest, TheGreetingFollowsTheSolarAndThenTheLunarHolidays) {
  struct Row {
    const char* day;
    std::vector<std::string> sounds;
  };
  // The last row is a day that matches neither kind of holiday, so it gets the two general
  // greetings. Lists are compared whole, so their order matters too.
  const std::vector<Row> rows = {
      {"2025-10-01 08:00", {"10-01.mp3"}},
      {"2025-10-06 08:00", {"zhongqiujie.mp3"}},  // the 15th of the 8th lunar month
      {"2025-05-31 08:00", {"duanwujie.mp3"}},    // the 5th of the 5th lunar month
      {"2025-12-25 23:30", {"12-25.mp3"}},
      {"2025-10-07 08:00", {"h-a.mp3", "h-b.mp3"}},
  };
  for (const auto& row : rows) {
    setDay(row.day);
    EXPECT_EQ(SoundManager::greetingSounds(), row.sounds) << row.day;
  }
  // This day has a single greeting, so the login sound can be checked without fixing the random
  // pick.
  setDay("2025-10-01 08:00");
  sounds.playSoundForLogIn();
  EXPECT_EQ(loaded(), "10-01.mp3");
}

TEST_F(SoundManagerTest, RunsOfAnswersHaveSoundsForOneThreeAndFive) {
  struct Row {
    unsigned long count;
    std::set<std::string> right, wrong;  // empty: nothing plays
  };
  // A run of one has two candidates on each side, and either is accepted. A run of two has none.
  const std::vector<Row> rows = {
      {1, {"binggo.mp3", "fighting.mp3"}, {"eyouwei2.mp3", "haokexia.mp3"}},
      {3, {"nizhenbang.mp3"}, {"nidejiayoua1.mp3"}},
      {5, {"wasainizhenniu.mp3"}, {"wodouyunle.mp3"}},
      {2, {}, {}},
  };
  for (const auto& row : rows) {
    platform::log::CapturedLines lines;
    // A request that finds nothing keeps the last sound, so without clearing the player the row
    // for 2 would still show the sound of the row for 5.
    sounds.setplayerNil();
    sounds.playSoundForRigntCount(row.count);
    // The set lookup gives 1 for an allowed name. For an empty set it gives 0 whatever was loaded,
    // which is why the next check also asks that nothing was loaded.
    EXPECT_EQ(row.right.count(loaded()), row.right.empty() ? 0u : 1u) << row.count << " " << loaded();
    EXPECT_EQ(loaded().empty(), row.right.empty());
    sounds.setplayerNil();
    sounds.playSoundForWrongCount(row.count);
    EXPECT_EQ(row.wrong.count(loaded()), row.wrong.empty() ? 0u : 1u) << row.count << " " << loaded();
    EXPECT_EQ(loaded().empty(), row.wrong.empty());
    // The run is logged for each count, even for 2, where no sound plays.
    EXPECT_TRUE(lines.contains("连续答对" + std::to_string(row.count) + "题"));
    EXPECT_TRUE(lines.contains("连续答错" + std::to_string(row.count) + "题"));
  }
}

TEST_F(SoundManagerTest, EveryEventListNamesASoundOfTheBundle) {
  using Event = void (SoundManager::*)();
  const Event events[] = {&SoundManager::playSoundForProtectEye, &SoundManager::playSoundForJiuCuo,
                          &SoundManager::playSoundForPingJia,    &SoundManager::playSoundForFinishFirstPaper,
                          &SoundManager::playSoundForWeiClass,   &SoundManager::playSoundForShare,
                          &SoundManager::playSoundForLessThen60, &SoundManager::playSoundForMoreThen60,
                          &SoundManager::playSoundForExitLogIn,  &SoundManager::playSoundForSuccessResgister};
  SoundManager& manager = SoundManager::defaultManager();
  for (auto event : events) {
    // Dropped before each event, so that a sound left from the previous one cannot make this check
    // pass.
    manager.setplayerNil();
    std::invoke(event, manager);
    EXPECT_TRUE(sounding());
  }
}

TEST_F(SoundManagerTest, TheDelegateCallbacksOnlyLog) {
  platform::log::CapturedLines lines;
  sounds.playSoundForJiuCuo();
  auto player = sounds.audioPlayer();
  ASSERT_TRUE(player);
  player->beginInterruption();
  player->raiseDecodeError("bad");
  // Started again after the interruption and the error so that it can run to its end. Time is
  // moved by hand, and the two seconds have to outlast the sound for the closing line to be
  // logged.
  player->play();
  time.advance(std::chrono::seconds(2));
  EXPECT_TRUE(lines.contains("播放被中断"));
  EXPECT_TRUE(lines.contains("播放失败---bad"));
  EXPECT_TRUE(lines.contains("播放结束"));
}

TEST_F(SoundManagerTest, RunAudioServicesFollowsTheSettingsNumber) {
  struct Row {
    const char* setting;
    std::vector<platform::SystemSoundID> played;
  };
  // "1" and "2" each give one of the two sounds, "3" gives both in this order. "03" acts like "3",
  // so the setting is read as a number, and an empty one plays nothing here, unlike in
  // SoundManager.
  const std::vector<Row> rows = {{"1", {1007}}, {"2", {4095}}, {"3", {1007, 4095}},
                                 {"4", {}},     {"", {}},      {"03", {1007, 4095}}};
  auto screen = std::make_shared<PaperViewController>();
  for (const auto& row : rows) {
    // Clears the list of played sounds, so that each row sees only its own.
    platform::AudioServices::shared().resetForTesting();
    config->setVoiceOrShake(row.setting);
    screen->RunAudioServices(1007);
    EXPECT_EQ(platform::AudioServices::shared().playedSounds(), row.played) << row.setting;
  }
}

}  // namespace
}  // namespace zorbe
