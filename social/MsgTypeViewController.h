#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/NavHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "social/MsgModel.h"

namespace zorbe {

// The list of one kind of message (announcements "0" or feedback "2", `msgType`, set before it is
// shown): every root message of the kind, newest first, rebuilt from the store each time it comes
// into view. A row opens its thread in the chat screen and marks it read.
class MsgTypeViewController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
 public:
  std::string typeName() const override { return "MsgTypeViewController"; }

  std::string msgType;
  std::vector<MsgModel> msgDataSource;
  std::shared_ptr<platform::TableView> msgTableView;
  std::shared_ptr<NavHeaderView> navView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void backVC();
  void UpdateMsgDataSource(const std::string& parentID);

  long numberOfRowsInSection(platform::TableView&, long) override {
    return static_cast<long>(msgDataSource.size());
  }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;
};

}  // namespace zorbe
