#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace zorbe::platform {

// The device's media settings, kept here (nothing reaches hardware) so that tests and the shell can
// read them: the application's audio category, the media volume and the screen brightness (both
// held within 0..1, starting at 0.5), and the application's active-state notifications, posted when
// a test or the shell asks. Thread-safe.
class MediaSettings {
 public:
  static constexpr const char* kApplicationWillResignActiveNotification =
      "UIApplicationWillResignActiveNotification";
  static constexpr const char* kApplicationDidBecomeActiveNotification =
      "UIApplicationDidBecomeActiveNotification";
  static constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";

  static MediaSettings& shared();

  std::string audioCategory() const;
  void setAudioCategory(const std::string& category);
  double volume() const;
  void setVolume(double volume);
  double brightness() const;
  void setBrightness(double brightness);
  // Every brightness set, in order (tests).
  std::vector<double> brightnessLog() const;

  // Posts the notification on the calling thread (the main thread).
  static void postWillResignActive();
  static void postDidBecomeActive();

  void resetForTesting();

 private:
  mutable std::mutex mutex_;
  std::string category_;
  double volume_ = 0.5, brightness_ = 0.5;
  std::vector<double> brightnessLog_;
};

}  // namespace zorbe::platform
