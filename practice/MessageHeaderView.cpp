#include "practice/MessageHeaderView.h"

#include "platform/ui/Picture.h"

namespace zorbe {

using platform::Rect;

MessageHeaderView::MessageHeaderView() : platform::View(Rect{0, 64, 320, 50}) {
  setIdentifier("messageHeader");
  image_ = std::make_shared<platform::ImageView>(Rect{10, 5, 40, 40});
  label_ = std::make_shared<platform::Label>(Rect{58, 0, 252, 50});
  label_->numberOfLines = 0;
  addSubview(image_);
  addSubview(label_);
  setHidden(true);
}

void MessageHeaderView::setMsgContent(const std::string& text) { label_->text = text; }

void MessageHeaderView::setMsgImage(const std::string& imageName) {
  imageName_ = imageName;
  image_->setImage(platform::Picture::named(imageName));
}

}  // namespace zorbe
