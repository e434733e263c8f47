#pragma once

namespace zorbe::platform {

// The machine's network state as it is at the moment of the call: reachable when an interface
// other than loopback is up and a route leaves through it (or, for the stand-in service on
// loopback, when the host map sends the service hosts there). Tests can switch it off.
class Reachability {
 public:
  enum class Status { NotReachable, ReachableViaWiFi, ReachableViaWWAN };

  static Status internetStatus();   // the general internet reachability
  static Status localWiFiStatus();  // the local Wi-Fi reachability
  // Forces both to NotReachable while set (tests, the shell's "network off").
  static void setForcedOff(bool off);
  static bool forcedOff();
};

}  // namespace zorbe::platform
