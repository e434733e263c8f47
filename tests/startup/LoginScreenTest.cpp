/*
 * Drives the login screen inside the launched application: what its fields accept, when stored
 * credentials are filled in, how the first-run overlay fades and returns, where the header and
 * links lie, and how a stored temporary user gets in. Each test begins with open(), which seeds
 * the stores, launches the application and leaves the screen in the login field. The tests then
 * type, tap or call methods on that object, and use advance() to let animations run before reading
 * what they changed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "accounts/TempUserViewController.h"
#include "accounts/loginViewController.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/NavHeaderView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/kits/UsageStatistics.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/ButtonPopup.h"
#include "startup/AppDelegate.h"
#include "tests/support/AppTest.h"

namespace zorbe {
namespace {

class LoginScreenTest : public test::AppTest {
 protected:
  // The stores are filled before launch() so that the start-up finds them. With "YES" the window
  // stays as the launch set it; "NO" drops the user and puts the login stack in the window by
  // hand, so the login view loads for either flag. A failed ASSERT here ends open() alone, and the
  // test body goes on.
  void open(const std::string& fristLogin = "YES") {
    skipGuide();
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString("fristLogin", fristLogin);
    defaults.setString("Username", "13800000000");
    defaults.synchronize();
    platform::SecureStore::shared().setItem("Password", "zorbe123");
    launch();
    login = loginViewController::shared();
    if (fristLogin == "NO") {
      Single::sharedSingle().setUserInfo(nullptr);
      MainWindow::window()->setRootViewController(Single::sharedSingle().loginNav);
    }
    runPending();
    ASSERT_TRUE(login->isViewLoaded());
  }
  // Joins title and message of the first alert among the shown popups, passing over other kinds,
  // and gives an empty string when there is none.
  static std::string alertMessage() {
    for (auto& popup : platform::ButtonPopup::shownPopups()) {
      if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup))
        return alert->title + "/" + alert->message;
    }
    return {};
  }
  std::shared_ptr<loginViewController> login;
};

TEST_F(LoginScreenTest, TrailingSpacesAreRefusedWithAnAlertAndTheRestGoesThrough) {
  open();
  auto& name = *login->userNameField;
  ASSERT_TRUE(name.typeText("ab"));
  EXPECT_FALSE(name.typeText(" "));
  EXPECT_EQ(alertMessage(), "温馨提示/密码不能含有空格");
  EXPECT_EQ(name.text(), "ab");
  // Both refusals show the same text, so an alert left open here could satisfy the last check
  // without a second one being raised.
  platform::ButtonPopup::dismissAllForTesting();
  EXPECT_TRUE(login->shouldChangeCharactersInRange(name, {1, 0}, " "));  // inside the text
  EXPECT_FALSE(login->passwordField->typeText("pass "));
  EXPECT_EQ(alertMessage(), "温馨提示/密码不能含有空格");
}

TEST_F(LoginScreenTest, PasswordHoldsSixteenCharactersAndTheNameFieldClearsIt) {
  open();
  auto& password = *login->passwordField;
  EXPECT_TRUE(password.typeText("123456789012345"));
  // 15 characters plus one make exactly 16, which is still accepted; the 17th is refused and
  // leaves the text as it was.
  EXPECT_TRUE(password.typeText("6"));
  EXPECT_FALSE(password.typeText("7"));
  EXPECT_EQ(password.text(), "1234567890123456");
  // Emptied first, so that the 20 pasted characters exceed the limit by themselves and not through
  // what was already there.
  password.setText("");
  EXPECT_FALSE(password.typeText("12345678901234567890"));            // a paste too long is refused whole
  EXPECT_TRUE(login->userNameField->typeText(std::string(40, '1')));  // the name has no limit
  password.setText("secret");
  // Focus is given up first so that the next call counts as a new start of editing, which is what
  // clears the password.
  login->userNameField->resignFirstResponder();
  login->userNameField->becomeFirstResponder();
  EXPECT_EQ(password.text(), "");
}

TEST_F(LoginScreenTest, ALineBreakAtTheStartSignsIn) {
  open();
  // The name is still empty, so the sign-in ends at the empty-name message; seeing that message
  // proves the line break started it.
  EXPECT_TRUE(login->userNameField->typeText("\n"));
  EXPECT_EQ(overlayText(), "用户名不能为空");
}

TEST_F(LoginScreenTest, FieldsArePrefilledOnlyAfterASuccessfulSignInOnTheDevice) {
  // Name and password are stored in both rounds and the flag alone differs, so the flag decides
  // whether the fields are filled.
  open("YES");
  EXPECT_EQ(login->userNameField->text(), "");
  EXPECT_EQ(login->passwordField->text(), "");
  restart();
  open("NO");
  EXPECT_EQ(login->userNameField->text(), "13800000000");
  EXPECT_EQ(login->passwordField->text(), "zorbe123");
}

TEST_F(LoginScreenTest, TheOverlayHidesAndComesBackWhenTheScreenShowsAgain) {
  open();
  EXPECT_EQ(login->loginImageView->alpha(), 1);
  EXPECT_EQ(platform::UsageStatistics::first().pageEvents().back().pageName, "登录页面");
  ASSERT_TRUE(driver.find("qidong_but1_hover"));
  driver.tap(*driver.find("qidong_but1_hover"));
  // Lets the fade finish; the alpha values below are its end state.
  advance(0.8);
  EXPECT_EQ(login->loginImageView->alpha(), 0);
  EXPECT_EQ(login->navHeaderView.lock()->alpha(), 1);
  EXPECT_TRUE(driver.screenContains("登录"));

  EXPECT_FALSE(driver.find("qidong_but2_hover"));  // out of sight now
  login->immediateToUse();                         // no temporary user: its set-up opens
  advance(1);
  auto nav = Single::sharedSingle().loginNav;
  EXPECT_TRUE(std::dynamic_pointer_cast<TempUserViewController>(nav->topViewController()));
  EXPECT_FALSE(login->navHeaderView.lock());  // gone for good once the screen has left
  // Popped without animation, so the overlay must be opaque again at once, with no advance() in
  // between.
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(login->loginImageView->alpha(), 1);
}

TEST_F(LoginScreenTest, HeaderBarLiesOverTheLoginView) {
  open();
  auto header = login->navHeaderView.lock();
  ASSERT_NE(header, nullptr);
  auto nav = Single::sharedSingle().loginNav;
  ASSERT_EQ(header->superview(), nav->view().get());
  EXPECT_EQ(header->frame(), (platform::Rect{0, 0, 320, 64}));
  EXPECT_EQ(header->titleLabel->text, "登录");
  const auto& children = nav->view()->subviews();
  // Gives a child's position among its siblings; a later sibling lies over an earlier one, so the
  // smaller position is the view underneath.
  auto at = [&](const std::shared_ptr<platform::View>& v) {
    return std::find(children.begin(), children.end(), v);
  };
  ASSERT_NE(at(login->view()), children.end());
  EXPECT_LT(at(login->view()), at(header));
  // Once the first-run overlay fades, the header is what a touch at the top meets.
  driver.tap(*driver.find("qidong_but1_hover"));
  advance(0.8);
  // The point is in the middle of the 320 wide bar and above its lower edge at 64. The hit may be
  // the bar itself or a view inside it, such as the title.
  auto hit = MainWindow::window()->hitTest({160, 40});
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit == header || hit->isDescendantOf(*header)) << hit->typeName();
}

TEST_F(LoginScreenTest, LinksUnderTheFormTakeTheirFramesAndFonts) {
  open();
  auto root = login->view();
  // Limited to buttons and labels so that another kind of view showing the same text is not
  // measured; null when nothing matches.
  auto byText = [&](const std::string& text) -> std::shared_ptr<platform::View> {
    auto found = root->findAll([&](const platform::View& v) {
      return v.displayText() == text && (v.typeName() == "Button" || v.typeName() == "Label");
    });
    return found.empty() ? nullptr : found.front();
  };
  const platform::Font configured{"FZMiaoWuS-GB", 16, false};  // fontChoose unset
  const struct {
    const char* text;
    platform::Rect frame;
    platform::Font font;
  } rows[] = {
      {"在线注册", {80, 468, 80, 20}, configured},
      {"|", {157, 468, 6, 20}, {"FZMiaoWuS-GB", 18, false}},
      {"忘记密码？", {226, 350, 90, 20}, configured},
  };
  for (const auto& row : rows) {
    auto view = byText(row.text);
    ASSERT_NE(view, nullptr) << row.text;
    EXPECT_EQ(view->frame(), row.frame) << row.text;
    // A link may be a plain label or a button. For a button this cast gives null and its title
    // label is taken instead, so one font check serves both.
    auto label = std::dynamic_pointer_cast<platform::Label>(view);
    if (auto button = std::dynamic_pointer_cast<platform::Button>(view)) label = button->titleLabel();
    ASSERT_NE(label, nullptr) << row.text;
    EXPECT_EQ(label->font, row.font) << row.text;
  }
}

TEST_F(LoginScreenTest, StartingAtOnceWithAStoredTemporaryUserEntersAndSignsIn) {
  open();
  User temporary;
  temporary.userID = "20900";
  temporary.status = "-1";
  temporary.domain = "tmp.com";
  temporary.gradeID = "3";
  // Stored after the launch, so it is immediateToUse() that finds this user, not the start-up.
  User::addUserInfoForUser(temporary);
  login->immediateToUse();
  // Checked before settleSignIn(): the tab bar appears without waiting for the service's answer.
  EXPECT_EQ(root(), Single::sharedSingle().mainTabBar);
  EXPECT_EQ(Single::sharedSingle().systemConfig()->fristLogin(), "NO");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("fristLogin"), "YES");  // not stored yet
  settleSignIn();
  ASSERT_EQ(standin.requestsTo("/oauth2/authtmpuser").size(), 1u);
  EXPECT_EQ(standin.requestsTo("/oauth2/authtmpuser")[0].param("gradeid"), "3");
}

}  // namespace
}  // namespace zorbe
