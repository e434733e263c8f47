#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/Url.h"

namespace zorbe::platform {

namespace {

std::atomic<bool> forced{false};

// Interfaces other than loopback that are up and running.
std::set<std::string> interfacesUp() {
  std::set<std::string> names;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return names;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    unsigned flags = entry->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK) && entry->ifa_name) {
      names.insert(entry->ifa_name);
    }
  }
  freeifaddrs(list);
  return names;
}

// Whether the kernel's IPv4 routing table has a usable route through one of `interfaces`.
bool routeThrough(const std::set<std::string>& interfaces) {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // column titles
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway;
    unsigned flags = 0;
    fields >> name >> destination >> gateway >> std::hex >> flags;
    if ((flags & 0x1 /* RTF_UP */) && interfaces.contains(name)) return true;
  }
  return false;
}

// The service hosts are mapped to a loopback address (the stand-in service).
bool serviceOnLoopback() {
  for (const auto& [host, target] : HttpRequest::hostMap()) {
    std::string targetHost = Url::host("http://" + target);
    if (targetHost.rfind("127.", 0) == 0 || targetHost == "localhost" || targetHost == "[::1]") return true;
  }
  return false;
}

}  // namespace

Reachability::Status Reachability::internetStatus() {
  if (forced.load()) return Status::NotReachable;
  if (serviceOnLoopback() || routeThrough(interfacesUp())) return Status::ReachableViaWiFi;
  return Status::NotReachable;
}

Reachability::Status Reachability::localWiFiStatus() { return internetStatus(); }

void Reachability::setForcedOff(bool off) { forced.store(off); }

bool Reachability::forcedOff() { return forced.load(); }

}  // namespace zorbe::platform
