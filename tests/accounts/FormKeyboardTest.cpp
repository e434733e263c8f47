// The registration and password reset forms give up the keyboard on a touch on their background;
// the registration form slides up while its inviter's field is edited and back afterwards.
#include <gtest/gtest.h>

#include "accounts/SetUserPWDController.h"
#include "accounts/userRegisterController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

class FormKeyboardTest : public test::UiTest {
 protected:
  FormKeyboardTest() { platform::View::setRecordsAnimations(true); }
  ~FormKeyboardTest() override { platform::View::setRecordsAnimations(false); }
  template <class Screen>
  std::shared_ptr<Screen> open() {
    auto screen = std::make_shared<Screen>();
    nav->pushViewController(screen, false);
    runPending();
    return screen;
  }
  static platform::View* focused() { return platform::Application::shared().firstResponder(); }
  // A finger down and up on the form's background, below its fields and buttons.
  static bool touchBackground(platform::View& form) {
    const auto point = form.convertPointToView({10, form.bounds().height() - 40}, nullptr);
    auto& application = platform::Application::shared();
    if (!application.sendTouch(platform::TouchPhase::Began, point)) return false;
    return application.sendTouch(platform::TouchPhase::Ended, point);
  }
  // The durations of the animations started since the last call.
  static std::vector<double> animations() {
    std::vector<double> durations;
    for (const auto& record : platform::View::animationLog()) durations.push_back(record.duration);
    platform::View::clearAnimationLog();
    return durations;
  }

  DatabaseSandbox database;
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  std::shared_ptr<platform::Window> window = [this] {
    auto w = std::make_shared<platform::Window>();
    nav->setNavigationBarHidden(true);
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
};

TEST_F(FormKeyboardTest, TheRegistrationFormSlidesForTheInviterAndATouchOnTheBackgroundEndsEditing) {
  auto form = open<userRegisterController>();
  const double rest = form->view()->frame().y();
  animations();
  // A password field: the keyboard, the form in its place (nothing slides).
  ASSERT_TRUE(driver.run("tap #passWord").ok);
  EXPECT_EQ(focused(), form->_passWord.get());
  EXPECT_EQ(form->view()->frame().y(), rest);
  EXPECT_TRUE(animations().empty());
  // The inviter's field: the form slides up by 100 points over 0.4 s; its field stays where it was
  // on the form.
  ASSERT_TRUE(driver.run("tap #inviteidField").ok);
  EXPECT_EQ(focused(), form->_inviteidField.get());
  EXPECT_EQ(form->view()->frame().y(), rest - 100);
  EXPECT_EQ(animations(), std::vector<double>{0.4});
  // Back to a password field: back in place.
  ASSERT_TRUE(driver.run("tap #repeatPassWord").ok);
  EXPECT_EQ(form->view()->frame().y(), rest);
  EXPECT_EQ(animations(), std::vector<double>{0.4});
  // Up again, then a touch on the background: no field keeps the keyboard and the form slides back.
  ASSERT_TRUE(driver.run("tap #inviteidField").ok);
  animations();
  ASSERT_TRUE(touchBackground(*form->view()));
  EXPECT_EQ(focused(), nullptr);
  EXPECT_EQ(form->view()->frame().y(), rest);
  EXPECT_EQ(animations(), std::vector<double>{0.4});
  // A touch on a field is the field's.
  ASSERT_TRUE(driver.run("tap #passWord").ok);
  EXPECT_FALSE(platform::Application::shared().sendTouch(
      platform::TouchPhase::Began, form->_repeatPassWord->convertPointToView({5, 5}, nullptr)));
  EXPECT_EQ(focused(), form->_passWord.get());
}

TEST_F(FormKeyboardTest, AResetFormTouchOnTheBackgroundTakesTheKeyboardFromBothFields) {
  auto form = open<SetUserPWDController>();
  for (const char* field : {"#passWord", "#repeatPassWord"}) {
    SCOPED_TRACE(field);
    ASSERT_TRUE(driver.run(std::string("tap ") + field).ok);
    EXPECT_NE(focused(), nullptr);
    ASSERT_TRUE(touchBackground(*form->view()));
    EXPECT_EQ(focused(), nullptr);
  }
}

}  // namespace
}  // namespace zorbe
