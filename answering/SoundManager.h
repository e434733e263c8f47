#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RandomSource.h"
#include "platform/kits/AudioPlayer.h"

namespace zorbe {

// The one player of spoken feedback. Given sound names (a name without an extension means ".mp3";
// with several dots the text before the first is the name and the text after it up to the next dot
// the extension), it keeps those the bundle has, picks one at random and plays it, unless the
// pupil's feedback setting `voiceOrShake` is "2" (vibration only) or "4" (neither). Each request
// replaces the sound before it. The event lists name the application's recordings. Main thread.
class SoundManager : public platform::AudioPlayerDelegate, public std::enable_shared_from_this<SoundManager> {
 public:
  static SoundManager& defaultManager();
  static std::shared_ptr<SoundManager> shared();

  // The pick among the found sounds; the program's source unless a test sets one.
  std::shared_ptr<platform::RandomSource> randomSource = platform::RandomSource::shared();

  // The bundle path of a sound name, empty when the bundle has none (or the name is empty).
  static std::filesystem::path pathOfSound(const std::string& name);
  void playSoundWithID(const std::vector<std::string>& names);
  void play();
  void stop();
  void restartPlay() {}
  void setplayerNil() { audioPlayer_.reset(); }
  // The sound loaded by the last request that found one (null before or when it could not open).
  const std::shared_ptr<platform::AudioPlayer>& audioPlayer() const { return audioPlayer_; }
  bool isSoundPlaying = false;

  void playSoundForProtectEye();
  void playSoundForJiuCuo();
  void playSoundForPingJia();
  void playSoundForFinishFirstPaper();
  void playSoundForWeiClass();
  void playSoundForShare();
  void playSoundForLessThen60();
  void playSoundForMoreThen60();
  void playSoundForExitLogIn();
  void playSoundForSuccessResgister();
  void playSoundForLogIn();
  void playSoundForWrongCount(unsigned long count);
  void playSoundForRigntCount(unsigned long count);

  // The sign-in greeting's list for today (the process clock, the current time zone): a holiday of
  // the solar table, else of the lunar table, else the everyday greetings.
  static std::vector<std::string> greetingSounds();

  // AudioPlayerDelegate: each only logs.
  void audioPlayerDidFinishPlaying(platform::AudioPlayer&, bool) override;
  void audioPlayerDecodeErrorDidOccur(platform::AudioPlayer&, const std::string& error) override;
  void audioPlayerBeginInterruption(platform::AudioPlayer&) override;
  void audioPlayerEndInterruption(platform::AudioPlayer&) override;

 private:
  SoundManager() = default;
  std::shared_ptr<platform::AudioPlayer> audioPlayer_;
};

}  // namespace zorbe
