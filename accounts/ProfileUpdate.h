#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/ServiceRequest.h"

namespace zorbe {

// The profile update "/user/updatestudent": the pupil's "UserID" and one field group (region,
// grade, school system, stream, name, e-mail, sex, birthday or picture), with the saved token.
class ProfileUpdate {
 public:
  static ServiceRequest request(const std::string& userID, const nlohmann::ordered_json& group);
  // Accepted when the reply is a JSON object whose "msg" is "ok" or "更新成功".
  static bool isAccepted(const ServiceOutcome& outcome);
};

}  // namespace zorbe
