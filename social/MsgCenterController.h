#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/NavHeaderView.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "social/MsgModel.h"

namespace zorbe {

// The message centre "我的消息": one row for the newest announcement, the newest feedback thread and
// the newest friend request, then one row per chat partner, each with its unread number. It shows
// the stored rows whenever it comes into view and fetches new messages once when its view is built.
// Whoever opens it makes it with plain construction and pushes it.
class MsgCenterController : public platform::ViewController,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public platform::HttpRequestDelegate {
 public:
  static constexpr int kFetchTag = 1001;
  std::string typeName() const override { return "MsgCenterController"; }
  ~MsgCenterController() override;

  std::vector<MsgModel> msgDataSource;
  std::shared_ptr<platform::TableView> msgTableView;
  std::shared_ptr<NavHeaderView> navView;
  std::shared_ptr<platform::HttpRequest> getMsgRequest;
  std::shared_ptr<platform::ProgressHUD> hud;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void backVC();

  // Rebuilds the rows of the current user from the store and reloads the table.
  void UpdateMsgDataSource(const std::string& parentID);
  // Starts the fetch of new messages, for the user and with the token of this moment.
  void getMsgInterface();
  void requestFinished(const std::shared_ptr<platform::HttpRequest>& request) override;
  void requestFailed(const std::shared_ptr<platform::HttpRequest>& request) override;

  long numberOfRowsInSection(platform::TableView&, long) override {
    return static_cast<long>(msgDataSource.size());
  }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

 private:
  std::string fetchUserID_;
};

}  // namespace zorbe
