/*
 * Checks the audio player and the system sound recorder without real sound. Small MPEG and wave
 * files are built in memory, and playback is measured on a manual clock, so a player finishes only
 * when a test moves time past its length. A recording delegate turns callbacks into a list of
 * words, which lets the tests compare both what was reported and in which order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kits/AudioPlayer.h"
#include "platform/kits/AudioServices.h"
#include "platform/store/Sandbox.h"
#include "tests/support/ManualTime.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::platform {
namespace {

using namespace std::chrono_literals;

// MPEG-1 layer III frames, 32 kbit/s at 44.1 kHz: 104 bytes, 1152 samples each.
std::string silentMp3(int frames) {
  // The size follows from the format: 144 * 32000 / 44100 is 104.49, cut to 104 bytes. The next
  // header must start exactly there, or a reader stepping from frame to frame loses its place.
  std::string frame(104, '\0');
  frame[0] = '\xFF';
  frame[1] = '\xFB';
  frame[2] = '\x10';
  frame[3] = '\xC4';
  std::string out;
  for (int i = 0; i < frames; ++i) out += frame;
  return out;
}

// Keeps callbacks in arrival order, so a missing, repeated or early one shows up in a single
// comparison.
class Recorder : public AudioPlayerDelegate {
 public:
  void audioPlayerDidFinishPlaying(AudioPlayer&, bool ok) override {
    events.push_back(ok ? "finished" : "failed");
  }
  void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const std::string& error) override {
    events.push_back("error " + error);
  }
  void audioPlayerBeginInterruption(AudioPlayer&) override { events.push_back("begin"); }
  void audioPlayerEndInterruption(AudioPlayer&) override { events.push_back("end"); }
  std::vector<std::string> events;
};

class AudioPlayerTest : public ::testing::Test {
 protected:
  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    const auto path = Sandbox::documents() / name;
    EXPECT_TRUE(writeFileAtomically(path, bytes));
    return path;
  }
  TestSandbox sandbox_;
  test::ManualTime time_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(AudioPlayerTest, ReadsTheDurationOfMpegFramesAndWave) {
  const double frame = 1152.0 / 44100;
  // A ten-byte tag header whose last byte gives a body of 5 bytes, matching the five letters. The
  // reader must skip all 15 bytes to find the first frame.
  std::string id3 = std::string("ID3\x03\x00\x00\x00\x00\x00\x05", 10) + "xxxxx";
  // The explicit lengths are needed because the text contains zero bytes, at which a plain
  // conversion would stop. No samples follow the data header, so the one second comes from the
  // sizes stated in the headers alone.
  std::string wave = std::string("RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20) +
                     std::string("\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0", 16) +
                     std::string("data\x80\x3e\0\0", 8);  // 16,000 bytes at 16,000 a second
  struct Row {
    std::string bytes;
    std::optional<double> seconds;
  };
  // Text after the last frame adds no time, and input without usable audio gives no value instead
  // of a length of zero.
  const std::vector<Row> rows = {
      {silentMp3(20), 20 * frame},
      {id3 + silentMp3(3), 3 * frame},
      {silentMp3(2) + "trailing text", 2 * frame},
      {wave, 1.0},
      {"plain text, no audio", std::nullopt},
      {"", std::nullopt},
      {std::string("\xFF\xFF\xFF\xFF", 4), std::nullopt},  // a bad header
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto seconds = AudioPlayer::audioDuration(rows[i].bytes);
    ASSERT_EQ(seconds.has_value(), rows[i].seconds.has_value()) << i;
    if (seconds) {
      EXPECT_NEAR(*seconds, *rows[i].seconds, 1e-9) << i;
    }
  }
}

TEST_F(AudioPlayerTest, AMissingOrSilentFileDoesNotOpen) {
  std::string error;
  EXPECT_FALSE(AudioPlayer::initWithContentsOfURL(Sandbox::documents() / "none.mp3", &error));
  EXPECT_NE(error, "");
  error.clear();
  EXPECT_FALSE(AudioPlayer::initWithContentsOfURL(file("note.mp3", "not audio"), &error));
  EXPECT_NE(error, "");
}

TEST_F(AudioPlayerTest, PlaysForItsDurationOnTheClockAndPausesAndStops) {
  // Playing 0.5 s before and 0.5 s after the pause makes 1.0 s, just short of the end. The further
  // 0.1 s passes 1.045 s and brings the one finish callback.
  auto player = AudioPlayer::initWithContentsOfURL(file("s.mp3", silentMp3(40)));  // about 1.045 s
  ASSERT_TRUE(player);
  player->delegate = recorder_;
  player->play();
  EXPECT_TRUE(player->isPlaying());
  time_.advance(500ms);
  player->pause();
  // Far longer than the file, so a clock that kept running during the pause would finish here.
  time_.advance(10s);
  EXPECT_TRUE(recorder_->events.empty());
  player->play();
  time_.advance(500ms);
  EXPECT_TRUE(recorder_->events.empty()) << "the paused half second still to play";
  time_.advance(100ms);
  EXPECT_EQ(recorder_->events, std::vector<std::string>{"finished"});
  EXPECT_FALSE(player->isPlaying());

  // Playing after the end is allowed, and a stop must cancel the pending finish: the list still
  // has one entry after five more seconds.
  player->play();
  player->stop();
  time_.advance(5s);
  EXPECT_EQ(recorder_->events.size(), 1u);
  // Counts calls to play, including the resume after the pause.
  EXPECT_EQ(player->playCount(), 3);
}

TEST_F(AudioPlayerTest, TestsRaiseDecodingErrorsAndInterruptions) {
  auto player = AudioPlayer::initWithContentsOfURL(file("s.mp3", silentMp3(40)));
  ASSERT_TRUE(player);
  player->delegate = recorder_;
  player->play();
  player->beginInterruption();
  EXPECT_FALSE(player->isPlaying());
  player->endInterruption();
  player->raiseDecodeError("bad frame");
  // Longer than the whole file, so a player left running after the interruption and the error
  // would add "finished" to the list.
  time_.advance(5s);
  EXPECT_EQ(recorder_->events, (std::vector<std::string>{"begin", "end", "error bad frame"}));
}

TEST(AudioServices, RecordsSystemSoundsAndVibrations) {
  auto& services = AudioServices::shared();
  // The recorder is shared by the whole process, so sounds played by earlier tests must be cleared
  // first.
  services.resetForTesting();
  services.playSystemSound(1007);
  services.playSystemSound(kSystemSoundIDVibrate);
  EXPECT_EQ(services.playedSounds(), (std::vector<SystemSoundID>{1007, 4095}));
  services.resetForTesting();
  EXPECT_TRUE(services.playedSounds().empty());
}

}  // namespace
}  // namespace zorbe::platform
