#pragma once

#include <optional>
#include <string>

namespace zorbe {

// The invite link and its reading back from a scanned code.
class InviteLink {
 public:
  // The download host + "/app/evembo.html?userid=" + the id (percent-encoded as a query value:
  // digits stay as they are) + "&t=1".
  static std::string of(const std::string& userID);
  // The add-friend screen's variant: the same without "&t=1".
  static std::string withoutMark(const std::string& userID);
  // The friend's id of a scanned text: only when its scheme and host are exactly the download
  // host's (not a longer host beginning with it) and the text after the first "userid=" up to the
  // next "&" (or the end) is digits. Otherwise none.
  static std::optional<std::string> friendIDOfScan(const std::string& scanned);
};

}  // namespace zorbe
