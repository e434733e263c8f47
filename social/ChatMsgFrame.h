#pragma once

#include "platform/ui/Geometry.h"
#include "social/MsgModel.h"

namespace zorbe {

// The layout of one bubble row of the chat, in points from the row's top left: the time line across
// the top, the 40-point avatar and the bubble (the text measured within 200 points, 30 wider and 20
// higher), on the right for the pupil's own message and on the left for the other side's.
class ChatMsgFrame {
 public:
  static constexpr double kTextWidth = 200;
  static constexpr double kFontSize = 16;

  // Stores the message and works out every rectangle.
  void setMsgModel(const MsgModel& model);
  const MsgModel& msgModel() const { return msgModel_; }
  bool isMsgPosiRight() const { return msgPosiRight_; }

  platform::Rect timeF() const { return timeF_; }
  platform::Rect iconF() const { return iconF_; }
  platform::Rect textF() const { return textF_; }
  double cellHight() const { return cellHight_; }

 private:
  MsgModel msgModel_;
  bool msgPosiRight_ = false;
  platform::Rect timeF_, iconF_, textF_;
  double cellHight_ = 0;
};

}  // namespace zorbe
