/*
 * Answers from the current network state whether local Wi-Fi or, failing that, the internet is
 * reachable.
 */
#include "app/Util.h"
#include "platform/net/Reachability.h"

namespace zorbe {

bool Util::reachable() {
  using platform::Reachability;
  return Reachability::localWiFiStatus() != Reachability::Status::NotReachable ||
         Reachability::internetStatus() != Reachability::Status::NotReachable;
}

}  // namespace zorbe
