#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/store/Sandbox.h"

namespace zorbe::bench {

// The sandbox at `root`, with a settings object and the pupil `userID` of grade 7 signed in; returns
// the settings so that a benchmark can give them a token.
inline std::shared_ptr<SystemConfig> signInBenchPupil(const std::filesystem::path& root,
                                                      const std::string& userID = "7") {
  platform::Sandbox::setRoot(root, ZORBE_DEFAULT_BUNDLE_DIR);
  Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
  auto config = std::make_shared<SystemConfig>();
  Single::sharedSingle().setSystemConfig(config);
  auto user = std::make_shared<User>();
  user->userID = userID;
  user->gradeID = "7";
  Single::sharedSingle().setUserInfo(user);
  return config;
}

}  // namespace zorbe::bench
