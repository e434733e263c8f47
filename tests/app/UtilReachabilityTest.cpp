#include <gtest/gtest.h>

#include "app/Util.h"
#include "platform/net/Reachability.h"

namespace zorbe {
namespace {

using platform::Reachability;

TEST(UtilReachabilityTest, FollowsThePlatformStatusAndItsSwitch) {
  const bool expected = Reachability::internetStatus() != Reachability::Status::NotReachable ||
                        Reachability::localWiFiStatus() != Reachability::Status::NotReachable;
  EXPECT_EQ(Util::reachable(), expected);
  Reachability::setForcedOff(true);
  EXPECT_FALSE(Util::reachable());
  Reachability::setForcedOff(false);
  EXPECT_EQ(Util::reachable(), expected);
}

}  // namespace
}  // namespace zorbe
