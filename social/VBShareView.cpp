#include "social/VBShareView.h"

#include "platform/kits/ShareKit.h"

namespace zorbe {

VBShareView::VBShareView(std::vector<std::string> studentArray, std::weak_ptr<platform::View>)
    : studentArray_(std::move(studentArray)) {
  shareToMyFriendBtn = std::make_shared<platform::Button>();
  shareToMyFriendLabel = std::make_shared<platform::Label>();
  addSubview(shareToMyFriendBtn);
  addSubview(shareToMyFriendLabel);
}

void VBShareView::showShareView(platform::View& host) {
  if (superview() != &host) host.addSubview(std::static_pointer_cast<View>(shared_from_this()));
  setHidden(false);
  showing_ = true;
}

void VBShareView::dissmissShareView() {
  setHidden(true);
  showing_ = false;
  if (auto d = delegate.lock()) d->shareCancel();
}

void VBShareView::shareWithTitle(const std::string& title, const std::string& content,
                                 const std::string& iconName, const std::string& url, int type) {
  platform::ShareKit::shared().publish({title, content, iconName, url, type});
}

}  // namespace zorbe
