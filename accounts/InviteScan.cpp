/*
 * Sorts scanned text into a paper code, an invitation or unknown content, and shows the matching
 * alert. Reading tries the JSON form first and the link form second; text that fits neither leaves
 * the reading as constructed. Showing depends only on the reading's kind and the texts passed in.
 */
#include "accounts/InviteScan.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "app/ServiceRequest.h"
#include "platform/net/Url.h"
#include "platform/text/Regex.h"
#include "platform/text/Text.h"
#include "platform/ui/ButtonPopup.h"

namespace zorbe {

using nlohmann::ordered_json;

InviteScan::Reading InviteScan::read(const std::string& scanned) {
  Reading reading;
  const ordered_json json = ServiceRequest::parseReply(scanned);
  if (json.is_object() && json.contains("T") && json["T"].is_string() &&
      json["T"].get<std::string>() == "08") {
    reading.kind = Kind::PaperCode;
    // Without an "ID" the text still counts as a paper code, with paper id 0.
    reading.paperID =
        json.contains("ID") ? platform::text::integerValue(platform::text::valueText(json, "ID")) : 0;
    return reading;
  }
  static const platform::Regex link("http+:[^\\s]*|ssid+:[^\\s]*");
  if (!link.matchesWhole(scanned)) return reading;
  const std::string key = "userid=";
  const auto at = scanned.find(key);
  if (at == std::string::npos) return reading;
  const auto start = at + key.size();
  const auto end = scanned.find('&', start);
  // The id ends at the next '&' or at the end of the text: "userid=42&a=1" gives "42".
  const std::string id = scanned.substr(start, end == std::string::npos ? std::string::npos : end - start);
  static const platform::Regex digits("[0-9]+");
  // The pattern needs at least one digit, so an empty id is turned down as well.
  if (!digits.matchesWhole(id) || !platform::Url::isWellFormedId(id)) return reading;
  reading.kind = Kind::Invite;
  reading.inviterID = id;
  return reading;
}

void InviteScan::show(const Reading& reading, const std::string& scanned, const std::string& linkMessage) {
  using platform::AlertView;
  switch (reading.kind) {
    case Kind::PaperCode: {
      auto alert = std::make_shared<AlertView>("卓禾二维码", "是否加载该试卷", "确认",
                                               std::vector<std::string>{"取消"});
      // The tag carries the paper id, which the alert's text does not contain.
      alert->tag = static_cast<long>(reading.paperID);
      alert->show();
      break;
    }
    case Kind::Invite:
      std::make_shared<AlertView>("提示", linkMessage, "好的", std::vector<std::string>{"取消"})->show();
      break;
    case Kind::Unknown:
      std::make_shared<AlertView>("该内容非卓禾提供", scanned, "确定")->show();
      break;
  }
}

}  // namespace zorbe
