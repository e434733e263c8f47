#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/ui/ViewController.h"
#include "social/UserDetailsPage.h"

namespace zorbe {

// The details page "详细资料" of another user: picture, name, place and question count from
// "/report/getuserdoquestioninfo/{id}", with "添加好友" (opened from a ranking) or "删除好友". An id
// that is not digits sends nothing: the page stays empty and a delete shows the cross.
class FriendDetailController : public platform::ViewController, public UserDetailsPage {
 public:
  FriendDetailController() : UserDetailsPage("FriendDetail") {}
  std::string typeName() const override { return "FriendDetailController"; }
  void setUerID(const std::string& value) { uerID = value; }
  void setFromRank(bool value) { fromRank = value; }
  void setIconName(const std::string& value) { iconName = value; }
  std::string uerID;
  bool fromRank = false;
  std::string iconName;

  void viewDidLoad() override;
  void getDetailInfo();
  void builtUI();
  void addfriend();
  void deleteBtnClick();
  void back();

  std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView&, long section) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override {
    table.deselectRowAtIndexPath(indexPath, true);
  }
};

}  // namespace zorbe
