#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/foundation/DispatchQueue.h"
#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLCache.h"
#include "platform/ui/HeadlessPageHost.h"
#include "platform/ui/WebView.h"
#include "tests/support/StandinServerFixture.h"
#include "tests/support/TestSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

using standin::StandinScript;

// Writes down every callback in order; refuses the navigations `refuse` names.
class RecordingDelegate : public WebViewDelegate {
 public:
  bool shouldStartLoadWithRequest(WebView&, const URLRequest& request, WebViewNavigationType type) override {
    const bool allowed = !refuse || !refuse(request, type);
    events.push_back(std::string(allowed ? "allow " : "refuse ") +
                     (type == WebViewNavigationType::LinkClicked ? "link " : "other ") + request.url);
    // Kept in a list of its own, one entry for each question, so the event strings stay short
    // enough to compare whole.
    mainDocuments.push_back(request.mainDocumentURL);
    return allowed;
  }
  void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
  // The title is read at the moment of the callback, so the string also proves that the new
  // document is in place by then.
  void webViewDidFinishLoad(WebView& webView) override { events.push_back("finish " + webView.title()); }
  void didFailLoadWithError(WebView&, const WebViewError& error) override {
    events.push_back("fail " + std::to_string(error.code) + " " + error.failingURL);
  }

  // Left empty, it allows everything. When set, returning true means refuse.
  std::function<bool(const URLRequest&, WebViewNavigationType)> refuse;
  std::vector<std::string> events;
  std::vector<std::string> mainDocuments;
};

// A URL cache holding the bodies it is given and writing down every request it is asked.
class RecordingCache : public URLCache {
 public:
  // Misses are written down as well as hits, since the tests count what was asked and not what was
  // found. A hit is labelled text/html whatever the address, so pictures put into bodies carry
  // that type too.
  std::optional<CachedURLResponse> cachedResponseForRequest(const URLRequest& request) override {
    std::lock_guard lock(mutex);
    asked.push_back(request);
    auto found = bodies.find(request.url);
    if (found == bodies.end()) return std::nullopt;
    return CachedURLResponse{request.url, "text/html", static_cast<long long>(found->second.size()),
                             std::nullopt, found->second};
  }
  // Copies the addresses out under the lock, keeping order and repeats, so a resource looked up
  // twice shows as two entries.
  std::vector<std::string> askedUrls() {
    std::lock_guard lock(mutex);
    std::vector<std::string> urls;
    for (const auto& request : asked) urls.push_back(request.url);
    return urls;
  }

  // Guards the lookups, which may overlap when several views load at once. The tests touch bodies
  // and asked directly without it, but only before a load starts or after it has settled.
  std::mutex mutex;
  std::map<std::string, std::string> bodies;
  std::vector<URLRequest> asked;
};

// Installs a recording cache as the process's cache for the span of a test.
class CacheGuard {
 public:
  // The members are set up before this body runs, so the old cache is already saved and the new
  // one already exists when they are swapped. The destructor puts the old one back, even when a
  // test ends early on a failed assertion.
  CacheGuard() : previous_(URLCache::sharedURLCache()) { URLCache::setSharedURLCache(cache); }
  ~CacheGuard() { URLCache::setSharedURLCache(previous_); }
  std::shared_ptr<RecordingCache> cache = std::make_shared<RecordingCache>();

 private:
  std::shared_ptr<URLCache> previous_;
};

// Members are destroyed in reverse order of declaration: the fixture lets go of its view first,
// then the delegate, then the old cache returns, and the server and sandbox go last. Keep that
// order when adding members, so what a view uses outlasts it.
class WebViewTest : public test::UiTest {
 protected:
  void SetUp() override {
    web = View::make<WebView>(Rect{0, 0, 320, 480});
    web->delegate = delegate;
  }
  // Runs the loop until the running load has ended (its result reached the main thread).
  void settleLoad() {
    // A failed ASSERT here leaves only this helper, not the test that called it, so the checks
    // after the call still run and may fail as well.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }));
    // The order matters: work on the global queues may still post to the main thread after the
    // load has ended, so the queues are drained first and the main loop after them. This also
    // gives a wrongly sent late callback the chance to be recorded.
    waitForGlobalQueues();
    runPending();
  }
  std::string pageFile(const std::string& name, const std::string& html) {
    auto path = sandbox.root() / name;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the address is handed back. An existing file of that name is overwritten.
    std::ofstream(path) << html;
    return "file://" + path.string();
  }

  TestSandbox sandbox;
  test::StandinServerFixture standin{{"pages.zorbe.test"}};
  CacheGuard cacheGuard;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<WebView> web;
};

TEST_F(WebViewTest, EachLoadAsksTheDelegateThenReportsStartAndFinishOrFailureOnce) {
  standin.script("/ok.html", StandinScript::text("<html><title>服务页</title></html>"));
  standin.script("/missing.html", StandinScript::text("<title>找不到</title>", 404));
  standin.script("/dropped.html", StandinScript::dropped());
  // The delay is longer than the client is willing to wait, so this address ends in a time-out
  // where the one above ends in a lost connection. The two must give different codes, 2 and 1.
  standin.script("/slow.html", StandinScript::delayed(test::StandinServerFixture::pastTimeOut()));
  // The spaces around the title are deliberate: the expected event has none, so the title must be
  // trimmed.
  const std::string file = pageFile("page.html", "<title> 本地页 </title>");
  const std::string gone = "file://" + (sandbox.root() / "gone.html").string();
  // The events are the complete list in order, so an extra or repeated callback fails the case
  // just as a missing one does.
  struct Case {
    const char* name;
    std::function<void(WebView&)> load;
    std::vector<std::string> events;
  };
  // The codes expected are 1 for a lost connection, 2 for a time-out, 100 for a file that isn't
  // there and 101 for a scheme the view doesn't load. Text without a base goes under about:blank,
  // and a page without a title finishes with an empty one, which leaves a space at the end of the
  // event.
  const std::vector<Case> cases = {
      {"text with a base",
       [](WebView& w) { w.loadHTMLString("<title>A &amp; B</title>", "http://pages.zorbe.test/q/"); },
       {"allow other http://pages.zorbe.test/q/", "start", "finish A & B"}},
      {"text without a base",
       [](WebView& w) { w.loadHTMLString("<p>x</p>", ""); },
       {"allow other about:blank", "start", "finish "}},
      {"a file", [&](WebView& w) { w.loadRequest(file); }, {"allow other " + file, "start", "finish 本地页"}},
      {"a file that is not there",
       [&](WebView& w) { w.loadRequest(gone); },
       {"allow other " + gone, "start", "fail 100 " + gone}},
      {"over http",
       [](WebView& w) { w.loadRequest("http://pages.zorbe.test/ok.html"); },
       {"allow other http://pages.zorbe.test/ok.html", "start", "finish 服务页"}},
      // An error status still brings a document; only a transport failure fails the load.
      {"an error status",
       [](WebView& w) { w.loadRequest("http://pages.zorbe.test/missing.html"); },
       {"allow other http://pages.zorbe.test/missing.html", "start", "finish 找不到"}},
      {"a dropped connection",
       [](WebView& w) { w.loadRequest("http://pages.zorbe.test/dropped.html"); },
       {"allow other http://pages.zorbe.test/dropped.html", "start",
        "fail 1 http://pages.zorbe.test/dropped.html"}},
      {"a time-out",
       [](WebView& w) { w.loadRequest("http://pages.zorbe.test/slow.html"); },
       {"allow other http://pages.zorbe.test/slow.html", "start",
        "fail 2 http://pages.zorbe.test/slow.html"}},
      {"another scheme",
       [](WebView& w) { w.loadRequest("ftp://pages.zorbe.test/a.html"); },
       {"allow other ftp://pages.zorbe.test/a.html", "start", "fail 101 ftp://pages.zorbe.test/a.html"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new view, so no earlier page can make isPageLoaded true after a failure.
    // The delegate is shared, so its events are cleared instead.
    web = View::make<WebView>(Rect{0, 0, 320, 480});
    web->delegate = delegate;
    delegate->events.clear();
    c.load(*web);
    // Nothing is told before the caller returns to the loop.
    EXPECT_EQ(delegate->events.size(), 1u);
    // Loading counts from the call itself, before the start is told. settleLoad relies on this: if
    // the flag rose later, its wait could end before the load had begun.
    EXPECT_TRUE(web->isLoading());
    settleLoad();
    EXPECT_EQ(delegate->events, c.events);
    EXPECT_FALSE(web->isLoading());
    const bool failed = c.events.back().starts_with("fail");
    EXPECT_EQ(web->pageHost().isPageLoaded(), !failed);
  }
  // The server keeps count over the whole table, and one case names this address, so a second
  // request would mean a load was sent twice.
  EXPECT_EQ(standin.requestsTo("/ok.html").size(), 1u);
}

TEST_F(WebViewTest, AFailedLoadLeavesThePageThatWasShown) {
  web->loadHTMLString("<title>第一页</title>", "http://pages.zorbe.test/");
  settleLoad();
  // Gives the first page some reported state, so the checks below can show that a failed load
  // keeps that as well as the title.
  web->headlessPageHost()->reportState({{"stem", "题干"}});
  standin.script("/dropped.html", StandinScript::dropped());
  web->loadRequest("http://pages.zorbe.test/dropped.html");
  settleLoad();
  EXPECT_EQ(delegate->events.back(), "fail 1 http://pages.zorbe.test/dropped.html");
  EXPECT_EQ(web->title(), "第一页");
  // The request still names the page on show, not the address that failed. That one is found only
  // in the failure event.
  EXPECT_EQ(web->request().url, "http://pages.zorbe.test/");
  EXPECT_TRUE(web->pageHost().isReady());
  EXPECT_EQ(web->pageState(), nlohmann::ordered_json({{"stem", "题干"}}));
}

TEST_F(WebViewTest, ARefusedNavigationLoadsNothingAndReportsNothing) {
  delegate->refuse = [](const URLRequest&, WebViewNavigationType) { return true; };
  web->loadRequest("http://pages.zorbe.test/ok.html");
  web->loadHTMLString("<title>x</title>", "http://pages.zorbe.test/");
  // The refusal takes effect inside the call, so the view is never loading. Draining the queues
  // afterwards gives any stray work time to show up before the lists are compared.
  EXPECT_FALSE(web->isLoading());
  waitForGlobalQueues();
  runPending();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"refuse other http://pages.zorbe.test/ok.html",
                                                        "refuse other http://pages.zorbe.test/"}));
  EXPECT_TRUE(standin.requests().empty());
  EXPECT_FALSE(web->pageHost().isPageLoaded());
  // The delegate is asked before the cache, so a refused address is not even looked up.
  EXPECT_TRUE(cacheGuard.cache->askedUrls().empty());
}

TEST_F(WebViewTest, ALinkTapIsOfferedToTheDelegateAndFollowedOnlyWhenItAllows) {
  standin.script("/q/next.html", StandinScript::text("<title>下一页</title>"));
  // The href is relative and resolves against the base's folder: next.html from /q/index.html
  // becomes /q/next.html.
  web->loadHTMLString("<title>题目</title><a href=\"next.html\">下一页</a>",
                      "http://pages.zorbe.test/q/index.html");
  settleLoad();
  struct Case {
    const char* name;
    bool refuseLinks;
    bool followed;
    std::string title;
  };
  // The refused case has to come first. Once the tap is allowed, the page with the link is
  // replaced by one without it, and the server's count, which runs on through both cases, would no
  // longer be 0.
  for (const Case& c : {Case{"refused", true, false, "题目"}, Case{"allowed", false, true, "下一页"}}) {
    SCOPED_TRACE(c.name);
    delegate->events.clear();
    delegate->mainDocuments.clear();
    delegate->refuse = [&](const URLRequest&, WebViewNavigationType type) {
      return c.refuseLinks && type == WebViewNavigationType::LinkClicked;
    };
    // The tap names the href as written in the page, not the resolved address, and its result says
    // whether the link is being followed.
    EXPECT_EQ(web->tapLink("next.html"), c.followed);
    settleLoad();
    std::vector<std::string> expected{std::string(c.refuseLinks ? "refuse" : "allow") +
                                      " link http://pages.zorbe.test/q/next.html"};
    // A refused tap adds nothing after the question: no start and no failure.
    if (c.followed) expected.insert(expected.end(), {"start", "finish 下一页"});
    EXPECT_EQ(delegate->events, expected);
    // The link decision reads the address of the document the link leads to.
    EXPECT_EQ(delegate->mainDocuments, std::vector<std::string>{"http://pages.zorbe.test/q/next.html"});
    EXPECT_EQ(web->title(), c.title);
    EXPECT_EQ(standin.requestsTo("/q/next.html").size(), c.followed ? 1u : 0u);
  }
}

TEST_F(WebViewTest, ALinkTapWithoutAPageDoesNothing) {
  // Even a full address is turned down, because a tap needs a loaded page to hold the link. The
  // delegate isn't asked either.
  EXPECT_FALSE(web->tapLink("http://pages.zorbe.test/a.html"));
  EXPECT_TRUE(delegate->events.empty());
}

TEST_F(WebViewTest, EveryResourceTheDocumentNamesIsAskedOfTheCacheOnce) {
  const std::string base = "http://pages.zorbe.test/q/index.html";
  // Of the resources named below, this is the one the cache can answer. The local picture exists
  // on disk but not in the cache, so it must be reported as coming from a file.
  cacheGuard.cache->bodies["http://pages.zorbe.test/q/pic/a.png"] = "png";
  std::ofstream(sandbox.root() / "local.png") << "png";
  // The markup mixes the forms the scan has to cope with: upper-case tags, single, double and
  // missing quotes, and a line break inside a tag. It also holds things that must not count as
  // resources: a link's href, a data-src attribute and a data: address. The same picture appears
  // twice to check that it is looked up once.
  const std::string html =
      "<html><head><link rel=\"stylesheet\" href=\"style.css\"><SCRIPT src='js/page.js'></SCRIPT></head>"
      "<body><img src=\"pic/a.png\" WIDTH=\"15\"/><img\n class=\"x\" src=pic/a.png>"
      "<a href=\"not-a-resource.html\">link</a><img data-src=\"lazy.png\" alt=\"x\"><img "
      "src=\"data:image/png;base64,AAAA\">"
      "<img src=\"http://other.zorbe.test/p.jpg\"><img src=\"file://" +
      (sandbox.root() / "local.png").string() + "\"><img src=\"file://" +
      (sandbox.root() / "none.png").string() + "\"></body></html>";
  web->loadHTMLString(html, base);
  settleLoad();
  // Six addresses in document order, made absolute against the base. The page itself isn't among
  // them, since its text was handed over and needed no lookup.
  const std::vector<std::string> resources{"http://pages.zorbe.test/q/style.css",
                                           "http://pages.zorbe.test/q/js/page.js",
                                           "http://pages.zorbe.test/q/pic/a.png",
                                           "http://other.zorbe.test/p.jpg",
                                           "file://" + (sandbox.root() / "local.png").string(),
                                           "file://" + (sandbox.root() / "none.png").string()};
  EXPECT_EQ(cacheGuard.cache->askedUrls(), resources);
  for (const auto& request : cacheGuard.cache->asked) EXPECT_EQ(request.mainDocumentURL, base);
  using Source = WebViewResource::Source;
  // Runs in step with the list above. A web address the cache lacks is Missing, and so is a file
  // address with no file behind it. Neither fails the load.
  const std::vector<Source> sources{Source::Missing, Source::Missing, Source::Cache,
                                    Source::Missing, Source::File,    Source::Missing};
  // Stops the test on a mismatch, because the loop below indexes both lists by the same number.
  ASSERT_EQ(web->resources().size(), resources.size());
  for (std::size_t i = 0; i < resources.size(); ++i) {
    EXPECT_EQ(web->resources()[i].url, resources[i]);
    EXPECT_EQ(web->resources()[i].source, sources[i]) << resources[i];
  }
  // The headless view fetches no resource itself.
  EXPECT_TRUE(standin.requests().empty());
}

// A file page opened again (a template) comes from memory while its file is unchanged and all it
// names are local files; a changed file, or a page naming anything else, is read and asked again.
TEST_F(WebViewTest, AnUnchangedLocalFilePageLoadsAgainFromMemory) {
  std::ofstream(sandbox.root() / "style.css") << "p{}";
  const std::string local =
      pageFile("local.html", "<title>一</title><link rel=\"stylesheet\" href=\"style.css\">");
  const std::string mixed =
      pageFile("mixed.html", "<title>混</title><img src=\"http://pages.zorbe.test/a.png\">");
  // Settles between the two loads, so the second starts after the first has finished and its page
  // can be in memory.
  auto loadTwice = [&](const std::string& url) {
    for (int i = 0; i < 2; ++i) {
      web->loadRequest(url);
      settleLoad();
    }
  };
  loadTwice(local);
  // Two lookups after two loads: the second load made none, or the count would be 4. The checks
  // that follow show that it still reports its resource, title and address in full.
  EXPECT_EQ(cacheGuard.cache->askedUrls().size(), 2u);  // the page and its style, once
  ASSERT_EQ(web->resources().size(), 1u);
  EXPECT_EQ(web->resources()[0].source, WebViewResource::Source::File);
  EXPECT_EQ(delegate->events.back(), "finish 一");
  EXPECT_EQ(web->request().url, local);

  // Rewritten with another text, a later time and the same size: read again.
  std::ofstream(sandbox.root() / "local.html")
      << "<title>二</title><link rel=\"stylesheet\" href=\"style.css\">";
  // The new text has the same number of bytes as the old, so only the time can give the change
  // away. Moving it on by five seconds makes sure it differs even where file times are coarse.
  std::filesystem::last_write_time(
      sandbox.root() / "local.html",
      std::filesystem::last_write_time(sandbox.root() / "local.html") + std::chrono::seconds(5));
  web->loadRequest(local);
  settleLoad();
  EXPECT_EQ(delegate->events.back(), "finish 二");
  // The two earlier lookups plus two more for the page and its style, now read afresh.
  EXPECT_EQ(cacheGuard.cache->askedUrls().size(), 4u);

  cacheGuard.cache->asked.clear();
  loadTwice(mixed);
  EXPECT_EQ(cacheGuard.cache->askedUrls().size(), 4u);  // each load asks for the page and its picture
}

TEST_F(WebViewTest, ADocumentTheCacheHoldsIsServedFromItWithoutARequest) {
  // The page is in the cache but its picture isn't, so the picture is looked up as /a.png, misses,
  // and is still not requested from the server.
  cacheGuard.cache->bodies["http://pages.zorbe.test/cached.html"] =
      "<title>缓存页</title><img src=\"a.png\">";
  web->loadRequest("http://pages.zorbe.test/cached.html");
  settleLoad();
  EXPECT_EQ(delegate->events.back(), "finish 缓存页");
  EXPECT_TRUE(standin.requests().empty());
  EXPECT_EQ(cacheGuard.cache->askedUrls(), (std::vector<std::string>{"http://pages.zorbe.test/cached.html",
                                                                     "http://pages.zorbe.test/a.png"}));
}

TEST_F(WebViewTest, StoppingEndsTheLoadWithoutAResultAndANewLoadReplacesTheOld) {
  standin.script("/slow.html", StandinScript::delayed(std::chrono::seconds(5)), true);
  web->loadRequest("http://pages.zorbe.test/slow.html");
  // Waits until the server has the request in hand, so the stop hits a load that is really under
  // way and not one still queued.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !standin.requestsTo("/slow.html").empty(); }));
  web->stopLoading();
  EXPECT_FALSE(web->isLoading());
  waitForGlobalQueues();  // the blocking request was cancelled: this returns at once
  runPending();
  // Stopping is silent: after the start comes neither a finish nor a failure.
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"allow other http://pages.zorbe.test/slow.html", "start"}));
  EXPECT_FALSE(web->pageHost().isPageLoaded());

  delegate->events.clear();
  web->loadRequest("http://pages.zorbe.test/slow.html");
  // The loop doesn't run between these two calls, so the first load is replaced before its start
  // was told. It leaves just its question in the events, with no failure to match a start nobody
  // heard.
  web->loadHTMLString("<title>后来的</title>", "http://pages.zorbe.test/");
  settleLoad();
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"allow other http://pages.zorbe.test/slow.html",
                                      "allow other http://pages.zorbe.test/", "start", "finish 后来的"}));
}

TEST_F(WebViewTest, TheDescriptionCarriesAddressTitleAndWhatThePageShows) {
  web->loadHTMLString("<title>第 1 题</title>", "http://pages.zorbe.test/q/");
  settleLoad();
  auto described = web->describe();
  EXPECT_EQ(described["type"], "WebView");
  EXPECT_EQ(described["url"], "http://pages.zorbe.test/q/");
  EXPECT_EQ(described["title"], "第 1 题");
  // The key is absent, not empty, until the page has reported something.
  EXPECT_FALSE(described.contains("page"));
  web->headlessPageHost()->reportState({{"stem", "1+1=?"}, {"options", {"A 1", "B 2"}}});
  EXPECT_EQ(web->describe()["page"],
            nlohmann::ordered_json({{"stem", "1+1=?"}, {"options", {"A 1", "B 2"}}}));
  // A new document forgets what the old page showed.
  web->loadHTMLString("<title>第 2 题</title>", "http://pages.zorbe.test/q/");
  settleLoad();
  EXPECT_FALSE(web->describe().contains("page"));
}

// A load replaced once its start was told fails with the cancellation code before the new load
// starts; a reply of any status finishes.
TEST_F(WebViewTest, AReplacedLoadFailsAsCancelledAndAnyStatusFinishes) {
  standin.script("/slow.html", StandinScript::delayed(std::chrono::seconds(5)), true);
  web->loadRequest("http://pages.zorbe.test/slow.html");
  // Two events mean the question and the start have both been told. From here on the delegate is
  // owed an ending for this load, and replacing it must report one.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->events.size() == 2; }));
  web->loadHTMLString("<title>后来的</title>", "");
  settleLoad();
  // The new load is put to the delegate first. Once it is allowed, the old one fails with code 4,
  // and only then does the new one start, so the two loads never overlap in what the delegate
  // hears.
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{"allow other http://pages.zorbe.test/slow.html", "start",
                                      "allow other about:blank", "fail 4 http://pages.zorbe.test/slow.html",
                                      "start", "finish 后来的"}));
  // A server error and a missing page both bring a document, so both count as finished and show
  // their own title.
  for (int status : {404, 500}) {
    delegate->events.clear();
    standin.script("/broken.html", StandinScript::text("<title>出错了</title>", status));
    web->loadRequest("http://pages.zorbe.test/broken.html");
    settleLoad();
    EXPECT_EQ(delegate->events.back(), "finish 出错了") << status;
  }
}

// A page without a page script is described by what a person reads (libxml2's HTML parser, broken
// markup included); a registered secret never shows; a tap on a link's text follows only http(s).
TEST_F(WebViewTest, APlainPageShowsItsTextAndLinksAndFollowsHttpLinksByText) {
  // Registered before the page loads. The same string sits in a link's text and in its address, so
  // both places have to be masked in the description.
  log::registerSecret("s3cr3t-token-1234");
  web->loadHTMLString(
      "<html><head><title>课表 &amp; 通知</title><style>p{}</style><script>var x=1;</script></head>"
      "<body><h1>十二月</h1><p>数学  已签到<p>英语\n未签到"
      "<a href='http://pages.zorbe.test/next.html'>下个月</a>"
      "<a href='javascript:alert(1)'>脚本</a><a href='relative.html'>相对</a>"
      "<a href='http://pages.zorbe.test/month/s3cr3t-token-1234'>本月 s3cr3t-token-1234</a></body>",
      "");
  settleLoad();
  EXPECT_EQ(web->title(), "课表 & 通知");
  // Headings and paragraphs are set apart by one space, and runs of spaces or line breaks shrink
  // to one, while neighbouring links run together. Title, style and script are left out. The
  // secret is still here: text() gives the page as it is, and the masking belongs to describe().
  EXPECT_EQ(web->text(), "十二月 数学 已签到 英语 未签到下个月脚本相对本月 s3cr3t-token-1234");
  // The list keeps the script link and the relative one too. Whether a link may be followed is
  // decided at the tap.
  ASSERT_EQ(web->links().size(), 4u);
  EXPECT_EQ(web->links()[0].href, "http://pages.zorbe.test/next.html");
  // Searching the whole description as one string covers the secret wherever it might appear, in
  // text or address.
  const auto described = web->describe().dump();
  EXPECT_EQ(described.find("s3cr3t-token-1234"), std::string::npos) << described;
  EXPECT_NE(described.find("下个月"), std::string::npos);

  EXPECT_FALSE(web->tapLinkText("脚本"));
  EXPECT_FALSE(web->tapLinkText("相对"));  // no base: nothing to resolve it against
  // No link carries this text, and the answer is a plain false, as for a link that can't be
  // followed.
  EXPECT_FALSE(web->tapLinkText("没有"));
  delegate->events.clear();
  standin.script("/next.html", StandinScript::text("<title>一月</title><body>空</body>"));
  // This address is complete, so it can be followed even though the page has no base.
  EXPECT_TRUE(web->tapLinkText("下个月"));
  settleLoad();
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"allow link http://pages.zorbe.test/next.html",
                                                        "start", "finish 一月"}));
  EXPECT_EQ(web->text(), "空");
}

// Many views load at once, over the network and from text, while some are stopped mid-way: each
// that runs on tells its own result, the stopped ones tell none.
TEST_F(WebViewTest, ConcurrencyViewsLoadAtOnceAndStopWhileLoading) {
  standin.script("/page.html",
                 StandinScript::text("<title>网络</title><img src=\"a.png\"><script src=\"b.js\">"), true);
  constexpr int kViews = 8;
  std::vector<std::shared_ptr<WebView>> views;
  std::vector<std::shared_ptr<RecordingDelegate>> delegates;
  // Odd views load over the network and even ones from text. Views 3 and 7 are stopped, which
  // leaves 1 and 5 to finish from the network and 0, 2, 4 and 6 from text. Each has its own
  // delegate, so a result told to the wrong view would show.
  for (int i = 0; i < kViews; ++i) {
    views.push_back(View::make<WebView>(Rect{0, 0, 320, 480}));
    delegates.push_back(std::make_shared<RecordingDelegate>());
    views.back()->delegate = delegates.back();
    if (i % 2)
      views.back()->loadRequest("http://pages.zorbe.test/page.html");
    else
      views.back()->loadHTMLString("<title>文本" + std::to_string(i) + "</title><img src=\"c.png\">",
                                   "http://pages.zorbe.test/");
    // The loop hasn't run yet, so no start has been told to these views.
    if (i % 4 == 3) views.back()->stopLoading();
  }
  // A stopped view stops counting as loading at once, so the wait is really for the other six.
  ASSERT_TRUE(RunLoop::main().runUntil([&] {
    return std::none_of(views.begin(), views.end(), [](const auto& v) { return v->isLoading(); });
  }));
  // Draining after the last load gives a stopped view's leftover work the chance to arrive, so the
  // check for a single event means something.
  waitForGlobalQueues();
  runPending();
  for (int i = 0; i < kViews; ++i) {
    SCOPED_TRACE(i);
    const auto& events = delegates[i]->events;
    if (i % 4 == 3) {
      EXPECT_EQ(events.size(), 1u);  // asked, then stopped before anything was told
      EXPECT_FALSE(views[i]->pageHost().isPageLoaded());
    } else {
      ASSERT_EQ(events.size(), 3u);
      EXPECT_EQ(events[2], "finish " + (i % 2 ? std::string("网络") : "文本" + std::to_string(i)));
      // The network page names a picture and a script, the text page one picture, so the counts
      // also show that no view took over another's resources.
      EXPECT_EQ(views[i]->resources().size(), i % 2 ? 2u : 1u);
    }
  }
}

}  // namespace
}  // namespace zorbe::platform
