#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/NavHeaderView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "social/MsgModel.h"

namespace zorbe {

// A friend request's details "详细资料": the asker's details and "同意请求" / "取消".
class RequestDetailController : public platform::ViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate {
 public:
  std::string typeName() const override { return "RequestDetailController"; }
  void viewDidLoad() override;
  void back();
  void accept();

  MsgModel msgModel;
  nlohmann::ordered_json responseDic = nlohmann::ordered_json::object();
  std::weak_ptr<NavHeaderView> navView;
  std::weak_ptr<platform::Button> acceptBtn;
  std::weak_ptr<platform::TableView> table;

  long numberOfSectionsInTableView(platform::TableView&) override { return 2; }
  long numberOfRowsInSection(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                platform::IndexPath indexPath) override {
    return indexPath.section == 0 ? 75 : 50;
  }
  std::optional<double> heightForFooterInSection(platform::TableView&, long section) override {
    return section == 1 ? 130 : 1;
  }
  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView&, long section) override;

 private:
  void builtUI();
  std::shared_ptr<platform::Button> acceptButton_;
};

}  // namespace zorbe
