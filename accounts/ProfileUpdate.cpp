/*
 * Builds the request that writes one field group to a pupil's profile, and judges the reply by its
 * "msg" text, which must match one of two success words exactly.
 */
#include "accounts/ProfileUpdate.h"

#include "accounts/ReplyText.h"
#include "app/ServiceEndpoints.h"

namespace zorbe {

ServiceRequest ProfileUpdate::request(const std::string& userID, const nlohmann::ordered_json& group) {
  ServiceRequest request(endpoints::user_updatestudent);
  request.field("UserID", userID).fields(group);
  return request;
}

bool ProfileUpdate::isAccepted(const ServiceOutcome& outcome) {
  if (outcome.isTransportFailure() || !outcome.json.is_object()) return false;
  const std::string msg = ReplyText::msg(outcome.json);
  return msg == "ok" || msg == "更新成功";
}

}  // namespace zorbe
