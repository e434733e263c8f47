#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/NavHeaderView.h"
#include "app/ShareSheet.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

class VBShareView;

// One friend the pupil invited.
class InvitedPerson {
 public:
  InvitedPerson() = default;
  // From the "Student" object of one invitations element; a missing key leaves the field empty.
  explicit InvitedPerson(const nlohmann::ordered_json& student);
  std::string name, icon;
  // The persons of an invitations reply: one per element of "data" (an element without a
  // "Student" object gives an empty person); none for anything else.
  static std::vector<InvitedPerson> listOf(const nlohmann::ordered_json& reply);
};

// The cell of an invited friend: picture and name in 45 × 55 points.
class InvitedPersonCell : public platform::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "InvitedPersonCell";
  explicit InvitedPersonCell(std::string reuseIdentifier = kReuseIdentifier);
  std::string typeName() const override { return "InvitedPersonCell"; }
  void setInvitedPerson(const InvitedPerson& person);
  InvitedPerson invitedPerson;
  std::shared_ptr<platform::ImageView> iconView;
  std::shared_ptr<platform::Label> nameLabel;
};

// The own QR code page "我的二维码": the code of the invite link, the friends the pupil invited
// ("/user/getmyinvite", the first 100) and the invitation through the share sheet (without "我的好友").
// Leaving the page cancels the invitations request.
class myErWeiMaViewController : public platform::ViewController,
                                public platform::HttpRequestDelegate,
                                public platform::CollectionViewDataSource,
                                public platform::CollectionViewDelegate,
                                public ShareDelegate {
 public:
  static constexpr const char* kPageName = "我的二维码页面";
  static constexpr const char* kShareTitle = "e卓禾-移动学习利器！";
  static constexpr const char* kShareText =
      "我正在e卓禾-个性化学习app做题，随时随地学习，更有效利用零散时间 下载地址";
  static constexpr int kInviteTag = 1;
  ~myErWeiMaViewController() override;
  std::string typeName() const override { return "myErWeiMaViewController"; }
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void back();
  void share();

  bool answers(ShareOperation operation) const override { return operation == ShareOperation::ShareToNormal; }
  void shareToNormal(int platformType) override;

  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

  long numberOfItemsInSection(platform::CollectionView&, long) override;
  std::shared_ptr<platform::CollectionViewCell> cellForItemAtIndexPath(
      platform::CollectionView& view, platform::IndexPath indexPath) override;

  std::vector<InvitedPerson> invitedPersons;
  std::shared_ptr<platform::HttpRequest> request;
  std::shared_ptr<NavHeaderView> navView;
  std::weak_ptr<VBShareView> vbShareView;
  std::weak_ptr<platform::ImageView> bgImgView;
  std::weak_ptr<platform::CollectionView> invitePersonView;

 private:
  void setupQrArea();
  void showNotice(const std::string& text, double offset);
  std::shared_ptr<VBShareView> shareView_;
};

}  // namespace zorbe
