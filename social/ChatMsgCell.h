#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "social/ChatMsgFrame.h"

namespace zorbe {

// One bubble row of the chat (reuse id "chatMsg"): the time, the avatar and the bubble with the
// text, placed by its ChatMsgFrame.
class ChatMsgCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseID = "chatMsg";
  ChatMsgCell();
  std::string typeName() const override { return "ChatMsgCell"; }

  // A reused cell of the table, or a new one.
  static std::shared_ptr<ChatMsgCell> cellWithTableView(platform::TableView& table);
  // The avatar of a picture text: the address to load and the picture that stands in meanwhile
  // ("child" for another user's uploaded picture, else "user"; "user" alone without an address).
  struct Avatar {
    std::optional<std::string> address;
    std::string placeholder;
  };
  static Avatar avatarOf(const std::string& picture, bool own);

  void setMsgFrame(const ChatMsgFrame& frame);
  const ChatMsgFrame& msgFrame() const { return msgFrame_; }

  std::weak_ptr<platform::Label> timeView;
  std::weak_ptr<platform::ImageView> iconView;
  std::weak_ptr<platform::Button> textView;

 private:
  ChatMsgFrame msgFrame_;
};

}  // namespace zorbe
