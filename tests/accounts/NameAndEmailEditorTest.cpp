/*
 * Exercises the editor that changes either a name or an email, from its typing rules to handing
 * the value over. Each test opens an editor on a navigation stack, sets its field, and calls
 * changeNameOrEmial as the save step. The outcome is read from three places: the alert shown, the
 * values the recorder received, and whether the editor is still the top screen.
 */
#include <gtest/gtest.h>

#include "accounts/NameAndEmailViewController.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

struct Recorder : NameAndEmailViewControllerDelegate {
  std::vector<std::string> names, emails;
  void changeNameInfo(const std::string& v) override { names.push_back(v); }
  void changeEmailInfo(const std::string& v) override { emails.push_back(v); }
};

class NameAndEmailEditorTest : public test::UiTest {
 protected:
  // Type 1 edits the email and type 0 the name. The value passed in is the starting text that a
  // later save is compared with, and everything is set before the push so that the editor has it
  // when it appears.
  std::shared_ptr<NameAndEmailViewController> open(long type, const std::string& value) {
    auto editor = std::make_shared<NameAndEmailViewController>();
    editor->type = type;
    editor->textName = value;
    editor->delegate = recorder;
    nav->pushViewController(editor, false);
    runPending();
    return editor;
  }
  static std::string alertMessage() {
    for (auto& popup : platform::ButtonPopup::shownPopups()) {
      if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup)) return alert->message;
    }
    return {};
  }
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  // The lambda uses nav, so this member has to stay declared after it: members are initialised in
  // declaration order.
  std::shared_ptr<platform::Window> window = [this] {
    auto w = std::make_shared<platform::Window>();
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(NameAndEmailEditorTest, EmailIsCheckedAndAChangedValueReachesTheDelegate) {
  struct Case {
    // The last two rows bracket the length of the final part of the address: one letter and five
    // letters are both refused, while "cn" passes below.
    const char* text;
    const char* alert;
  } refused[] = {{"", "请输入邮箱"}, {"me@school.c", "邮箱格式错误"}, {"me@school.abcde", "邮箱格式错误"}};
  auto editor = open(1, "old@school.cn");
  for (const auto& c : refused) {
    editor->firstField->setText(c.text);
    editor->changeNameOrEmial();
    EXPECT_EQ(alertMessage(), c.alert) << c.text;
    platform::ButtonPopup::dismissAllForTesting();
    EXPECT_EQ(nav->topViewController(), editor);
  }
  editor->firstField->setText("new@school.cn");
  editor->changeNameOrEmial();
  EXPECT_EQ(recorder->emails, (std::vector<std::string>{"new@school.cn"}));
  EXPECT_NE(nav->topViewController(), editor);
}

TEST_F(NameAndEmailEditorTest, AnUnchangedNameClosesWithoutTellingAnybody) {
  auto editor = open(0, "小明");
  editor->changeNameOrEmial();
  EXPECT_TRUE(recorder->names.empty());
  EXPECT_NE(nav->topViewController(), editor);
}

TEST_F(NameAndEmailEditorTest, TypingRulesCountUtf16UnitsAndRefuseATrailingSpace) {
  auto editor = open(0, "");
  auto& field = *editor->firstField;
  // A refused insertion adds nothing, so the count is still 0 before the 30 letters go in. The
  // limit is 32 units.
  EXPECT_FALSE(field.typeText(std::string(33, 'a')));
  EXPECT_TRUE(field.typeText(std::string(30, 'a')));
  EXPECT_FALSE(field.typeText("😀😀"));  // 4 units: 34
  EXPECT_TRUE(field.typeText("😀"));    // 32
  field.setText("小明");
  EXPECT_FALSE(field.typeText(" "));
  EXPECT_EQ(alertMessage(), "姓名不能含有空格");
  // Inserting at position 1 puts the space between the two characters, which is allowed.
  EXPECT_TRUE(editor->shouldChangeCharactersInRange(field, {1, 0}, " "));
}

TEST_F(NameAndEmailEditorTest, WithoutANetworkTheEditorStaysOpen) {
  platform::Reachability::setForcedOff(true);
  auto editor = open(0, "小明");
  editor->firstField->setText("小红");
  editor->changeNameOrEmial();
  EXPECT_TRUE(driver.screenContains("网络异常，请稍后再试"));
  EXPECT_EQ(nav->topViewController(), editor);
  EXPECT_TRUE(recorder->names.empty());
  // The switch is static and would outlast this test. The checks above are EXPECT, not ASSERT, so
  // a failure still reaches this reset.
  platform::Reachability::setForcedOff(false);
}

}  // namespace
}  // namespace zorbe
