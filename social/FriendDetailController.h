#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/NavHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// The details page "详细资料" of another user: picture, name, place and question count from
// "/report/getuserdoquestioninfo/{id}", with "添加好友" (opened from a ranking) or "删除好友". An id
// that is not digits sends nothing: the page stays empty and a delete shows the cross.
class FriendDetailController : public platform::ViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
 public:
  std::string typeName() const override { return "FriendDetailController"; }
  void setUerID(const std::string& value) { uerID = value; }
  void setFromRank(bool value) { fromRank = value; }
  void setIconName(const std::string& value) { iconName = value; }
  std::string uerID;
  bool fromRank = false;
  std::string iconName;
  nlohmann::ordered_json responseDic = nlohmann::ordered_json::object();
  std::weak_ptr<NavHeaderView> navView;
  std::weak_ptr<platform::TableView> table;

  void viewDidLoad() override;
  void getDetailInfo();
  void builtUI();
  void addfriend();
  void deleteBtnClick();
  void back();

  // The person's panel (section 0) of a details reply, shared with the request details.
  static std::shared_ptr<platform::View> personPanel(const nlohmann::ordered_json& reply);
  // The reply's value as shown: a text as it is, a number in decimal; "" when missing or a list or an
  // object, "来自火星 " for a null place.
  static std::string shownText(const nlohmann::ordered_json& reply, const char* key, bool isPlace = false);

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
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override {
    table.deselectRowAtIndexPath(indexPath, true);
  }
};

}  // namespace zorbe
