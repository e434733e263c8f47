// The answering screen's sound and vibration feedback.
#include "answering/PaperViewController.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/kits/AudioServices.h"
#include "platform/text/Text.h"

namespace zorbe {

// Turns the stored voice-or-shake setting into feedback: 1 plays the given sound, 2 vibrates and 3
// does both. Without a configuration the setting counts as 0, and then, as for other values,
// nothing is played.
void PaperViewController::RunAudioServices(std::uint32_t systemSoundID) {
  const auto config = Single::sharedSingle().systemConfig();
  const long long setting = config ? platform::text::intValue(config->voiceOrShake()) : 0;
  auto& services = platform::AudioServices::shared();
  if (setting == 1 || setting == 3) services.playSystemSound(systemSoundID);
  if (setting == 2 || setting == 3) services.playSystemSound(platform::kSystemSoundIDVibrate);
}

}  // namespace zorbe
