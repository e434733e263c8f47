#include <gtest/gtest.h>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "settings/WebViewController.h"
#include "tests/support/StandinServerFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using standin::StandinScript;

class WebViewControllerTest : public test::UiTest {
 protected:
  std::shared_ptr<WebViewController> open(const std::string& url, const std::string& html = {}) {
    auto screen = std::make_shared<WebViewController>();
    screen->url = url;
    screen->htmlString = html;
    nav->pushViewController(screen, false);
    runPending();
    return screen;
  }
  // The end of the load isn't enough: work may still sit on the global queues and post back to the
  // main loop, so the queues are drained first and the loop after them. A failed ASSERT leaves
  // only this function, and the calling test goes on.
  static void settle(WebViewController& screen) {
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !screen.webView->isLoading(); }));
    platform::waitForGlobalQueues();
    platform::RunLoop::main().runPending();
  }
  // The overlay over the web view: its text, or empty.
  static std::string overlay(WebViewController& screen) {
    auto hud = platform::ProgressHUD::HUDForView(*screen.webView);
    return hud && hud->isShowing() ? hud->labelText() : std::string();
  }

  test::StandinServerFixture standin{{"notice.zorbe.test"}};
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  // The initializer reads nav, so nav must stay declared above window: members are initialized in
  // the order of their declaration.
  std::shared_ptr<platform::Window> window = [this] {
    auto w = std::make_shared<platform::Window>();
    nav->setNavigationBarHidden(true);
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
};

// The address is escaped once: a notice's escaped token comes through as it was.
TEST_F(WebViewControllerTest, TheAddressIsEscapedOnceAsUtf8) {
  // A complete escape such as %E9 stays as it is, while a bare percent sign is escaped: in
  // 100%.html no two hex digits follow it, so it becomes 100%25.html. 通 is three bytes in UTF-8
  // and gives three escapes, %E9%80%9A.
  const struct {
    const char* url;
    const char* target;  // as the service received it
  } rows[] = {
      {"http://notice.zorbe.test/a.html", "/a.html"},
      {"http://notice.zorbe.test/a b.html", "/a%20b.html"},
      {"http://notice.zorbe.test/通知.html", "/%E9%80%9A%E7%9F%A5.html"},
      {"http://notice.zorbe.test/%E9%80%9A%E7%9F%A5.html", "/%E9%80%9A%E7%9F%A5.html"},
      {"http://notice.zorbe.test/100%.html", "/100%25.html"},
      {"http://notice.zorbe.test/n.html?accessToken=ab%2Bc%3D%3D", "/n.html?accessToken=ab%2Bc%3D%3D"},
  };
  for (const auto& row : rows) {
    // Cleared for each row, so the count below is of this row's requests alone.
    standin.server().clearRequests();
    auto screen = open(row.url);
    settle(*screen);
    auto sent = standin.server().requests();
    ASSERT_EQ(sent.size(), 1u) << row.url;
    EXPECT_EQ(sent[0].target, row.target) << row.url;
  }
}

// "载入中..." over the web view while loading, gone at the finish, "载入失败" after a failure;
// the header stays uncovered and back works during a load.
TEST_F(WebViewControllerTest, TheOverlayFollowsTheLoadAndBackWorksDuringIt) {
  standin.script("/page.html", StandinScript::text("<title>通知</title><body>内容</body>"));
  auto screen = open("http://notice.zorbe.test/page.html");
  EXPECT_EQ(overlay(*screen), WebViewController::kLoading);
  settle(*screen);
  advance(1);
  EXPECT_EQ(overlay(*screen), "");
  EXPECT_TRUE(driver.screenContains("内容"));

  standin.script("/gone.html", StandinScript::dropped());
  auto failing = open("http://notice.zorbe.test/gone.html");
  settle(*failing);
  EXPECT_EQ(overlay(*failing), WebViewController::kFailed);

  standin.script("/slow.html", StandinScript::delayed(std::chrono::seconds(5)), true);
  auto slow = open("http://notice.zorbe.test/slow.html");
  runPending();
  ASSERT_EQ(overlay(*slow), WebViewController::kLoading);
  ASSERT_TRUE(driver.back());
  advance(1);
  EXPECT_NE(nav->topViewController(), slow);
  // The local pointer keeps the screen alive after the pop, so its web view can still be asked for
  // an overlay.
  EXPECT_EQ(platform::ProgressHUD::HUDForView(*slow->webView), nullptr);
  // The reply is delayed by five seconds, so the request is cancelled before the queues are waited
  // for.
  platform::HttpRequest::cancelAllInFlight();
  platform::waitForGlobalQueues();
}

// With both set, the HTML text shows and no failure does.
TEST_F(WebViewControllerTest, WithAnAddressAndHtmlTheHtmlShowsWithoutAFailure) {
  // The page at the address has a title of its own, so the title check below tells which of the
  // two sources is shown.
  standin.script("/page.html", StandinScript::text("<title>地址的</title>"));
  auto screen = open("http://notice.zorbe.test/page.html", "<title>正文</title><body>通知正文</body>");
  settle(*screen);
  advance(2);
  EXPECT_EQ(screen->webView->title(), "正文");
  EXPECT_EQ(overlay(*screen), "");
  EXPECT_TRUE(driver.screenContains("通知正文"));
}

}  // namespace
}  // namespace zorbe
