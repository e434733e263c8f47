#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/SIAlertView.h"
#include "app/ServiceRequest.h"
#include "app/SystemConfig.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "settings/FeedbackViewController.h"
#include "settings/IdearViewController.h"
#include "standin/StandinAccounts.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using standin::StandinScript;

// The feedback screen pushed on a stack, the demo pupil's token and the stand-in.
class FeedbackViewControllerTest : public test::UiTest {
 protected:
  FeedbackViewControllerTest() {
    database.config()->setAccessToken(
        standin::StandinAccounts::issueToken(standin.server().store(), "10001"));
    nav->pushViewController(screen, false);
    runPending();
  }
  ~FeedbackViewControllerTest() override { platform::ButtonPopup::dismissAllForTesting(); }

  // The message of each alert shown, in order; the alerts are closed.
  std::vector<std::string> alerts() {
    std::vector<std::string> shown;
    for (auto& popup : platform::ButtonPopup::shownPopups())
      if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup)) {
        EXPECT_EQ(alert->title, "温馨提示");
        shown.push_back(alert->message);
      }
    platform::ButtonPopup::dismissAllForTesting();
    return shown;
  }
  // Sends the text and waits for `count` alerts.
  std::vector<std::string> send(const std::string& text, std::size_t presses = 1) {
    screen->suggestView.lock()->setText("");
    EXPECT_TRUE(driver.run("type #suggestView " + text).ok);
    for (std::size_t i = 0; i < presses; ++i) EXPECT_TRUE(driver.tap(*driver.find("提交")));
    EXPECT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return platform::ButtonPopup::shownPopups().size() >= presses; }));
    return alerts();
  }

  DatabaseSandbox database;
  test::StandinFixture standin;
  std::shared_ptr<FeedbackViewController> screen = std::make_shared<FeedbackViewController>();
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

TEST_F(FeedbackViewControllerTest, TheTextViewHasTheKeyboardUntilATouchOutsideIt) {
  auto& application = platform::Application::shared();
  auto text = screen->suggestView.lock();
  ASSERT_TRUE(text);
  EXPECT_EQ(application.firstResponder(), text.get());
  // A touch on the text view is the text view's.
  EXPECT_FALSE(application.sendTouch(platform::TouchPhase::Began, text->convertPointToView({5, 5}, nullptr)));
  EXPECT_EQ(application.firstResponder(), text.get());
  // A tap on the tip above it (a label) reaches the screen, which takes the keyboard away.
  ASSERT_TRUE(driver.run("tap 感谢您对我们的产品").ok) << output.str();
  EXPECT_EQ(application.firstResponder(), nullptr);
  // Typing gives it the keyboard again.
  ASSERT_TRUE(driver.run("type #suggestView 好").ok);
  EXPECT_EQ(application.firstResponder(), text.get());
}

// Three spaces go as three spaces, with the members in order and "ispublic" as a text; the message
// is stored for "/msg/getall".
TEST_F(FeedbackViewControllerTest, TheTextGoesExactlyAsTypedAndTheScreenStays) {
  EXPECT_EQ(send("\"   \""), std::vector<std::string>{FeedbackViewController::kSent});
  auto sent = standin.requestsTo("/msg/send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body,
            R"({"content":"   ","touser":"1","ispublic":"false","msgtype":"2","accessToken":")" +
                database.config()->accessToken() + "\"}");
  EXPECT_EQ(nav->topViewController(), screen);
  EXPECT_EQ(screen->suggestView.lock()->text(), "   ");
  auto stored =
      standin.server().store().query("SELECT * FROM messages WHERE msg_type = 2 AND from_user = 10001", {});
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(*stored[0].at("to_user"), "1");
  EXPECT_EQ(*stored[0].at("from_user"), "10001");
  EXPECT_EQ(*stored[0].at("is_public"), "0");

  // Two presses, two requests and two alerts. The first reply is held back so that its alert cannot
  // cover the button before the second press.
  standin.script("/msg/send", StandinScript::delayed(std::chrono::milliseconds(1000)));
  EXPECT_EQ(send("好用", 2).size(), 2u);
  EXPECT_EQ(standin.requestsTo("/msg/send").size(), 3u);
}

TEST_F(FeedbackViewControllerTest, AnEmptyTextSendsNothing) {
  ASSERT_TRUE(driver.tap(*driver.find("提交")));
  EXPECT_EQ(alerts(), std::vector<std::string>{FeedbackViewController::kEmpty});
  EXPECT_TRUE(standin.requestsTo("/msg/send").empty());
}

// Only a JSON object without an "error", or with an empty one, is a success.
TEST_F(FeedbackViewControllerTest, RepliesAndTheirAlerts) {
  const struct {
    const char* name;
    StandinScript reply;
    bool sent;
  } rows[] = {
      {"{}", StandinScript::text("{}"), true},
      {"error empty", StandinScript::text(R"({"error":""})"), true},
      {"error x", StandinScript::text(R"({"error":"x"})"), false},
      {"error 0", StandinScript::text(R"({"error":0})"), false},
      {"no JSON", StandinScript::text("<html>Server Error</html>", 500), false},
      {"array", StandinScript::text("[]"), false},
      {"empty", StandinScript::text(""), false},
      {"transport failure", StandinScript::dropped(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    standin.script("/msg/send", row.reply);
    EXPECT_EQ(send("意见"), std::vector<std::string>{row.sent ? FeedbackViewController::kSent
                                                              : FeedbackViewController::kNotSent});
    EXPECT_EQ(screen->suggestView.lock()->text(), "意见");
  }
}

// The older screen trims the text first and judges the reply alike.
TEST_F(FeedbackViewControllerTest, TheOlderScreenTrimsTheTextAndJudgesTheReplyAlike) {
  auto older = std::make_shared<IdearViewController>();
  nav->pushViewController(older, false);
  runPending();
  const auto dialogAfter = [&](const std::string& text) {
    older->suggestView.lock()->setText(text);
    older->commit();
    platform::RunLoop::main().runUntil([] { return SIAlertView::currentAlertView() != nullptr; });
    auto* shown = SIAlertView::currentAlertView();
    const std::string message = shown ? shown->message() : std::string();
    SIAlertView::resetForTesting();
    return message;
  };
  EXPECT_EQ(dialogAfter(" \n  \n"), "您还没有输入任何内容");
  EXPECT_TRUE(standin.requestsTo("/msg/send").empty());
  standin.script("/msg/send", StandinScript::text(R"({"error":""})"));
  EXPECT_EQ(dialogAfter("  好用 \n"), "发送成功");
  ASSERT_EQ(standin.requestsTo("/msg/send").size(), 1u);
  EXPECT_EQ(standin.requestsTo("/msg/send")[0].json()["content"], "好用");
  for (auto reply : {StandinScript::text("<html>error</html>", 500), StandinScript::text("[]"),
                     StandinScript::text(R"({"error":"x"})"), StandinScript::dropped()}) {
    standin.script("/msg/send", reply);
    EXPECT_EQ(dialogAfter("好用"), "发送失败，请稍后再试");
  }
}

}  // namespace
}  // namespace zorbe
