#pragma once

#include <optional>
#include <string>

namespace zorbe {

// How the registration and conversion screens read a scanned text: a paper code (a JSON object
// whose "T" is the text "08"), an invite link (a whole "http:..." or "ssid:..." text whose
// "userid=" is followed by the inviter's digits, up to "&" or the end), or a text of somebody else.
class InviteScan {
 public:
  enum class Kind { PaperCode, Invite, Unknown };
  struct Reading {
    Kind kind = Kind::Unknown;
    long long paperID = 0;  // PaperCode: the object's "ID" as an integer (the alert's tag)
    std::string inviterID;  // Invite: the inviter's id
  };
  static Reading read(const std::string& scanned);

  // Shows what the reading means: the paper-code question, the link's alert with `linkMessage`
  // ("已成功建立关联，请完成注册！" or "…转正！"), or the refusal "该内容非卓禾提供".
  static void show(const Reading& reading, const std::string& scanned, const std::string& linkMessage);
};

}  // namespace zorbe
