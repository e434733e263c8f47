#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace zorbe {

// The mission centre's banner: a sentence with a picture that slides out for a moment. Its own
// layout and motion come with the mission centre; until then it shows the two and stays out.
class MessageHeaderView : public platform::View {
 public:
  MessageHeaderView();
  std::string typeName() const override { return "MessageHeaderView"; }

  void setMsgContent(const std::string& text);
  void setMsgImage(const std::string& imageName);
  const std::string& msgContent() const { return label_->text; }
  const std::string& msgImage() const { return imageName_; }

 private:
  std::shared_ptr<platform::Label> label_;
  std::shared_ptr<platform::ImageView> image_;
  std::string imageName_;
};

}  // namespace zorbe
