/*
 * Sends one add-friend request and shows its outcome. The request is built on the calling thread,
 * runs synchronously on a background queue, and its result goes back to the main queue for the
 * overlay, the alert and the callback.
 */
#include "social/AddFriendRequest.h"

#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

using namespace platform;

std::string AddFriendRequest::shownMsg(const nlohmann::ordered_json& reply) {
  if (!reply.is_object()) return {};
  const auto msg = reply.find("msg");
  return msg != reply.end() && msg->is_string() ? msg->get<std::string>() : std::string();
}

void AddFriendRequest::send(const std::string& friendUserID, std::function<void(bool accepted)> done) {
  ProgressHUD::showStatus("正在发送添加好友请求，请稍候...");
  auto request = ServiceRequest(endpoints::user_addfriend)
                     .field("frienduserid", friendUserID)
                     .withoutPersistentConnection();
  dispatchGlobal(QueuePriority::Default, [request, done = std::move(done)] {
    const ServiceOutcome outcome = request.runSynchronous();
    // A reply that is not a JSON object counts as refused, and resultValue is not asked about it.
    const bool accepted = outcome.json.is_object() && ServiceRequest::resultValue(outcome.json) != 0;
    const std::string shown = shownMsg(outcome.json);
    dispatchMain([accepted, shown, done] {
      if (accepted) {
        ProgressHUD::showSuccess(shown, 1);
      } else {
        // The busy overlay has to be taken down here; on success the tick is shown through the
        // same ProgressHUD.
        ProgressHUD::dismiss();
        std::make_shared<AlertView>("提示信息", shown, "好的")->show();
      }
      // The default `done` is an empty function, and calling that would throw.
      if (done) done(accepted);
    });
  });
}

}  // namespace zorbe
