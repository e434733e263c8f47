/*
 * Appends requested sound ids to one process-wide list under a lock; readers get a copy, so later
 * requests or a reset don't change it.
 */
#include "platform/kits/AudioServices.h"

namespace zorbe::platform {

AudioServices& AudioServices::shared() {
  static AudioServices services;
  return services;
}

void AudioServices::playSystemSound(SystemSoundID id) {
  std::lock_guard lock(mutex_);
  played_.push_back(id);
}

std::vector<SystemSoundID> AudioServices::playedSounds() const {
  std::lock_guard lock(mutex_);
  return played_;
}

void AudioServices::resetForTesting() {
  std::lock_guard lock(mutex_);
  played_.clear();
}

}  // namespace zorbe::platform
