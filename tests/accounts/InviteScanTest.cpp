/*
 * Pins down how scanned text is classified and how the conversion screen reacts to it, checks its
 * form and builds its request. The first test calls InviteScan::read on plain strings with no
 * screen. The rest share a fixture that pushes one screen onto a navigation stack in a visible
 * window and calls its handlers directly. Popups stay listed after a step, so each loop reads the
 * alert and then dismisses all popups; otherwise the next row would read the previous row's alert.
 */
#include <gtest/gtest.h>

#include "accounts/InviteScan.h"
#include "accounts/ZhuanZhengYeMianViewController.h"
#include "content/User.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using Kind = InviteScan::Kind;

TEST(InviteScan, ScannedTextsAreReadInOrder) {
  // A paper code needs a JSON object whose T is the text "08": the number 8 or an enclosing array
  // gives Unknown. For invites the prefix matters, since the same address under https is Unknown
  // while "ssid:x?userid=42" is accepted. The userid has to be non-empty digits, with 2, 5, 6 and
  // 8 digits all passing, and reading stops at the "&". Unknown rows also expect an empty inviter
  // and paper 0.
  struct Case {
    const char* text;
    Kind kind;
    const char* inviter;
    long long paper;
  } cases[] = {
      {R"({"T":"08","ID":"55"})", Kind::PaperCode, "", 55},
      {R"({"T":8,"ID":"55"})", Kind::Unknown, "", 0},
      {R"([{"T":"08"}])", Kind::Unknown, "", 0},
      {"http://d.zorbe.cn/app/evembo.html?userid=123456&t=1", Kind::Invite, "123456", 0},
      {"http://d.zorbe.cn/app/evembo.html?userid=12345678", Kind::Invite, "12345678", 0},
      {"http://d.zorbe.cn/app/evembo.html?userid=12345&t=1", Kind::Invite, "12345", 0},
      {"ssid:x?userid=42", Kind::Invite, "42", 0},
      {"https://d.zorbe.cn/app/evembo.html?userid=123456", Kind::Unknown, "", 0},
      {"http://d.zorbe.cn/app/evembo.html?userid=&t=1", Kind::Unknown, "", 0},
      {"http://d.zorbe.cn/app/evembo.html?userid=ab12", Kind::Unknown, "", 0},
      {"http://d.zorbe.cn/app/evembo.html", Kind::Unknown, "", 0},
      {"http://a b?userid=1", Kind::Unknown, "", 0},
      {"你好", Kind::Unknown, "", 0},
  };
  for (const auto& c : cases) {
    auto reading = InviteScan::read(c.text);
    EXPECT_EQ(reading.kind, c.kind) << c.text;
    EXPECT_EQ(reading.inviterID, c.inviter) << c.text;
    EXPECT_EQ(reading.paperID, c.paper) << c.text;
  }
}

class ConversionScreenTest : public test::UiTest {
 protected:
  void SetUp() override {
    auto w = std::make_shared<platform::Window>();
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    window = w;
    screen = std::make_shared<ZhuanZhengYeMianViewController>();
    nav->pushViewController(screen, false);
    runPending();
  }
  // Takes the first AlertView among the shown popups, skipping other kinds, and returns null when
  // there is none.
  static std::shared_ptr<platform::AlertView> alert() {
    for (auto& popup : platform::ButtonPopup::shownPopups()) {
      if (auto a = std::dynamic_pointer_cast<platform::AlertView>(popup)) return a;
    }
    return nullptr;
  }
  // Declared before the screen, so it is built first and destroyed after the screen has gone.
  DatabaseSandbox database;
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<ZhuanZhengYeMianViewController> screen;
};

TEST_F(ConversionScreenTest, AScanSetsTheInviterOnlyForAnInviteLink) {
  // The rows run in sequence on one screen, so bindNum carries over. The first link sets 10001,
  // the unknown text and the paper code leave it alone, and the last link replaces it with 20002.
  struct Case {
    const char* text;
    const char* title;
    const char* bindNum;
  } cases[] = {
      {"http://d.zorbe.cn/app/evembo.html?userid=10001&t=1", "提示", "10001"},
      {"你好", "该内容非卓禾提供", "10001"},
      {R"({"T":"08","ID":"7"})", "卓禾二维码", "10001"},
      {"http://d.zorbe.cn/app/evembo.html?userid=20002", "提示", "20002"},
  };
  for (const auto& c : cases) {
    screen->erWeiMaInterface(c.text);
    auto shown = alert();
    ASSERT_TRUE(shown) << c.text;
    EXPECT_EQ(shown->title, c.title) << c.text;
    EXPECT_EQ(screen->bindNum, c.bindNum) << c.text;
    platform::ButtonPopup::dismissAllForTesting();
  }
}

TEST_F(ConversionScreenTest, FormChecksRunInOrderWithoutALengthRule) {
  // Each row fills in just enough to reach the next check, so the expected messages spell out the
  // order. The phone name is empty in every row yet is reported last, after the inviter check. The
  // three-letter "abc" gets past the password checks, and an empty inviter is accepted where
  // "12345" is refused.
  struct Case {
    const char* name;
    const char* code;
    const char* password;
    const char* repeat;
    const char* inviter;
    const char* shown;  // nullptr: passes
  } cases[] = {
      {"", "", "", "", "", "您还没有输入验证码"},
      {"", "1", "", "", "", "您还没有输入密码"},
      {"", "1", "abc", "", "", "您还没有输入重复密码"},
      {"", "1", "abc", "abd", "", "两次密码输入不一致"},
      {"", "1", "abc", "abc", "12345", "请正确输入推荐人的手机号"},
      {"", "1", "abc", "abc", "", "您还没有输入手机号码"},
  };
  for (const auto& c : cases) {
    screen->phoneField->setText(c.name);
    screen->authCodeField->setText(c.code);
    screen->passwordField->setText(c.password);
    screen->repasswordField->setText(c.repeat);
    screen->inviteidField->setText(c.inviter);
    screen->sbumitCheckClick();
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message, c.shown);
    platform::ButtonPopup::dismissAllForTesting();
  }
}

TEST_F(ConversionScreenTest, ValuesTheUserLacksAreLeftOutOfTheRequest) {
  User user;
  user.userID = "20001";
  // The texts "(null)" and "<null>" count as missing, just like the empty city below.
  user.gradeID = "(null)";
  user.province = "<null>";
  user.city = "";
  // The inviter "12345" is dropped from the body, whereas the eleven-digit number further down is
  // sent as inviteid.
  auto body = ZhuanZhengYeMianViewController::conversionRequest(user, "13900001111", "abc", "12345").body();
  EXPECT_EQ(body["changevisitor"], "1");
  EXPECT_EQ(body["userid"], "20001");
  EXPECT_EQ(body["realname"], "13900001111");
  for (const char* key : {"gradeid", "province", "city", "inviteid"}) EXPECT_FALSE(body.contains(key)) << key;
  user.gradeID = "7";
  EXPECT_EQ(
      ZhuanZhengYeMianViewController::conversionRequest(user, "n", "p", "13900002222").body()["inviteid"],
      "13900002222");
}

TEST_F(ConversionScreenTest, BothPasswordFieldsRefuseATrailingSpaceAndASeventeenthCharacter) {
  for (auto* field : {&screen->passwordField, &screen->repasswordField}) {
    (*field)->setText("");
    EXPECT_FALSE((*field)->typeText("ab "));
    EXPECT_EQ(alert() ? alert()->message : "", "密码不能含有空格");
    // Without this dismissal the null check below would still find the space message.
    platform::ButtonPopup::dismissAllForTesting();
    EXPECT_TRUE((*field)->typeText(std::string(16, 'a')));
    // The seventeenth character is refused silently: 16 are already in the field, and no alert
    // appears.
    EXPECT_FALSE((*field)->typeText("a"));
    EXPECT_EQ(alert(), nullptr);
  }
  EXPECT_TRUE(screen->inviteidField->typeText(std::string(17, '1')));  // not a password field
}

}  // namespace
}  // namespace zorbe
