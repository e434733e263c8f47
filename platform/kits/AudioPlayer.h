#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace zorbe::platform {

class AudioPlayer;

// What a file audio player tells its delegate, on the main run loop.
class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AudioPlayer&, bool /*successfully*/) {}
  virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const std::string& /*error*/) {}
  virtual void audioPlayerBeginInterruption(AudioPlayer&) {}
  virtual void audioPlayerEndInterruption(AudioPlayer&) {}
};

// The platform's player of one sound file. Nothing reaches a loudspeaker here: opening reads the
// file's MPEG audio frames (after an ID3v2 tag) or a WAVE header for its duration, and playing runs
// that duration on the main run loop's clock, after which the delegate hears that it finished.
// Tests raise decoding errors and interruptions. Main thread only.
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
 public:
  // The player of a file; null, with `error` set, when the file is missing or holds no audio.
  static std::shared_ptr<AudioPlayer> initWithContentsOfURL(const std::filesystem::path& file,
                                                            std::string* error = nullptr);
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  const std::filesystem::path& url() const { return url_; }
  double duration() const { return duration_; }
  bool isPlaying() const { return timer_ != 0; }
  // How many times play started the sound.
  int playCount() const { return playCount_; }

  std::weak_ptr<AudioPlayerDelegate> delegate;

  bool prepareToPlay() { return true; }
  // Starts (or restarts after a pause or a stop) the sound from its current time.
  bool play();
  void pause();
  // Stops and goes back to the start.
  void stop();

  // --- tests ---
  void raiseDecodeError(const std::string& error);
  void beginInterruption();
  void endInterruption();

  // The duration in seconds of the audio in `bytes` (MPEG audio frames or WAVE); nullopt when it
  // holds none.
  static std::optional<double> audioDuration(const std::string& bytes);

 private:
  AudioPlayer(std::filesystem::path url, double duration) : url_(std::move(url)), duration_(duration) {}
  void finish();
  std::filesystem::path url_;
  double duration_;
  double elapsedBeforeStart_ = 0;
  TimePoint startedAt_{};
  TimerId timer_ = 0;
  int playCount_ = 0;
};

}  // namespace zorbe::platform
