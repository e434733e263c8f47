#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace zorbe {

// What a screen shows for a service's refusal: the reply's "msg" when it is a text other than empty
// and "ok", else the general "服务器繁忙,请稍后再试".
class ReplyText {
 public:
  static constexpr const char* kBusy = "服务器繁忙,请稍后再试";
  static std::string refusal(const nlohmann::ordered_json& reply);
  // The reply's "msg" as text ("" when there is none or it is not a text).
  static std::string msg(const nlohmann::ordered_json& reply);
  // A plain alert titled `title` with the one button "确定".
  static void alert(const std::string& title, const std::string& message);
};

}  // namespace zorbe
