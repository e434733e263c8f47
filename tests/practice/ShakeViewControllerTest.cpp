#include <algorithm>
#include <chrono>

#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/SystemConfig.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "practice/ShakeViewController.h"
#include "tests/practice/PracticeFixture.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using namespace std::chrono_literals;
constexpr const char* kPath = "/mrotatepaper/index";

// Puts the network state back however the test ends.
struct NetworkOffGuard {
  explicit NetworkOffGuard(bool off) { platform::Reachability::setForcedOff(off); }
  ~NetworkOffGuard() { platform::Reachability::setForcedOff(false); }
};

// Keeps the overlay's text as each load starts (the load may have ended by the time the test looks).
class RecordingShake : public ShakeViewController {
 public:
  // The base handler runs first, so the overlay read afterwards is the one it has just put up.
  // Read the other way round, the list would hold the text from before the load.
  void webViewDidStartLoad(platform::WebView& webView) override {
    ShakeViewController::webViewDidStartLoad(webView);
    auto hud = overlay();
    startOverlays.push_back(hud ? hud->labelText() : "<none>");
    events.push_back("start");
  }
  void webViewDidFinishLoad(platform::WebView& webView) override {
    ShakeViewController::webViewDidFinishLoad(webView);
    events.push_back("finish");
  }
  void didFailLoadWithError(platform::WebView& webView, const platform::WebViewError& error) override {
    ShakeViewController::didFailLoadWithError(webView, error);
    auto hud = overlay();
    // The code and the overlay text go into one string, so a single comparison of events checks
    // the order of callbacks and what the user saw at each failure.
    events.push_back("fail " + std::to_string(error.code) + " " + (hud ? hud->labelText() : "<none>"));
  }
  std::vector<std::string> startOverlays;
  std::vector<std::string> events;
};

// The shake tab as the second tab of a main tab bar that shows its first tab at first.
class ShakeTabTest : public PracticeTest {
 protected:
  ShakeTabTest() {
    platform::Screen::mainScreen().setSize({375, 667});
    // The token mixes Chinese characters, a space, a slash, a plus and an ampersand. Unencoded in
    // a query, the ampersand would end the parameter and the plus could be read as a space.
    database_.config()->setAccessToken("令牌 a/b+c&d");
    shake = std::make_shared<RecordingShake>();
    tabs = std::make_shared<CustomTabBar>();
    tabs->setViewControllers(
        {std::make_shared<DirectionNavigationController>(std::make_shared<platform::ViewController>()),
         std::make_shared<DirectionNavigationController>(shake)});
    Single::sharedSingle().mainTabBar = tabs;
    window->setRootViewController(tabs);
    driver.settle();
  }
  void showTab() {
    tabs->selectTabFromUser(1);
    advance(1);
  }
  // Runs the loop until the page's load has ended.
  void settleLoad() {
    // Needs showTab first, since the web view must exist. A failed ASSERT here returns from this
    // helper only, and the calling test goes on.
    ASSERT_TRUE(shake->classChartView);
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !shake->classChartView->isLoading(); }, 20s));
    runPending();
  }
  std::string overlayText() const {
    auto hud = shake->overlay();
    return hud ? hud->labelText() : "<none>";
  }
  void login(const std::string& token) {
    // The token is stored before the notification goes out, so the reload it triggers finds the
    // new one.
    database_.config()->setAccessToken(token);
    platform::NotificationCenter::defaultCenter().post("LoginReload");
    runPending();
  }

  StandinFixture standin;
  std::shared_ptr<RecordingShake> shake;
  std::shared_ptr<CustomTabBar> tabs;
};

TEST_F(ShakeTabTest, TheFirstDisplayLoadsThePageOnceWithTheEncodedToken) {
  login("更早的令牌");  // before the view exists: nothing
  EXPECT_FALSE(shake->isViewLoaded());
  EXPECT_TRUE(standin.requestsTo(kPath).empty());
  // Replaces the token that login has just stored. The request must carry this one, which shows
  // that the token is read when the page loads and not kept from the earlier sign-in.
  database_.config()->setAccessToken("令牌 a/b+c&d");
  platform::log::CapturedLines log;
  showTab();
  settleLoad();
  EXPECT_EQ(shake->startOverlays, std::vector<std::string>{"正在加载..."});
  auto requests = standin.requestsTo(kPath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].param("token"), "令牌 a/b+c&d");
  // param gives the decoded value, so the raw target is checked too: space becomes %20, slash %2F,
  // plus %2B and ampersand %26.
  EXPECT_NE(requests[0].target.find("token=%E4%BB%A4%E7%89%8C%20a%2Fb%2Bc%26d"), std::string::npos)
      << requests[0].target;
  EXPECT_EQ(shake->classChartView->frame(), (platform::Rect{0, 40, 375, 632}));
  EXPECT_EQ(shake->classChartView->title(), "欢乐大转盘");
  EXPECT_EQ(overlayText(), "<none>");
  EXPECT_TRUE(driver.screenContains("欢乐大转盘"));
  // Neither the log nor the screen's description shows the token.
  EXPECT_FALSE(log.contains("a/b+c&d"));
  // The encoded form needs its own check, because a logged address would not contain the plain
  // text.
  EXPECT_FALSE(log.contains("%2Fb%2Bc"));
  EXPECT_EQ(driver.screenText().find("%2Fb%2Bc"), std::string::npos);
}

TEST_F(ShakeTabTest, EverySignInLoadsThePageAgainWithTheNewTokenShownOrNot) {
  showTab();
  settleLoad();
  tabs->selectTabFromUser(0);
  advance(1);
  login("新令牌");
  settleLoad();
  auto requests = standin.requestsTo(kPath);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].param("token"), "新令牌");
}

TEST_F(ShakeTabTest, OverlaysOfFinishedAndFailedLoads) {
  struct Case {
    const char* what;
    std::optional<standin::StandinScript> script;
    bool networkOff;
    std::string overlay;  // after the load ended
    // Empty means the title is not checked, as for the failed loads.
    std::string title;
  };
  const std::vector<Case> cases = {
      {"a page", std::nullopt, false, "<none>", "欢乐大转盘"},
      {"a 500 page is a page", standin::StandinScript::text("<title>服务器错误</title>出错了", 500), false,
       "<none>", "服务器错误"},
      {"dropped, reachable", standin::StandinScript::dropped(), false, "系统错误，请稍后再试...", ""},
      {"dropped, no network", standin::StandinScript::dropped(), true, "请检查网络...", ""},
      {"past the time-out", standin::StandinScript::delayed(StandinFixture::pastTimeOut()), false,
       "系统错误，请稍后再试...", ""},
  };
  showTab();
  settleLoad();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives for one pass of the loop, so the offline case cannot affect the next. Both dropped
    // cases use the same script; this flag alone decides which error text is expected.
    NetworkOffGuard network(c.networkOff);
    if (c.script) standin.script(kPath, *c.script);
    shake->startOverlays.clear();
    login("令牌");
    settleLoad();
    EXPECT_EQ(shake->startOverlays, std::vector<std::string>{"正在加载..."});
    EXPECT_EQ(overlayText(), c.overlay);
    if (!c.title.empty()) {
      EXPECT_EQ(shake->classChartView->title(), c.title);
    }
    advance(ShakeViewController::kErrorSeconds + 1);  // the error overlay hides itself
    EXPECT_EQ(overlayText(), "<none>");
  }
}

TEST_F(ShakeTabTest, ALoadCancelledByANewerOneShowsItsErrorOverlayBeforeTheNewerLoad) {
  showTab();
  settleLoad();
  shake->events.clear();
  standin.script(kPath, standin::StandinScript::delayed(300ms));
  login("第一个令牌");
  // Proves the first load is still under way. Had it ended, a second event would be here and the
  // next sign-in would cancel nothing.
  ASSERT_EQ(shake->events, std::vector<std::string>{"start"});
  // A second sign-in while the first page is still on its way: the first load fails as cancelled,
  // with the error overlay of a reachable network, and the newer load replaces it.
  login("第二个令牌");
  const std::string cancelled =
      "fail " + std::to_string(platform::HttpRequest::RequestCancelledErrorType) + " 系统错误，请稍后再试...";
  settleLoad();
  EXPECT_EQ(shake->events, (std::vector<std::string>{"start", cancelled, "start", "finish"}));
  EXPECT_EQ(overlayText(), "<none>");
  const auto requests = standin.requestsTo(kPath);
  ASSERT_FALSE(requests.empty());
  // Looks at the last request only, so the result does not depend on how many were recorded before
  // it.
  EXPECT_EQ(requests.back().param("token"), "第二个令牌");
}

TEST_F(ShakeTabTest, LeavingTheTabMidLoadLeavesTheOverlayOnTheScreensOwnView) {
  showTab();
  settleLoad();
  standin.script(kPath, standin::StandinScript::delayed(300ms));
  login("令牌");
  tabs->selectTabFromUser(0);
  advance(1);
  // The overlay lies on the shake screen's view, not over the tab now shown.
  ASSERT_TRUE(shake->overlay());
  EXPECT_EQ(shake->overlay()->superview(), shake->view().get());
  EXPECT_FALSE(driver.screenContains("正在加载..."));
  settleLoad();
  EXPECT_EQ(overlayText(), "<none>");
}

TEST_F(ShakeTabTest, AppearingShowsTheTabBarAndLogsPageViews) {
  // Hidden beforehand, so the alpha of 1 seen later must come from the shake tab appearing.
  tabs->hideBar();
  advance(1);
  ASSERT_EQ(tabs->tabBarBackgroundView->alpha(), 0);
  showTab();
  EXPECT_EQ(tabs->tabBarBackgroundView->alpha(), 1);
  tabs->selectTabFromUser(0);
  advance(1);
  using Event = platform::UsageStatistics::PageEvent;
  using Kind = platform::UsageStatistics::PageEventKind;
  const std::vector<Event> expected = {{Kind::Start, "撸一撸页面"}, {Kind::End, "撸一撸页面"}};
  EXPECT_EQ(platform::UsageStatistics::first().pageEvents(), expected);
  EXPECT_EQ(platform::UsageStatistics::second().pageEvents(), expected);
  settleLoad();
}

TEST_F(ShakeTabTest, AShakeOnlyWritesItsLogLine) {
  showTab();
  settleLoad();
  const std::string before = driver.screenText();
  platform::log::CapturedLines log;
  auto& application = platform::Application::shared();
  // A motion that began without the shake subtype must not write the line. The cancelled shake
  // further down must not either, which leaves exactly one line from driver.shake.
  ASSERT_TRUE(application.sendMotion(platform::MotionPhase::Began, platform::EventSubtype::None));
  EXPECT_FALSE(log.contains("shake begin"));
  ASSERT_TRUE(driver.shake());
  application.sendMotion(platform::MotionPhase::Cancelled, platform::EventSubtype::MotionShake);
  advance(1);
  auto lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const auto& l) { return l.find("shake begin ....") != std::string::npos; }),
            1);
  EXPECT_EQ(driver.screenText(), before);
  // The one request is the first display's, so shaking did not reload the page.
  EXPECT_EQ(standin.requestsTo(kPath).size(), 1u);
}

}  // namespace
}  // namespace zorbe::test
