#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/NavHeaderView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "social/ReturnUsers.h"

namespace zorbe {

// The friend list "我的好友". Each appearance shows the list cached from the last fetch at once,
// starts the message fetch and a fetch of every friend (one page of up to 10000); a reply that
// replaces the cache (FriendsListCache::replacesCache) is shown as soon as it is stored while the
// screen lives. A tap opens the chat with the friend, or, in share mode (`fromShare` with the share
// body `postDic`), sends the share to that friend, tells the outcome and closes the list.
class MyFriendController : public platform::ViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
 public:
  std::string typeName() const override { return "MyFriendController"; }
  void setFromShare(bool value) { fromShare = value; }
  void setPostDic(const nlohmann::ordered_json& value) { postDic = value; }

  bool fromShare = false;
  nlohmann::ordered_json postDic = nlohmann::ordered_json::object();
  ReturnUsers users;
  std::weak_ptr<platform::TableView> table;
  std::weak_ptr<platform::Button> noFriendView;
  std::shared_ptr<NavHeaderView> navHeaderView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // Shows `users`: the empty-list button when "Count" is 0, else the table (the previous build's
  // button or table removed first).
  void builtUI();
  void addFriend();
  void back();
  // Reads the current user's cache into `users` and shows it.
  void showCachedList();
  // Whether a share reply counts as shared: "ID" of 1 or more, a number or a text of digits.
  static bool shareSucceeded(const nlohmann::ordered_json& reply);

  long numberOfRowsInSection(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return 50;
  }
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  void fetchFriends();
  void share(const std::string& friendID);
};

}  // namespace zorbe
