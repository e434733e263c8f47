#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/NavHeaderView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "social/MsgModel.h"

namespace zorbe {

class FriendRequestCell;

class FriendRequestCellDelegate {
 public:
  virtual ~FriendRequestCellDelegate() = default;
  virtual void friendRequestCellAcceptButtonDidClick(FriendRequestCell&, const MsgModel&) {}
};

// One friend request: the asker's name, the request's text and "同意" ("已同意" once accepted).
class FriendRequestCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "FriendRequest";
  FriendRequestCell();
  std::string typeName() const override { return "FriendRequestCell"; }
  static std::shared_ptr<FriendRequestCell> cellWithTableView(platform::TableView& table);
  void setMsgModel(const MsgModel& model);
  void acceptBtnClick();
  // Back to an open request that takes touches (a refused or lost confirmation).
  void resetAccept();

  MsgModel msgModel;
  std::weak_ptr<FriendRequestCellDelegate> delegate;
  std::shared_ptr<platform::ImageView> iconView;
  std::shared_ptr<platform::Label> nameLabel, describeLabel;
  std::shared_ptr<platform::Button> acceptBtn;
};

// The accept road of a friend request: "/user/confirmfriend" with the asker's "FriendID" (digits
// from the request's "expandInfo", else nothing is sent and the failure alert shows), then the
// request marked replied, the tick "同意添加对方为好友" and the greeting chat message to the asker.
class FriendAccept {
 public:
  // The asker's id of a request: "FriendID" of its expandInfo when that is an object and the id
  // is digits.
  static std::optional<std::string> friendIDOf(const MsgModel& request);
  // Runs the road; `accepted` hears on the main thread whether the confirmation was taken.
  static void accept(const MsgModel& request, bool showsBusyOverlay,
                     std::function<void(bool accepted)> accepted);
  static constexpr const char* kGreeting = "我已同意你的好友添加请求，现在我们可以开始聊天了！";
};

// The friend requests "好友请求": every kind-8 root message of the pupil, newest first, marked
// read each time the list comes into view.
class FriendRequestController : public platform::ViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate,
                                public FriendRequestCellDelegate {
 public:
  std::string typeName() const override { return "FriendRequestController"; }
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void back();

  std::vector<MsgModel> friendRequests;
  std::weak_ptr<platform::TableView> table;
  std::shared_ptr<NavHeaderView> navHeaderView;

  long numberOfRowsInSection(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return 60;
  }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;
  void friendRequestCellAcceptButtonDidClick(FriendRequestCell& cell, const MsgModel& model) override;

 private:
  void readRequests();
};

}  // namespace zorbe
