#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/Util.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"

namespace zorbe {
namespace {

using platform::HttpRequest;
using platform::Reachability;

// Puts the reachability switch and the host map back as they were, even when an assertion fails.
class NetworkStateGuard {
 public:
  NetworkStateGuard() : forcedOff_(Reachability::forcedOff()), hosts_(HttpRequest::hostMap()) {}
  ~NetworkStateGuard() {
    Reachability::setForcedOff(forcedOff_);
    HttpRequest::clearHostMap();
    for (const auto& [host, target] : hosts_) HttpRequest::mapHost(host, target);
  }
  NetworkStateGuard(const NetworkStateGuard&) = delete;
  NetworkStateGuard& operator=(const NetworkStateGuard&) = delete;

 private:
  bool forcedOff_;
  std::map<std::string, std::string> hosts_;
};

TEST(UtilReachabilityTest, FollowsTheServiceOnLoopbackAndTheSwitch) {
  NetworkStateGuard guard;
  // The service mapped to loopback (the stand-in) is reachable on any machine, network or not.
  HttpRequest::mapHost("service.example", "127.0.0.1:8080");
  const struct {
    bool forcedOff;
    bool reachable;
  } rows[] = {{false, true}, {true, false}, {false, true}};
  for (const auto& row : rows) {
    Reachability::setForcedOff(row.forcedOff);
    EXPECT_EQ(Util::reachable(), row.reachable) << row.forcedOff;
  }
}

}  // namespace
}  // namespace zorbe
