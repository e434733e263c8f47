#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace zorbe {

// The add-friend request "/user/addfriend" that the search, the scan and the details page send:
// a busy overlay while it runs in the background, then on the main thread the service's "msg" as a
// tick overlay (1 s) when "result" is not 0, else an alert "提示信息" with that "msg" (empty without
// a reply) and "好的". The screen that sent it stays.
class AddFriendRequest {
 public:
  static void send(const std::string& friendUserID, std::function<void(bool accepted)> done = {});
  // The reply's "msg" as the friends' screens show it: the text, or empty when the reply has none
  // or holds another value there.
  static std::string shownMsg(const nlohmann::ordered_json& reply);
};

}  // namespace zorbe
