/*
 * Works out the rectangles and the row height of one chat message from its text, its sender and
 * the screen width.
 */
#include "social/ChatMsgFrame.h"

#include <algorithm>

#include "app/ApplicationFont.h"
#include "app/StringExtension.h"
#include "content/CurrentUser.h"
#include "platform/ui/Application.h"

namespace zorbe {

using platform::Rect;

void ChatMsgFrame::setMsgModel(const MsgModel& model) {
  msgModel_ = model;
  const double width = platform::Screen::mainScreen().bounds().width();
  timeF_ = Rect{0, 0, width, 40};
  msgPosiRight_ = model.FromUser == currentUserID();
  const double iconX = msgPosiRight_ ? width - 50 : 10;
  iconF_ = Rect{iconX, 50, 40, 40};
  const platform::Size text = sizeWithFont(model.MsgContent, applicationFont(kFontSize), {kTextWidth, 0});
  const double bubbleWidth = text.width + 30, bubbleHeight = text.height + 20;
  // On a screen 320 wide, a text 100 wide gives a bubble of 130. The pupil's own starts at 270 -
  // 10 - 130 = 130, the other side's at 10 + 50 = 60.
  textF_ = Rect{msgPosiRight_ ? iconX - 10 - bubbleWidth : iconX + 50, 50, bubbleWidth, bubbleHeight};
  cellHight_ = std::max(textF_.maxY(), iconF_.maxY()) + 10;
}

}  // namespace zorbe
