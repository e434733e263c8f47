/*
 * Checks video items, the player that runs them, and the shared volume, brightness and
 * notification helpers. Movie files are assembled from small box builders, so lengths are known
 * exactly. Items are loaded from a scripted server or from disk, or are driven by hand when only
 * the player matters. Time moves on a manual clock and completions arrive through the main loop,
 * so a test must advance one or run the other before it checks a result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/MediaSettings.h"
#include "platform/kits/Player.h"
#include "platform/kits/PlayerItem.h"
#include "platform/store/Sandbox.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinServerFixture.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::platform {
namespace {

using namespace std::chrono_literals;

// Builds one box: a big-endian 32-bit size, a four-letter type and the payload. The size includes
// the eight header bytes, so an empty "trak" box states 8. Nesting works by passing finished boxes
// as the payload.
std::string box(const std::string& type, const std::string& payload) {
  const std::uint32_t size = static_cast<std::uint32_t>(payload.size() + 8);
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((size >> shift) & 0xff);
  return out + type + payload;
}
// Writes the lowest given number of bytes, highest first: 600 in four bytes is 00 00 02 58.
std::string bigEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
  return out;
}
// A version-0 movie header with a time scale and a duration in its units.
std::string mvhd0(std::uint32_t scale, std::uint32_t duration) {
  return box("mvhd", std::string(4, '\0') + std::string(8, '\0') + bigEndian(scale, 4) +
                         bigEndian(duration, 4) + std::string(80, '\0'));
}
// Version 1 widens the two dates and the duration to eight bytes, so the time scale sits 20 bytes
// into the payload instead of 12. A reader that ignored the version byte would take it from the
// wrong place.
std::string mvhd1(std::uint32_t scale, std::uint64_t duration) {
  return box("mvhd", std::string("\x01\0\0\0", 4) + std::string(16, '\0') + bigEndian(scale, 4) +
                         bigEndian(duration, 8) + std::string(80, '\0'));
}
// Uses a scale of 1000 units a second, so 42.5 s is stored as 42500 and anything finer than a
// millisecond is cut off.
std::string movie(double seconds) {
  return box("ftyp", "isom\0\0\0\0isom") +
         box("moov", mvhd0(1000, static_cast<std::uint32_t>(seconds * 1000)));
}

TEST(PlayerItemDuration, ComesFromTheMovieHeader) {
  struct Row {
    const char* about;
    std::string bytes;
    std::optional<double> seconds;
  };
  // The length is duration divided by scale: 25 at scale 10 gives 2.5. A header that is found but
  // gives no usable length, through a scale of 0 or the all-ones duration, yields 0; a header that
  // cannot be reached yields no value. The version 1 row puts another box first, so the reader has
  // to step over it inside the movie box.
  const std::vector<Row> rows = {
      {"version 0", movie(100), 100.0},
      {"version 1", box("ftyp", "isom") + box("moov", box("trak", "") + mvhd1(600, 600ull * 3600)), 3600.0},
      {"indefinite", box("moov", mvhd0(1000, UINT32_MAX)), 0.0},
      {"no time scale", box("moov", mvhd0(0, 5000)), 0.0},
      {"a header outside the movie box", box("ftyp", "isom") + mvhd0(1000, 5000), std::nullopt},
      {"the movie box past the bytes read",
       box("ftyp", "isom") + box("mdat", std::string(100, 'x')).substr(0, 50), std::nullopt},
      {"a box of size 0 runs to the end",
       box("ftyp", "isom") + std::string("\0\0\0\0moov", 8) + mvhd0(10, 25), 2.5},
      {"a cut header", box("moov", mvhd0(1000, 5000)).substr(0, 20), std::nullopt},
      {"not a movie", "<html>not found</html>", std::nullopt},
  };
  for (const auto& row : rows) {
    const auto seconds = PlayerItem::mp4Duration(row.bytes);
    ASSERT_EQ(seconds.has_value(), row.seconds.has_value()) << row.about;
    if (seconds) {
      EXPECT_DOUBLE_EQ(*seconds, *row.seconds) << row.about;
    }
  }
}

class PlayerItemTest : public ::testing::Test {
 protected:
  // Runs the main loop until the item has left the unknown status.
  bool settled(PlayerItem& item) {
    // Loading finishes through the main loop, so it has to be run here. The predicate also covers
    // failure, because an item ends up either ready or failed.
    return RunLoop::main().runUntil([&] { return item.status() != PlayerItemStatus::Unknown; });
  }
  TestSandbox sandbox_;
  test::ManualTime time_;
};

TEST_F(PlayerItemTest, AFileOrAnAddressBecomesReadyWithItsLengthOrFails) {
  test::StandinServerFixture service({"video.zorbe.test"});
  service.script("/video/ok.mp4", standin::StandinScript::text(movie(42.5)), true);
  service.script("/video/missing.mp4", standin::StandinScript::text("no such lesson", 404), true);
  service.script("/video/page.mp4", standin::StandinScript::text("<html></html>"), true);
  service.script("/video/dropped.mp4", standin::StandinScript::dropped(), true);
  const auto file = Sandbox::documents() / "lesson.mp4";
  // The padding makes the file longer than 64 KiB, while the movie header stays at its front.
  ASSERT_TRUE(writeFileAtomically(file, movie(7) + std::string(100'000, 'x')));
  struct Row {
    std::string url;
    PlayerItemStatus status;
    double duration;
  };
  // A reply that arrives but holds no movie header fails just like a missing page, a dropped
  // connection or an absent file, and a failed item has a length of 0.
  const std::vector<Row> rows = {
      {"http://video.zorbe.test/video/ok.mp4", PlayerItemStatus::ReadyToPlay, 42.5},
      {"http://video.zorbe.test/video/missing.mp4", PlayerItemStatus::Failed, 0},
      {"http://video.zorbe.test/video/page.mp4", PlayerItemStatus::Failed, 0},
      {"http://video.zorbe.test/video/dropped.mp4", PlayerItemStatus::Failed, 0},
      {"file://" + file.string(), PlayerItemStatus::ReadyToPlay, 7},
      {"file://" + (Sandbox::documents() / "none.mp4").string(), PlayerItemStatus::Failed, 0},
  };
  for (const auto& row : rows) {
    auto item = PlayerItem::playerItemWithURL(row.url);
    std::vector<PlayerItemStatus> seen;
    // The list must end up with exactly one entry, so an item that reported a change twice would
    // be noticed.
    item->addStatusObserver([&](PlayerItem& changed) {
      EXPECT_TRUE(isMainThread());
      seen.push_back(changed.status());
    });
    EXPECT_EQ(item->status(), PlayerItemStatus::Unknown) << "never decided on the caller's thread";
    ASSERT_TRUE(settled(*item)) << row.url;
    EXPECT_EQ(item->status(), row.status) << row.url;
    EXPECT_EQ(item->duration(), row.duration) << row.url;
    EXPECT_EQ(seen, std::vector<PlayerItemStatus>{row.status}) << row.url;
  }
  const auto asked = service.requestsTo("/video/ok.mp4");
  // One load makes one request: the length is worked out from the first range without asking for
  // more.
  ASSERT_EQ(asked.size(), 1u);
  bool ranged = false;
  for (const auto& [name, value] : asked[0].headers) ranged |= name == "Range" && value == "bytes=0-65535";
  EXPECT_TRUE(ranged) << "only the first 64 KiB are asked for";
}

TEST_F(PlayerItemTest, AScriptedItemChangesOnceAndObserversCanBeRemoved) {
  auto item = PlayerItem::scriptedItem("http://x/1.mp4");
  int first = 0, second = 0;
  const auto token = item->addStatusObserver([&](PlayerItem&) { ++first; });
  item->addStatusObserver([&](PlayerItem&) { ++second; });
  item->removeStatusObserver(token);
  // Removing the same token again must do nothing, and above all must not take away the second
  // observer.
  item->removeStatusObserver(token);
  item->markReadyToPlay(std::nan(""));
  // The first outcome is final: this late failure neither alters the status nor calls the observer
  // again.
  item->markFailed("late");
  EXPECT_EQ(item->status(), PlayerItemStatus::ReadyToPlay);
  EXPECT_EQ(item->duration(), 0) << "no NaN length";
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

class PlayerTest : public ::testing::Test {
 protected:
  // The handler captures this fixture and is registered under its address, so the destructor has
  // to remove it or a later notification would reach a destroyed object. It listens without naming
  // an item, which lets one test catch the end of a replacement item.
  PlayerTest() {
    NotificationCenter::defaultCenter().addObserver(
        this, Player::kItemDidPlayToEndTimeNotification, nullptr,
        [this](const Notification& n) { ended.push_back(n.object); });
  }
  ~PlayerTest() override { NotificationCenter::defaultCenter().removeObserver(this); }
  void advance(double seconds) { time_.advance(durationFromSeconds(seconds)); }

  test::ManualTime time_;
  std::shared_ptr<PlayerItem> item = PlayerItem::scriptedItem("http://x/100.mp4");
  std::shared_ptr<Player> player = Player::playerWithPlayerItem(item);
  std::vector<const void*> ended;
};

TEST_F(PlayerTest, TimeMovesOnlyWhilePlayingAReadyItemAndStopsAtItsEnd) {
  player->play();
  advance(5);
  EXPECT_EQ(player->currentTime(), 0) << "not ready yet";
  item->markReadyToPlay(100);
  // The five seconds before the item was ready are not made up, so the position is 10 and not 15.
  advance(10);
  EXPECT_DOUBLE_EQ(player->currentTime(), 10);
  player->pause();
  advance(30);
  EXPECT_DOUBLE_EQ(player->currentTime(), 10);
  player->play();
  // Brings the position to 99, one second short of the end. The next two seconds would reach 101,
  // but the position stops at 100 and the end is announced once.
  advance(89);
  EXPECT_TRUE(ended.empty());
  advance(2);
  EXPECT_DOUBLE_EQ(player->currentTime(), 100);
  EXPECT_EQ(ended, std::vector<const void*>{item.get()});
  advance(10);
  EXPECT_EQ(ended.size(), 1u);
}

TEST_F(PlayerTest, SeeksGoToWholeSecondsWithinTheItemAndComplete) {
  item->markReadyToPlay(100);
  struct Row {
    double asked, reached;
  };
  // Fractions are dropped, not rounded, so 99.99 lands on 99. Requests outside the item go to the
  // nearest end, and a value that is not a number goes to 0.
  const Row rows[] = {{12.7, 12}, {-3, 0}, {250, 100}, {std::nan(""), 0}, {99.99, 99}};
  for (const auto& row : rows) {
    std::vector<bool> completions;
    // The callback refers to a list local to this pass, so the loop must run before the pass ends.
    player->seekToTime(row.asked, [&](bool finished) { completions.push_back(finished); });
    EXPECT_TRUE(completions.empty()) << "completes on the loop, not inside the call";
    RunLoop::main().runPending();
    EXPECT_EQ(completions, std::vector<bool>{true}) << row.asked;
    EXPECT_DOUBLE_EQ(player->currentTime(), row.reached) << row.asked;
  }
  std::vector<bool> completions;
  // Neither seek has completed when the second is made. The first still gets its callback, with
  // false, so no caller is left waiting.
  player->seekToTime(10, [&](bool finished) { completions.push_back(finished); });
  player->seekToTime(20, [&](bool finished) { completions.push_back(finished); });
  RunLoop::main().runPending();
  EXPECT_EQ(completions, (std::vector<bool>{false, true})) << "a later seek overtakes an earlier one";
}

TEST_F(PlayerTest, PeriodicObserversTickWhilePlayingUntilRemoved) {
  item->markReadyToPlay(100);
  std::vector<double> times;
  const auto token = player->addPeriodicTimeObserverForInterval(0.5, [&](double t) { times.push_back(t); });
  advance(2);
  EXPECT_TRUE(times.empty()) << "nothing while paused";
  player->play();
  // Ticks fall at 0.5, 1.0 and 1.5. The next would be at 2.0, so the extra tenth only keeps the
  // check clear of the boundary.
  advance(1.6);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times.back(), 1.5, 1e-6);
  player->removeTimeObserver(token);
  EXPECT_EQ(player->timeObserverCount(), 0u);
  advance(3);
  EXPECT_EQ(times.size(), 3u);
}

TEST_F(PlayerTest, ReplacingTheItemStartsTheNewOneAtZeroAndForgetsTheOld) {
  item->markReadyToPlay(100);
  player->play();
  advance(30);
  auto next = PlayerItem::scriptedItem("http://x/2.mp4");
  player->replaceCurrentItemWithPlayerItem(next);
  EXPECT_EQ(player->currentItem(), next);
  EXPECT_EQ(player->currentTime(), 0);
  // The player must leave no observer on the old item, or a later change there could disturb the
  // new one.
  EXPECT_EQ(item->statusObserverCount(), 0u);
  // No second play call is needed: the player was playing when the item was replaced and starts
  // once the new one is ready.
  next->markReadyToPlay(20);
  advance(21);
  EXPECT_EQ(ended, std::vector<const void*>{next.get()});
  // Having no item is a valid state, in which play is accepted and the time stays at 0.
  player->replaceCurrentItemWithPlayerItem(nullptr);
  player->play();
  advance(5);
  EXPECT_EQ(player->currentTime(), 0);
}

TEST(MediaSettings, VolumeAndBrightnessStayWithinZeroAndOne) {
  auto& media = MediaSettings::shared();
  media.resetForTesting();
  struct Row {
    double set, kept;
  };
  const Row rows[] = {{0.7, 0.7}, {1.3, 1}, {-0.2, 0}, {std::nan(""), 0}};
  for (const auto& row : rows) {
    media.setVolume(row.set);
    media.setBrightness(row.set);
    EXPECT_DOUBLE_EQ(media.volume(), row.kept);
    EXPECT_DOUBLE_EQ(media.brightness(), row.kept);
  }
  // Each call is logged with the value kept after limiting, not the one asked for, and the
  // repeated 0 is logged twice.
  EXPECT_EQ(media.brightnessLog(), (std::vector<double>{0.7, 1, 0, 0}));
  media.setAudioCategory(MediaSettings::kAudioSessionCategoryPlayback);
  EXPECT_EQ(media.audioCategory(), "AVAudioSessionCategoryPlayback");
  // The settings object is shared, so the changed values are cleared for whichever test runs next.
  media.resetForTesting();
}

TEST(MediaSettings, PostsTheActiveStateNotificationsWhenAsked) {
  std::vector<std::string> seen;
  // Only the address of this variable matters, as the identity under which both handlers are
  // registered.
  int observer = 0;
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {MediaSettings::kApplicationWillResignActiveNotification,
                           MediaSettings::kApplicationDidBecomeActiveNotification}) {
    center.addObserver(&observer, name, nullptr, [&](const Notification& n) { seen.push_back(n.name); });
  }
  MediaSettings::postWillResignActive();
  MediaSettings::postDidBecomeActive();
  // One call removes both registrations. It must happen before the function returns, because the
  // handlers refer to a local list.
  center.removeObserver(&observer);
  EXPECT_EQ(seen, (std::vector<std::string>{"UIApplicationWillResignActiveNotification",
                                            "UIApplicationDidBecomeActiveNotification"}));
}

}  // namespace
}  // namespace zorbe::platform
