#include <gtest/gtest.h>

#include "app/CustomTabBar.h"
#include "app/Single.h"
#include "content/User.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "social/MsgModel.h"
#include "tests/support/AppTest.h"

namespace zorbe {
namespace {

class UnreadMarkTest : public test::AppTest {
 protected:
  // An installed application whose regular user signs in on the next launch.
  void installedWithUser() {
    launch();
    restart();
    skipGuide();
    User user;
    user.userID = "10001";
    user.username = "13800000000";
    user.gradeID = "7";
    user.status = "0";
    user.domain = "zorbe.com";
    User::addUserInfoForUser(user);
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString("fristLogin", "NO");
    defaults.setString("Username", "13800000000");
    defaults.setBool("AutoLogin", true);
    defaults.synchronize();
    platform::SecureStore::shared().setItem("Password", "zorbe123");
  }
  static MsgModel unread(const std::string& id, const std::string& toUser) {
    MsgModel m;
    m.MsgID = id;
    m.ParentID = "0";
    m.FromUser = "1";
    m.ToUser = toUser;
    m.MsgType = "0";
    m.IsRead = "0";
    return m;
  }
};

TEST_F(UnreadMarkTest, TheTabBarShowsTheCurrentUsersUnreadMessages) {
  installedWithUser();
  MsgModel::AddMsgToSQLFromModel(unread("5", "10001"));
  MsgModel::AddMsgToSQLFromModel(unread("6", "10002"));  // another pupil's
  launch();
  auto bar = Single::sharedSingle().mainTabBar;
  ASSERT_EQ(root(), bar);
  ASSERT_TRUE(bar->unreadCountSource);
  EXPECT_EQ(bar->unreadCountSource(), "1");
  ASSERT_TRUE(bar->messageCountLabel);
  EXPECT_FALSE(bar->messageCountLabel->isHidden());  // the dot; a count of 0 hides it at once

  MsgModel::UpdateMsgModelIsReadWithMsgID("5", "10001");
  bar->showBar();
  EXPECT_TRUE(bar->messageCountLabel->isHidden());
  EXPECT_EQ(bar->unreadCountSource(), "0");
  settleSignIn();
}

}  // namespace
}  // namespace zorbe
