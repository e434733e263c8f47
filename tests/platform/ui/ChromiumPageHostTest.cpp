// The page host in headless Chromium, with the real browser: the bridge, the page's own link
// decision, requests answered by the host, and the browser's faults. Skipped without the browser.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLCache.h"
#include "platform/ui/ChromiumPageHost.h"
#include "platform/ui/DevToolsPipe.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::platform {
namespace {

using namespace std::chrono_literals;

// Keeps two logs: events for the course of a load, in the order of the callbacks, and messages for
// what the page sends over the bridge. Tests compare them as plain strings.
class Recorder : public WebViewDelegate, public WebViewMessageHandler {
 public:
  // The request is logged before the answer is given, so a refused link leaves its "link ..."
  // entry too. Loads of other kinds are let through whatever followLinks says.
  bool shouldStartLoadWithRequest(WebView&, const URLRequest& request, WebViewNavigationType type) override {
    events.push_back(std::string(type == WebViewNavigationType::LinkClicked ? "link " : "load ") +
                     request.url);
    return type != WebViewNavigationType::LinkClicked || followLinks;
  }
  void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
  void didFailLoadWithError(WebView&, const WebViewError& error) override {
    events.push_back("fail " + std::to_string(error.code));
  }
  void webViewDidReceiveMessage(WebView&, const std::string& name,
                                const nlohmann::ordered_json& value) override {
    // A null value leaves the bare name, and other values follow as JSON, so a string keeps its
    // quotes: no value gives echoed, 1 gives echoed 1, and the text after gives echoed "after".
    messages.push_back(value.is_null() ? name : name + " " + value.dump());
  }
  // Matches a whole entry, not a part of one: "fail" does not find "fail 1".
  bool has(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  bool followLinks = false;
  std::vector<std::string> events, messages;
};

// Answers requests from a map the test fills, keyed by the full request URL. A URL that is not in
// the map gives nullopt, which the host's side sees as no cached response.
class MapCache : public URLCache {
 public:
  std::optional<CachedURLResponse> cachedResponseForRequest(const URLRequest& request) override {
    std::lock_guard lock(mutex);
    auto found = bodies.find(request.url);
    if (found == bodies.end()) return std::nullopt;
    return CachedURLResponse{request.url, found->second.first, 0, std::nullopt, found->second.second};
  }
  std::mutex mutex;
  // The pair holds the content type first and the body second.
  std::map<std::string, std::pair<std::string, std::string>> bodies;
};

// A page that answers each "echo" with "echoed" and its value, and follows the link it is told.
constexpr const char* kEchoPage = R"(<title>回声</title><body><p>页面</p><script>
  ZorbeBridge.on('echo', (v) => ZorbeBridge.send('echoed', v));
  ZorbeBridge.on('go', (v) => { location.href = v; });
</script></body>)";

class ChromiumPageHostTest : public ::testing::Test {
 protected:
  // The shared cache is replaced before the host and view are made, and the old one is kept so
  // that TearDown can put it back.
  void SetUp() override {
    if (!DevToolsPipe::browserInstalled()) GTEST_SKIP() << DevToolsPipe::browserPath() << " is not installed";
    previousCache = URLCache::sharedURLCache();
    URLCache::setSharedURLCache(cache);
    makeView({});
  }
  void TearDown() override {
    // The order matters: the view goes first, then the browser, then work still on the global
    // queues is waited for. That work may leave tasks for the main loop, so the loop is run after
    // it, and the test's cache stays in place until all this is done.
    web.reset();
    ChromiumPageHost::endBrowser();
    waitForGlobalQueues();
    RunLoop::main().runPending();
    URLCache::setSharedURLCache(previousCache);
  }
  // Replaces the host and the view together, so a test can call it again for other time limits.
  // The delegate and handler are set before any load, and the size is the one the snapshot is
  // checked against.
  void makeView(ChromiumPageHost::Options options) {
    host = ChromiumPageHost::make(options);
    web = View::make<WebView>(Rect{0, 0, 320, 480}, host);
    web->delegate = recorder;
    web->setMessageHandler(recorder);
  }
  // Generous: the machine may be loaded.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    return RunLoop::main().runUntil(done, limit);
  }
  // Clears the events first, so a "finish" from an earlier load cannot pass for this one. Returns
  // true when the load has finished and the host is ready as well.
  bool loadAndWait(const std::string& html, const std::string& url = "http://pages.zorbe.test/echo.html") {
    recorder->events.clear();
    web->loadHTMLString(html, url);
    // A failure ends the first wait early instead of using up its limit, and the check for
    // "finish" then turns it into false. Readiness is waited for separately because the end of the
    // load does not by itself mean that the host is ready.
    return waitFor([&] { return recorder->has("finish") || recorder->events.back().starts_with("fail"); }) &&
           recorder->has("finish") && waitFor([&] { return host->isReady(); });
  }

  // Declared first, so it is destroyed last, after the host and the view.
  TestSandbox sandbox;
  std::shared_ptr<URLCache> previousCache;
  std::shared_ptr<MapCache> cache = std::make_shared<MapCache>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<ChromiumPageHost> host;
  std::shared_ptr<WebView> web;
};

TEST_F(ChromiumPageHostTest, MessagesBeforeReadyAreHeldAndDeliveredInOrder) {
  // Posted before the load: held, then delivered in posting order once the page is ready.
  web->postMessage("echo", 1);
  web->postMessage("echo", nlohmann::ordered_json{{"b", "二"}});
  web->postMessage("echo");
  ASSERT_TRUE(loadAndWait(kEchoPage));
  web->postMessage("echo", "after");
  // Four replies are due: three to the held messages and one to the message posted after the load.
  // Comparing the whole list then checks their order as well.
  ASSERT_TRUE(waitFor([&] { return recorder->messages.size() >= 4; }));
  EXPECT_EQ(recorder->messages,
            (std::vector<std::string>{"echoed 1", "echoed {\"b\":\"二\"}", "echoed", "echoed \"after\""}));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"load http://pages.zorbe.test/echo.html", "finish"}));
  // What the page shows, as rendered.
  auto shown = host->renderedPage();
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->text.find("页面"), std::string::npos);
  // And a picture of it, at the web view's size.
  const Picture picture = host->snapshotPicture();
  ASSERT_TRUE(picture.found());
  EXPECT_EQ(picture.size().width, 320);
  EXPECT_EQ(picture.size().height, 480);
}

TEST_F(ChromiumPageHostTest, TheDelegateDecidesOnALinkThePageFollows) {
  // followLinks is false here, so the delegate refuses the link that the page opens on "go".
  ASSERT_TRUE(loadAndWait(kEchoPage));
  web->postMessage("go", "http://pages.zorbe.test/next.html");
  ASSERT_TRUE(waitFor([&] { return recorder->has("link http://pages.zorbe.test/next.html"); }));
  // Refused: the page stays and still answers.
  web->postMessage("echo", "still");
  // "go" sends nothing back, so the first message to arrive is the answer to "echo".
  ASSERT_TRUE(waitFor([&] { return !recorder->messages.empty(); }));
  EXPECT_EQ(recorder->messages.back(), "echoed \"still\"");
  EXPECT_EQ(web->request().url, "http://pages.zorbe.test/echo.html");
}

TEST_F(ChromiumPageHostTest, RequestsAreAnsweredFromTheCacheAndUnknownOnesFail) {
  // No network at all for this host: the script comes from the cache, the other request fails.
  cache->bodies["http://pic.zorbe.test/q/a.js"] = {"text/javascript",
                                                   "ZorbeBridge.send('script', 'from the cache');"};
  // a.js is relative, so it resolves against the page's own folder and becomes the key put in the
  // cache above. The image and the fetch ask for a host under the reserved name .invalid, and each
  // reports its failure through the bridge.
  const std::string page = R"HTML(<script src="a.js"></script>
    <img src="http://nowhere.invalid/x.png" onerror="ZorbeBridge.send('failed', 'image')">
    <script>fetch('http://nowhere.invalid/y').catch(() => ZorbeBridge.send('failed', 'fetch'));</script>)HTML";
  recorder->events.clear();
  web->loadHTMLString(page, "http://pic.zorbe.test/q/index.html");
  ASSERT_TRUE(waitFor([&] { return recorder->messages.size() >= 3; }));
  // The script, the image and the fetch end in no fixed order, so the messages are sorted before
  // they are compared.
  std::sort(recorder->messages.begin(), recorder->messages.end());
  EXPECT_EQ(recorder->messages,
            (std::vector<std::string>{"failed \"fetch\"", "failed \"image\"", "script \"from the cache\""}));
}

TEST_F(ChromiumPageHostTest, AKilledBrowserFailsThePageAndTheNextLoadStartsAnother) {
  ASSERT_TRUE(loadAndWait(kEchoPage));
  const pid_t first = ChromiumPageHost::browserProcess();
  // kill() takes 0 or a negative number as a process group, so a bad id must stop the test before
  // the signal is sent.
  ASSERT_GT(first, 0);
  // Cleared before the kill, so the "fail 1" waited for below comes from the lost browser and not
  // from the load.
  recorder->events.clear();
  ::kill(first, SIGKILL);
  ASSERT_TRUE(waitFor([&] { return recorder->has("fail 1"); }));
  EXPECT_FALSE(host->isPageLoaded());
  ASSERT_TRUE(loadAndWait(kEchoPage));
  EXPECT_NE(ChromiumPageHost::browserProcess(), first);
  web->postMessage("echo", 2);
  ASSERT_TRUE(waitFor([&] { return !recorder->messages.empty(); }));
  EXPECT_EQ(recorder->messages.back(), "echoed 2");
}

TEST_F(ChromiumPageHostTest, AHungBrowserFailsTheLoadAfterTheTimeOut) {
  makeView({.loadTimeout = 3s, .commandTimeout = 3s});
  ASSERT_TRUE(loadAndWait(kEchoPage));
  // The browser is stopped, not killed: the process still exists but answers nothing, so the time
  // limit has to find it. That gives code 2, where a killed browser gives code 1.
  const pid_t first = ChromiumPageHost::browserProcess();
  ::kill(first, SIGSTOP);
  recorder->events.clear();
  // Taken just before the load, so the 3 s can be checked as a lower bound: a failure that came
  // sooner would not be the time-out.
  const auto started = std::chrono::steady_clock::now();
  web->loadHTMLString(kEchoPage, "http://pages.zorbe.test/again.html");
  ASSERT_TRUE(waitFor([&] { return recorder->has("fail 2"); }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 3s);
  // The browser that did not answer is ended; the next load has a new one.
  ASSERT_TRUE(waitFor([&] { return ChromiumPageHost::browserProcess() != first; }));
  ASSERT_TRUE(loadAndWait(kEchoPage));
  EXPECT_NE(ChromiumPageHost::browserProcess(), first);
}

// The profile and the socket folder the browser makes under the temporary folder go with the pipe,
// although the browser is killed and cannot remove them itself.
TEST_F(ChromiumPageHostTest, AnEndedBrowserLeavesNoFoldersBehind) {
  const auto parent = sandbox.root() / "profiles";
  std::filesystem::create_directories(parent);
  std::string error;
  auto pipe = DevToolsPipe::start(parent, &error);
  ASSERT_TRUE(pipe) << error;
  // An answered command shows that the browser is up, so its profile and socket link can be looked
  // for.
  ASSERT_TRUE(pipe->call("Browser.getVersion", {}, {}, 60s)) << "the browser did not answer";
  std::filesystem::path profile, socketFolder;
  // The folder was made for this test, so what is found in it is the browser's profile. With
  // nothing in it the path stays empty, which the next check catches.
  for (const auto& entry : std::filesystem::directory_iterator(parent)) profile = entry.path();
  ASSERT_FALSE(profile.empty());
  std::error_code failure;
  // Chromium keeps SingletonSocket in the profile as a link to a socket in another folder; the
  // parent of the link's target is that folder. It has to be read now, because the link goes with
  // the profile.
  socketFolder = std::filesystem::read_symlink(profile / "SingletonSocket", failure).parent_path();
  ASSERT_FALSE(failure) << "no socket link in " << profile;
  ASSERT_TRUE(std::filesystem::is_directory(socketFolder));
  // Nothing is waited for afterwards, so both folders must be gone by the time the pipe has been
  // let go.
  pipe.reset();
  EXPECT_FALSE(std::filesystem::exists(profile));
  EXPECT_FALSE(std::filesystem::exists(socketFolder)) << socketFolder;
}

TEST_F(ChromiumPageHostTest, ABrowserThatCannotStartFailsTheLoad) {
  ::setenv("ZORBE_CHROMIUM", "/nonexistent/chromium", 1);
  recorder->events.clear();
  web->loadHTMLString(kEchoPage, "http://pages.zorbe.test/echo.html");
  // The result is kept and asserted later: a failing ASSERT returns at once, and the variable
  // would then stay set for the tests that follow.
  const bool failed = waitFor([&] { return recorder->has("fail 1"); });
  ::unsetenv("ZORBE_CHROMIUM");
  ASSERT_TRUE(failed);
  EXPECT_FALSE(recorder->has("finish"));
  ASSERT_TRUE(loadAndWait(kEchoPage));
}

}  // namespace
}  // namespace zorbe::platform
