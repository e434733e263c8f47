#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ShareSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace zorbe {

// The share sheet: a dimmed backdrop over the owner's screen and a white panel of five targets
// (four messaging platforms and "我的好友") that slides up from the bottom. It tells its delegate
// the choice (held weakly: a delegate that has gone hears nothing) and publishes through the
// sharing kit's share view. The portrait sheet lays the targets in rows of three; the landscape
// one (the video player's) in one row.
class VBShareView : public platform::View, public ShareSheet {
 public:
  struct Target {
    const char* title;
    const char* icon;
    int code;
  };
  static const std::vector<Target>& targets();
  static constexpr int kMyFriendCode = 88;

  // The portrait sheet (initWithStudentArray:atVC:).
  VBShareView(std::vector<std::string> studentArray, std::weak_ptr<platform::View> host);
  // The landscape sheet (initWithHorizontalScreenAtVc:).
  static std::shared_ptr<VBShareView> horizontal();
  std::string typeName() const override { return "VBShareView"; }

  // Slides the sheet in; a sheet not yet in a view is first added over `host`.
  void showShareView(platform::View& host) override;
  void dissmissShareView() override;
  bool isShowingSheet() const { return showing_; }
  void shareWithTitle(const std::string& title, const std::string& content, const std::string& iconName,
                      const std::string& url, int type) override;
  void shareToBtnNormal(int code);
  void shareToMyFriendClick();

  std::vector<std::string> targetArray;
  std::vector<std::shared_ptr<platform::Button>> btnArray;
  std::shared_ptr<platform::Button> shareToMyFriendBtn;
  std::shared_ptr<platform::Label> shareToMyFriendLabel;
  std::shared_ptr<platform::View> panel;
  platform::Rect restingFrame;

 private:
  struct Landscape {};
  explicit VBShareView(Landscape);
  void build(bool landscape);
  void addTarget(const Target& target, platform::Rect frame, double side);
  std::vector<std::string> studentArray_;
  bool showing_ = false;
  bool built_ = false;
};

}  // namespace zorbe
