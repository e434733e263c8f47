/*
 * Builds invite addresses and reads the friend's id back from a scanned one. Both directions use
 * the same host setting and the same "userid=" key, so a change to either must be made on both
 * sides.
 */
#include "social/InviteLink.h"

#include "app/AppSettings.h"
#include "platform/net/Url.h"
#include "social/FriendsListCache.h"

namespace zorbe {

std::string InviteLink::withoutMark(const std::string& userID) {
  return AppSettings::shared().downloadHost() + "/app/evembo.html?userid=" + platform::Url::encode(userID);
}

std::string InviteLink::of(const std::string& userID) { return withoutMark(userID) + "&t=1"; }

std::optional<std::string> InviteLink::friendIDOfScan(const std::string& scanned) {
  const std::string host = AppSettings::shared().downloadHost();
  // An empty host would count as the beginning of any text, so it is turned away first.
  if (host.empty() || scanned.compare(0, host.size(), host) != 0) return std::nullopt;
  // The host must end where the download host ends: a path, a query or nothing follows.
  if (scanned.size() > host.size()) {
    const char next = scanned[host.size()];
    if (next != '/' && next != '?' && next != '#') return std::nullopt;
  }
  const std::string key = "userid=";
  const auto at = scanned.find(key);
  if (at == std::string::npos) return std::nullopt;
  const auto start = at + key.size();
  const auto end = scanned.find('&', start);
  // In "userid=42&t=1" start is 7 and end is 9, which gives "42".
  std::string id = scanned.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!isDigitsID(id)) return std::nullopt;
  return id;
}

}  // namespace zorbe
