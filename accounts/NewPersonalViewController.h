#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "social/VBShareView.h"

namespace zorbe {

class NavHeaderView;
class User;

// The personal tab ("我的"), root of the fourth tab: who is signed in (avatar, name, province and
// grade) and the menu to the profile, the wrong-question book, the timetable (signed students),
// friends, messages with the unread count, the invitation, the password change, feedback and
// about; the header's settings button; for a temporary user the conversion button. The screens of
// other folders come through the makers below, set by the start-up; an entry without one opens
// nothing.
class NewPersonalViewController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public ShareDelegate {
 public:
  using ScreenMaker = std::function<std::shared_ptr<platform::ViewController>()>;
  static constexpr const char* kInviteTitle = "e卓禾-移动学习利器！";

  NewPersonalViewController();
  ~NewPersonalViewController() override;
  std::string typeName() const override { return "NewPersonalViewController"; }

  // The avatar's address by the picture address rule: a text beginning "http" as it is, one
  // beginning "/upload" after the picture host; anything else none.
  static std::optional<std::string> pictureAddress(const std::string& picture);
  // The province name of a stored region the list holds (both ids must match), else nullopt.
  static std::optional<std::string> provinceNameOf(const std::string& province, const std::string& city);
  // The invitation link of a user.
  static std::string invitationLink(const std::string& userID);

  ScreenMaker makeClassChart;      // "我的课表" (pushes itself without the tab bar)
  ScreenMaker makeWrongQuestions;  // "我的错题本"
  ScreenMaker makeFriends;         // "我的好友"
  ScreenMaker makeMessages;        // "消息"
  ScreenMaker makeFeedback;        // "意见反馈"
  ScreenMaker makeAbout;           // "关于"
  ScreenMaker makeSettings;        // the header's "设置 " (shows the sound, font and log-out section)

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void reloadTableView();
  void setting();
  void zhuanzheng();
  void showShareView();
  void shareToNormal(int platformType) override;
  void shareCancel() override;

  bool isSignedStudent() const { return signedStudent; }

  long numberOfSectionsInTableView(platform::TableView&) override { return 4; }
  long numberOfRowsInSection(platform::TableView&, long section) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                platform::IndexPath indexPath) override {
    return indexPath.section == 0 ? 80 : 45;
  }
  std::optional<double> heightForFooterInSection(platform::TableView&, long section) override {
    return section == 2 ? 20 : 1;
  }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& table, platform::IndexPath indexPath) override;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::View> footView;
  std::shared_ptr<NavHeaderView> navHeaderView;
  std::string unReadCount = "0";
  bool signedStudent = false;
  std::weak_ptr<VBShareView> vbShareView;

 private:
  void customCell(platform::TableViewCell& cell, platform::IndexPath indexPath);
  void push(const ScreenMaker& maker, bool hidesTabBar = true);
  std::shared_ptr<VBShareView> shareView_;
};

}  // namespace zorbe
