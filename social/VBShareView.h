#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ShareSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace zorbe {

// The share sheet (thin for now: the friends work builds its targets and look). It shows over a
// view, hides, tells its delegate, and publishes through the sharing kit.
class VBShareView : public platform::View, public ShareSheet {
 public:
  VBShareView(std::vector<std::string> studentArray, std::weak_ptr<platform::View> host);
  std::string typeName() const override { return "VBShareView"; }

  void showShareView(platform::View& host) override;
  void dissmissShareView() override;
  bool isShowingSheet() const { return showing_; }
  // Publishes with the sharing kit.
  void shareWithTitle(const std::string& title, const std::string& content, const std::string& iconName,
                      const std::string& url, int type) override;

  std::shared_ptr<platform::Button> shareToMyFriendBtn;
  std::shared_ptr<platform::Label> shareToMyFriendLabel;

 private:
  std::vector<std::string> studentArray_;
  bool showing_ = false;
};

}  // namespace zorbe
