#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace zorbe::platform {

using SystemSoundID = std::uint32_t;
// The system sound id that makes the phone vibrate.
inline constexpr SystemSoundID kSystemSoundIDVibrate = 4095;

// The platform's short system sounds and vibration. Nothing sounds here: every request is recorded,
// in order, for tests and the shell. Thread-safe.
class AudioServices {
 public:
  static AudioServices& shared();

  void playSystemSound(SystemSoundID id);
  // The ids asked for since the last reset (kSystemSoundIDVibrate for a vibration).
  std::vector<SystemSoundID> playedSounds() const;
  void resetForTesting();

 private:
  mutable std::mutex mutex_;
  std::vector<SystemSoundID> played_;
};

}  // namespace zorbe::platform
