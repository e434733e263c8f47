/*
 * Checks that ShareKit accepts a URL only when its scheme belongs to a platform connected
 * beforehand, and that it records refused URLs as well as handled ones.
 */
#include <gtest/gtest.h>

#include "platform/kits/ShareKit.h"

namespace zorbe::platform {
namespace {

TEST(ShareKitTest, AnswersOnlyTheCallbackSchemesOfConnectedPlatforms) {
  ShareKit kit;
  EXPECT_FALSE(kit.handleOpenURL("wb1234567890://response"));  // nothing connected yet
  kit.connectSinaWeibo("1234567890", "secret", "http://www.example.com");
  kit.connectWeChat("wxABCDEF");
  kit.connectQQ("");  // an empty id adds no scheme

  const struct {
    const char* url;
    bool handled;
  } cases[] = {
      {"wb1234567890://response", true},
      {"WB1234567890://response", true},  // schemes compare without case
      {"wxabcdef://oauth", true},
      {"tencent://qzapp", false},
      {"wb123://response", false},
      {"no scheme at all", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kit.handleOpenURL(c.url), c.handled) << c.url;
  // Seven cases plus the URL tried before any platform was connected make 8.
  EXPECT_EQ(kit.openedURLs().size(), std::size(cases) + 1);
}

}  // namespace
}  // namespace zorbe::platform
