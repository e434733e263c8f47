/*
 * Shows one chat message as a table row with a time, an avatar and a bubble. The constructor
 * creates the three subviews once, with the looks that all rows share. cellWithTableView hands out
 * a reused or new cell, and setMsgFrame must follow, since it sets the positions, the text and the
 * pictures. The layout is not worked out here but taken from the ChatMsgFrame.
 */
#include "social/ChatMsgCell.h"

#include "app/ApplicationFont.h"
#include "app/PictureAddress.h"
#include "app/Single.h"
#include "content/User.h"
#include "platform/ui/ImageDownloadCache.h"
#include "platform/ui/PictureHelpers.h"

namespace zorbe {

using namespace platform;

ChatMsgCell::ChatMsgCell() : TableViewCell(TableViewCellStyle::Default, kReuseID) {
  setBackgroundColor(Color::clear());
  auto time = std::make_shared<Label>();
  time->textAlignment = TextAlignment::Center;
  time->textColor = Color::rgb255(128, 128, 128);
  time->font = Font::system(13);
  contentView()->addSubview(time);
  // The members are weak: the content view keeps the subviews alive, so setMsgFrame locks each one
  // before use.
  timeView = time;
  auto icon = std::make_shared<ImageView>();
  contentView()->addSubview(icon);
  iconView = icon;
  auto bubble = std::make_shared<Button>();
  // The bubble is a button for its background picture and insets, not for taps, so touches are
  // switched off.
  bubble->setUserInteractionEnabled(false);
  bubble->setTitleColor(Color::black());
  bubble->titleLabel()->numberOfLines = 0;
  bubble->titleLabel()->font = applicationFont(ChatMsgFrame::kFontSize);
  contentView()->addSubview(bubble);
  textView = bubble;
}

std::shared_ptr<ChatMsgCell> ChatMsgCell::cellWithTableView(TableView& table) {
  // The cast gives null both for an empty queue and for a cell of another type; either way a new
  // cell is made.
  if (auto cell = std::dynamic_pointer_cast<ChatMsgCell>(table.dequeueReusableCellWithIdentifier(kReuseID)))
    return cell;
  return std::make_shared<ChatMsgCell>();
}

ChatMsgCell::Avatar ChatMsgCell::avatarOf(const std::string& picture, bool own) {
  auto address = pictureAddress(picture);
  if (!address) return {std::nullopt, "user"};
  // True when the text starts with "/upload". Given an address, "/upload/a.png" yields "child" for
  // the other side and "user" for the pupil's own message.
  const bool uploaded = picture.rfind("/upload", 0) == 0;
  return {address, !own && uploaded ? "child" : "user"};
}

// A reused cell still carries its former row, so whatever differs between the two sides is set in
// both branches.
void ChatMsgCell::setMsgFrame(const ChatMsgFrame& frame) {
  msgFrame_ = frame;
  const MsgModel& message = frame.msgModel();
  if (auto time = timeView.lock()) {
    time->setFrame(frame.timeF());
    time->text = message.CreateTime;
  }
  if (auto icon = iconView.lock()) {
    icon->setFrame(frame.iconF());
    std::string picture = message.otherPic;
    if (frame.isMsgPosiRight()) {
      // The pupil's own avatar comes from the current user's data, not from the message, so older
      // messages show the present picture too.
      auto user = Single::sharedSingle().userInfo();
      picture = user ? user->picture : std::string();
    }
    const Avatar avatar = avatarOf(picture, frame.isMsgPosiRight());
    platform::ImageDownloadCache::shared().setImage(icon, avatar.address.value_or(""),
                                                    Picture::named(avatar.placeholder));
  }
  if (auto bubble = textView.lock()) {
    bubble->setFrame(frame.textF());
    bubble->setTitle(message.MsgContent);
    bubble->titleLabel()->font = applicationFont(ChatMsgFrame::kFontSize);
    if (frame.isMsgPosiRight()) {
      bubble->setBackgroundImage(resizedImageWithName("chat_bg_me"));
      // The wider inset is on the avatar's side. The insets add up to 30 across and 20 down, the
      // same amounts ChatMsgFrame adds to the measured text; change them together or the text will
      // wrap differently.
      bubble->contentEdgeInsets = EdgeInsets{10, 10, 10, 20};
    } else {
      bubble->setBackgroundImage(resizedImageWithName("chat_bg"));
      bubble->contentEdgeInsets = EdgeInsets{10, 20, 10, 10};
    }
  }
}

}  // namespace zorbe
