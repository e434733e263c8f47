#include <gtest/gtest.h>

#include "accounts/NewPersonalViewController.h"
#include "accounts/TempUserViewController.h"
#include "accounts/ZhuanZhengYeMianViewController.h"
#include "accounts/loginViewController.h"
#include "app/AppSettings.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/kits/ShareKit.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Label.h"
#include "standin/StandinServer.h"
#include "startup/AppDelegate.h"
#include "tests/support/AppTest.h"

namespace zorbe {
namespace {

// Collects the labels a cell was given in its content view, in subview order, leaving out the two
// standard ones. Callers depend on that order: the first text is the row's title, or the name in
// the header.
std::vector<std::string> labelsOf(platform::TableViewCell& cell) {
  std::vector<std::string> texts;
  for (auto& view : cell.contentView()->subviews()) {
    auto label = std::dynamic_pointer_cast<platform::Label>(view);
    if (label && label != cell.textLabel() && label != cell.detailTextLabel()) texts.push_back(label->text);
  }
  return texts;
}

class PersonalTabTest : public test::AppTest {
 protected:
  // The guide is skipped before the launch, and the tab is fetched after it, from the shared
  // object. Asking for the view here comes before any test touches the table.
  void SetUp() override {
    skipGuide();
    launch();
    tab = std::dynamic_pointer_cast<NewPersonalViewController>(Single::sharedSingle().personalVC);
    ASSERT_TRUE(tab);
    tab->view();
  }
  // The user must be set before viewWillAppear, which is called by hand because the tab need not
  // be on screen. Pending work is then run so the cells can be read.
  void showAs(std::shared_ptr<User> user) {
    Single::sharedSingle().setUserInfo(std::move(user));
    tab->viewWillAppear(false);
    runPending();
  }
  // Gives a complete user whose region, 3 and 27, is one the list holds; tests vary only the
  // fields they are about.
  static std::shared_ptr<User> user(const char* status, const char* domain, const char* tempid) {
    auto u = std::make_shared<User>();
    u->userID = "10001";
    u->realName = "小明";
    u->status = status;
    u->domain = domain;
    u->tempid = tempid;
    u->province = "3";
    u->city = "27";
    u->gradeName = "初中一年级";
    return u;
  }
  std::string rowTitle(long section, long row) {
    auto cell = tab->tableView->cellForRowAtIndexPath({section, row});
    auto texts = labelsOf(*cell);
    return texts.empty() ? std::string() : texts.front();
  }
  std::shared_ptr<NewPersonalViewController> tab;
};

TEST_F(PersonalTabTest, UserKindsShowTheirRowsAndTheConversionFooter) {
  // A tempid of "0" or "" gives one row in section 1, while "8" puts the timetable row ahead of
  // it. The footer needs both status "-1" and the domain "tmp.com": the last case has the status
  // alone and gets none.
  struct Case {
    const char* status;
    const char* domain;
    const char* tempid;
    std::vector<std::string> section1;
    bool footer;
  } cases[] = {
      {"0", "zorbe.com", "0", {"我的错题本"}, false},
      {"0", "zorbe.com", "", {"我的错题本"}, false},
      {"0", "zorbe.com", "8", {"我的课表", "我的错题本"}, false},
      {"-1", "tmp.com", "0", {"我的错题本"}, true},
      {"-1", "other.com", "0", {"我的错题本"}, false},
  };
  for (const auto& c : cases) {
    showAs(user(c.status, c.domain, c.tempid));
    ASSERT_EQ(tab->tableView->numberOfRowsInSection(1), static_cast<long>(c.section1.size())) << c.tempid;
    for (std::size_t row = 0; row < c.section1.size(); ++row) EXPECT_EQ(rowTitle(1, row), c.section1[row]);
    EXPECT_EQ(tab->tableView->tableFooterView() == tab->footView, c.footer) << c.status << c.domain;
  }
  // These two rows are read once, with the user of the last case still shown.
  EXPECT_EQ(rowTitle(2, 1), "消息");
  EXPECT_EQ(rowTitle(3, 1), "修改密码");
}

TEST_F(PersonalTabTest, HeaderShowsNameProvinceAndGradeOnlyForARegionTheListHolds) {
  // Both ids must be found for the second label to be filled. With 3 and 9999 the city is unknown,
  // so the whole text stays empty, grade included.
  struct Case {
    const char* province;
    const char* city;
    const char* second;
  } cases[] = {
      {"3", "27", "广东 - 初中一年级"}, {"3", "", ""}, {"", "27", ""}, {"99", "27", ""}, {"3", "9999", ""},
  };
  for (const auto& c : cases) {
    auto u = user("0", "zorbe.com", "0");
    u->province = c.province;
    u->city = c.city;
    showAs(u);
    auto texts = labelsOf(*tab->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "小明");
    EXPECT_EQ(texts[1], c.second) << c.province << "/" << c.city;
  }
}

TEST_F(PersonalTabTest, TheBadgeShowsANonZeroUnreadCount) {
  for (const auto& [count, hidden] : {std::pair{"0", true}, std::pair{"12", false}}) {
    // The lambda keeps its own string, since it stays on the tab bar after this round of the loop.
    // It is set before showAs so that the refresh can read it.
    Single::sharedSingle().mainTabBar->unreadCountSource = [c = std::string(count)] { return c; };
    showAs(user("0", "zorbe.com", "0"));
    auto cell = tab->tableView->cellForRowAtIndexPath({2, 1});
    std::shared_ptr<platform::Label> found;
    for (auto& v : cell->contentView()->subviews()) {
      if (v->id() == "unreadBadge") found = std::dynamic_pointer_cast<platform::Label>(v);
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->isHidden(), hidden) << count;
    // The text is set even when the badge is hidden, so "0" is expected too.
    EXPECT_EQ(found->text, count);
  }
}

TEST_F(PersonalTabTest, AvatarAddressRule) {
  const std::string host = AppSettings::shared().pictureHost();
  // A full address is kept and a path starting with "/" gets the picture host in front. An empty
  // text or a path without the leading slash gives no address.
  EXPECT_EQ(NewPersonalViewController::pictureAddress("http://x.cn/a.png"), "http://x.cn/a.png");
  EXPECT_EQ(NewPersonalViewController::pictureAddress("/upload/photo/a.png"), host + "/upload/photo/a.png");
  EXPECT_EQ(NewPersonalViewController::pictureAddress(""), std::nullopt);
  EXPECT_EQ(NewPersonalViewController::pictureAddress("photo/a.png"), std::nullopt);
}

TEST_F(PersonalTabTest, TheInvitationPublishesTheLinkAndBringsTheTabBarBack) {
  showAs(user("0", "zorbe.com", "0"));
  // Clears earlier shares, so the count of one below belongs to this test alone.
  platform::ShareKit::shared().resetForTesting();
  tab->didSelectRowAtIndexPath(*tab->tableView, {3, 0});
  // The tab holds the sheet weakly. The pointer locked here keeps the sheet alive for the check
  // after it has closed.
  auto sheet = tab->vbShareView.lock();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->isShowingSheet());
  EXPECT_TRUE(sheet->shareToMyFriendBtn->isHidden());
  tab->shareToNormal(22);
  EXPECT_FALSE(sheet->isShowingSheet());
  auto published = platform::ShareKit::shared().published();
  ASSERT_EQ(published.size(), 1u);
  // The userid is that of the user shown above, 10001; the same link must also end the content
  // text.
  const std::string link = AppSettings::shared().downloadHost() + "/app/evembo.html?userid=10001&t=1";
  EXPECT_EQ(published[0].url, link);
  EXPECT_EQ(published[0].title, "e卓禾-移动学习利器！");
  EXPECT_EQ(published[0].content,
            "我正在e卓禾-个性化学习app做题，随时随地学习，更有效利用零散时间 下载地址" + link);
  EXPECT_EQ(published[0].type, 22);
}

TEST_F(PersonalTabTest, ATemporaryUserConvertsAndARestartSignsInByNameAndPassword) {
  auto nav = Single::sharedSingle().loginNav;
  auto setUp = std::make_shared<TempUserViewController>();
  nav->pushViewController(setUp, false);
  runPending();
  setUp->region->didSelectRow(2, 0);
  setUp->region->confirm();
  setUp->selectOK();
  setUp->changeGrade(Grade("8", "初中二年级", ""));
  setUp->MakeTmpUser();
  // MakeTmpUser finishes later; the main tab bar becoming the root shows that the sign-in went
  // through.
  ASSERT_TRUE(waitFor([&] { return root() == Single::sharedSingle().mainTabBar; }));
  settleSignIn();
  ASSERT_TRUE(loginViewController::isTemporaryUser(Single::sharedSingle().userInfo()));
  // Refreshes the tab by hand, as in showAs, so that the footer reflects the new temporary user.
  tab->viewWillAppear(false);
  ASSERT_EQ(tab->tableView->tableFooterView(), tab->footView);
  tab->zhuanzheng();
  runPending();
  auto screen = std::dynamic_pointer_cast<ZhuanZhengYeMianViewController>(
      tab->navigationController()->topViewController());
  ASSERT_TRUE(screen);
  screen->view();  // the tab need not be the one shown
  // Hands over an invitation link as if it had been scanned. Its userid, 10001, must come back
  // below as the last part of the bind request's path and as the stored inviter.
  screen->erWeiMaInterface("http://d.zorbe.cn/app/evembo.html?userid=10001&t=1");
  platform::ButtonPopup::dismissAllForTesting();
  // The code has to be in the table before the send button is pressed, so that the one typed below
  // is known in advance.
  standin.server().store().execute("INSERT INTO next_codes (code) VALUES ('424242')");
  screen->phoneField->setText("13977778888");
  screen->sendMobleClick();
  // The send must have ended before its pop-ups are dismissed and the code is entered.
  ASSERT_TRUE(waitFor([&] { return !screen->isRunning(AuthCodeViewController::kSendTag); }));
  platform::ButtonPopup::dismissAllForTesting();
  screen->authCodeField->setText("424242");
  screen->passwordField->setText("conv123");
  screen->repasswordField->setText("conv123");
  screen->sbumitCheckClick();
  // The conversion is taken as done once the inviter's bind request has arrived, so the checks on
  // the account wait for it.
  ASSERT_TRUE(waitFor([&] { return standin.requestsTo("/user/bindmyvisitid/10001").size() == 1; }));
  runPending();
  EXPECT_EQ(tab->navigationController()->topViewController(), tab);
  auto current = Single::sharedSingle().userInfo();
  EXPECT_EQ(current->status, "0");
  EXPECT_EQ(current->username, "13977778888");
  auto rows = standin.server().store().query("SELECT status, password FROM accounts WHERE username = ?",
                                             {std::string("13977778888")});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(*rows[0]["status"], "0");
  EXPECT_EQ(*rows[0]["password"], "conv123");
  // The converted account's inviter (the demo classmate's row is the stand-in's own).
  auto inviter = standin.server().store().query(
      "SELECT i.inviter_id FROM inviters i JOIN accounts a ON a.user_id = i.user_id WHERE a.username = ?",
      {std::string("13977778888")});
  ASSERT_EQ(inviter.size(), 1u);
  EXPECT_EQ(*inviter[0]["inviter_id"], "10001");
  // at(0) throws if no update was sent, which fails the test instead of reading past the end.
  EXPECT_EQ(standin.requestsTo("/oauth2/updateuser").at(0).param("accessToken"),
            Single::sharedSingle().systemConfig()->accessToken());

  restart();
  // Counted after the restart but before the launch, so the one extra request can only come from
  // the new start.
  const auto before = standin.requestsTo("/oauth2/access_token").size();
  launch();
  settleSignIn();
  auto tokens = standin.requestsTo("/oauth2/access_token");
  ASSERT_EQ(tokens.size(), before + 1);
  // The recorded request body is JSON, so the reply parser can read it as well.
  auto body = ServiceRequest::parseReply(tokens.back().body);
  EXPECT_EQ(body["username"], "13977778888");
  EXPECT_EQ(body["password"], "conv123");
  EXPECT_EQ(root(), Single::sharedSingle().mainTabBar);
  EXPECT_EQ(Single::sharedSingle().userInfo()->username, "13977778888");
}

}  // namespace
}  // namespace zorbe
