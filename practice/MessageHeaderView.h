#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace zorbe {

// The mission centre's banner: a picture and a message of at most two lines. Setting either lays
// the banner out again.
class MessageHeaderView : public platform::View {
 public:
  explicit MessageHeaderView(platform::Rect frame);
  std::string typeName() const override { return "MessageHeaderView"; }

  const std::string& msgContent() const { return msgContent_; }
  void setMsgContent(const std::string& text);
  // The name of a bundle picture, with or without ".png".
  const std::string& msgImage() const { return msgImage_; }
  void setMsgImage(const std::string& name);

  std::shared_ptr<platform::ImageView> iconView;
  std::shared_ptr<platform::Label> msgLabel;

 private:
  void relayout();
  std::string msgContent_, msgImage_;
};

}  // namespace zorbe
