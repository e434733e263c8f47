#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/HeadlessPageHost.h"
#include "platform/ui/WebView.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

using Json = nlohmann::ordered_json;

// The page's side: what reached it, in order.
class RecordingScript : public PageScript {
 public:
  void pageDidBecomeReady(HeadlessPageHost&) override { received.push_back("ready"); }
  void receiveMessage(HeadlessPageHost& page, const std::string& name, const Json& value) override {
    received.push_back(value.is_null() ? name : name + " " + value.dump());
    if (onReceive) onReceive(page, name);
  }
  void pageSent(HeadlessPageHost& page, const std::string& name, const Json&) override {
    sent.push_back(name + (page.isPageLoaded() ? "" : " (unloaded)"));
    if (onSent) onSent(page, name);
  }
  Json shownState() const override { return {{"received", received.size()}}; }
  std::vector<std::string> received, sent;
  std::function<void(HeadlessPageHost&, const std::string&)> onReceive, onSent;
};

// The screen's side: the page's messages and the thread they came on.
class RecordingHandler : public WebViewMessageHandler {
 public:
  void webViewDidReceiveMessage(WebView&, const std::string& name, const Json& value) override {
    replies.push_back(name + " " + value.dump());
    onMainThread.push_back(isMainThread());
  }
  std::vector<std::string> replies;
  std::vector<bool> onMainThread;
};

// Posts a message from the finish callback, as a screen that fills its page once it loads.
class PostingDelegate : public WebViewDelegate {
 public:
  void webViewDidFinishLoad(WebView& webView) override {
    readyWhenFinished = webView.pageHost().isReady();
    webView.postMessage("fromFinish", {{"n", 3}});
  }
  bool readyWhenFinished = true;
};

class PageHostTest : public test::UiTest {
 protected:
  void SetUp() override {
    // The loop's thread is the test's thread from here on.
    runPending();
    web = View::make<WebView>(Rect{0, 0, 320, 480});
    host = web->headlessPageHost();
    ASSERT_TRUE(host);
    host->setScript(script);
    web->setMessageHandler(handler);
  }
  void load(const std::string& title = "题") {
    web->loadHTMLString("<title>" + title + "</title>", "http://pages.zorbe.test/");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }));
  }
  std::vector<std::string> names(const std::vector<HeadlessPageHost::Message>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.name);
    return out;
  }

  std::shared_ptr<RecordingScript> script = std::make_shared<RecordingScript>();
  std::shared_ptr<RecordingHandler> handler = std::make_shared<RecordingHandler>();
  std::shared_ptr<WebView> web;
  HeadlessPageHost* host = nullptr;
};

TEST_F(PageHostTest, MessagesPostedBeforeThePageIsReadyAreHeldAndDeliveredInOrder) {
  auto delegate = std::make_shared<PostingDelegate>();
  web->delegate = delegate;
  web->postMessage("init", {{"isDone", false}, {"testType", 1}});
  web->postMessage("addClick", {{"testType", 1}});
  web->postMessage("clearClick");
  web->loadHTMLString("<title>题</title>", "http://pages.zorbe.test/");
  web->postMessage("changeFontSize", {{"addSize", -1}});
  // Recorded at once, delivered to nobody while the page is loading.
  EXPECT_EQ(names(host->messages()),
            (std::vector<std::string>{"init", "addClick", "clearClick", "changeFontSize"}));
  EXPECT_TRUE(host->deliveredMessages().empty());
  EXPECT_FALSE(host->isReady());
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }));
  // The page reports ready after the delegate heard of the finish; what it posted then waits its turn.
  EXPECT_FALSE(delegate->readyWhenFinished);
  EXPECT_TRUE(host->isReady());
  EXPECT_EQ(script->received,
            (std::vector<std::string>{"ready", R"(init {"isDone":false,"testType":1})",
                                      R"(addClick {"testType":1})", "clearClick",
                                      R"(changeFontSize {"addSize":-1})", R"(fromFinish {"n":3})"}));
  // Once ready, a message goes to the page at once.
  web->postMessage("getUserAnswers");
  EXPECT_EQ(script->received.back(), "getUserAnswers");
  EXPECT_EQ(host->deliveredMessages().size(), host->messages().size());
}

TEST_F(PageHostTest, APageThatReportsReadyItselfGetsNothingBefore) {
  host->reportsReadyOnLoad = false;
  web->postMessage("init", {{"a", 1}});
  load();
  EXPECT_TRUE(host->isPageLoaded());
  EXPECT_FALSE(host->isReady());
  web->postMessage("addClick", {{"b", 2}});
  EXPECT_TRUE(script->received.empty());
  host->reportReady();
  EXPECT_EQ(script->received, (std::vector<std::string>{"ready", R"(init {"a":1})", R"(addClick {"b":2})"}));
  host->reportReady();  // once only
  EXPECT_EQ(script->received.size(), 3u);
}

TEST_F(PageHostTest, AMessageThePageSendsWhileHeldOnesGoOutComesAfterThem) {
  // The page answers "init" by asking for more, as a page that needs a part's HTML does.
  script->onReceive = [&](HeadlessPageHost&, const std::string& name) {
    if (name == "init") web->postMessage("getHtml", {{"index", 0}});
  };
  web->postMessage("init", {{"a", 1}});
  web->postMessage("addClick", {{"b", 2}});
  load();
  EXPECT_EQ(script->received, (std::vector<std::string>{"ready", R"(init {"a":1})", R"(addClick {"b":2})",
                                                        R"(getHtml {"index":0})"}));
}

TEST_F(PageHostTest, RepliesReachTheHandlerOnTheMainThreadAndOnlyFromTheShownPage) {
  EXPECT_FALSE(host->sendToNative("clickOptions", Json::object()));  // no page yet
  load();
  ASSERT_TRUE(host->sendToNative("getUserAnswers", {{"userAnswers", {"1", "3"}}}));
  EXPECT_TRUE(handler->replies.empty());  // not inside the page's call
  runPending();
  EXPECT_EQ(handler->replies, std::vector<std::string>{R"(getUserAnswers {"userAnswers":["1","3"]})"});
  // A reply of a page that is replaced before the reply reaches the loop never arrives.
  ASSERT_TRUE(host->sendToNative("doDing", Json::object()));
  host->loadPage("<title>新的一页</title>", "http://pages.zorbe.test/");
  runPending();
  EXPECT_EQ(handler->replies.size(), 1u);
  // Nor one that arrives after the screen has gone.
  ASSERT_TRUE(host->sendToNative("doCai", Json::object()));
  handler.reset();
  runPending();
}

// A script sees what is sent on its page's behalf on the main thread just before the screen does,
// so that its state follows a tap played by a test or the shell; a page it replaces sends nothing.
TEST_F(PageHostTest, TheScriptSeesEachMessageSentForItsPageBeforeTheScreen) {
  load();
  script->onSent = [&](HeadlessPageHost&, const std::string& name) {
    EXPECT_TRUE(isMainThread());
    EXPECT_EQ(handler->replies.size(), name == "clickOptions" ? 0u : 1u);
  };
  ASSERT_TRUE(host->sendToNative("clickOptions", {{"option", "2"}}));
  EXPECT_TRUE(script->sent.empty());
  runPending();
  ASSERT_TRUE(host->sendToNative("getUserAnswers", {{"userAnswers", {"2"}}}));
  runPending();
  EXPECT_EQ(script->sent, (std::vector<std::string>{"clickOptions", "getUserAnswers"}));
  EXPECT_EQ(handler->replies.size(), 2u);
  // A script that loads another page as it hears of a message keeps the message from the screen.
  script->onSent = [&](HeadlessPageHost& page, const std::string&) {
    page.loadPage("<title>另一页</title>", "");
  };
  ASSERT_TRUE(host->sendToNative("doDing", Json::object()));
  runPending();
  EXPECT_EQ(handler->replies.size(), 2u);
}

TEST_F(PageHostTest, ThePageStateIsKeptUntilItsDocumentGoes) {
  host->reportState({{"stem", "ignored"}});  // no page: nothing to keep
  EXPECT_TRUE(web->pageState().is_null());
  load();
  host->reportState({{"title", "1/3"}, {"revealed", {"answer"}}});
  EXPECT_EQ(web->pageState()["revealed"], Json({"answer"}));
  host->unloadPage();
  EXPECT_TRUE(web->pageState().is_null());
  EXPECT_FALSE(host->isReady());
}

TEST_F(PageHostTest, AScriptsStateIsWorkedOutWhenAskedUntilThePageReportsOneOrGoes) {
  auto script = std::make_shared<RecordingScript>();
  host->setScript(script);
  host->reportStateFromScript();  // no page: nothing
  EXPECT_TRUE(web->pageState().is_null());
  load();
  host->reportStateFromScript();
  EXPECT_EQ(web->pageState(), Json({{"received", script->received.size()}}));
  script->received.push_back("later");
  EXPECT_EQ(web->pageState(), Json({{"received", script->received.size()}}));
  host->reportState({{"stem", "own"}});
  EXPECT_EQ(web->pageState(), Json({{"stem", "own"}}));
  host->reportStateFromScript();
  host->unloadPage();
  EXPECT_TRUE(web->pageState().is_null());
}

// Replies from the page's own threads: each reaches the screen on the main thread, in the order
// each thread sent them.
TEST_F(PageHostTest, ConcurrencyRepliesFromOtherThreadsArriveOnTheMainThread) {
  load();
  constexpr int kPerThread = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) host->sendToNative("t" + std::to_string(t), i);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(handler->replies.empty());
  runPending();
  ASSERT_EQ(handler->replies.size(), 4u * kPerThread);
  EXPECT_EQ(std::count(handler->onMainThread.begin(), handler->onMainThread.end(), true), 4 * kPerThread);
  std::map<std::string, int> next;
  for (const auto& reply : handler->replies) {
    auto space = reply.find(' ');
    EXPECT_EQ(std::stoi(reply.substr(space + 1)), next[reply.substr(0, space)]++) << reply;
  }
}

}  // namespace
}  // namespace zorbe::platform
