/*
 * Reads the "msg" text out of a service reply and supplies fixed wording where it has none to
 * show, so callers need not inspect the JSON first.
 */
#include "accounts/ReplyText.h"

#include <memory>

#include "platform/ui/ButtonPopup.h"

namespace zorbe {

std::string ReplyText::msg(const nlohmann::ordered_json& reply) {
  if (!reply.is_object()) return {};
  auto it = reply.find("msg");
  return it != reply.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string ReplyText::refusal(const nlohmann::ordered_json& reply) {
  const std::string text = msg(reply);
  // "ok" explains no refusal, so it is replaced as well.
  return text.empty() || text == "ok" ? std::string(kBusy) : text;
}

void ReplyText::alert(const std::string& title, const std::string& message) {
  std::make_shared<platform::AlertView>(title, message, "确定")->show();
}

}  // namespace zorbe
