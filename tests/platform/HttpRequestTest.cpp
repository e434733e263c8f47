#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"
#include "tests/support/Gate.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinServerFixture.h"

namespace zorbe::platform {
namespace {

using standin::StandinScript;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Counts the callbacks it receives; `destroyed` tells when it has gone.
class RecordingDelegate : public HttpRequestDelegate {
 public:
  // The counter is held through a shared pointer so that a test can pass in its own and still read
  // it after the delegate is destroyed. The two ending callbacks raise it; data chunks do not.
  explicit RecordingDelegate(std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0))
      : calls_(std::move(calls)) {}
  void requestFinished(const std::shared_ptr<HttpRequest>& request) override {
    ++*calls_;
    finished.push_back(request);
  }
  void requestFailed(const std::shared_ptr<HttpRequest>& request) override {
    ++*calls_;
    failed.push_back(request);
  }
  void requestDidReceiveData(const std::shared_ptr<HttpRequest>& request, std::string_view chunk) override {
    // A string_view owns no bytes, so the chunk is copied into a string that outlives the
    // callback.
    chunks.emplace_back(chunk);
    // Reading the header here, and not at the end, records whether it was already known when the
    // chunk arrived.
    contentLengths.push_back(request->responseHeader("Content-Length"));
  }

  std::vector<std::shared_ptr<HttpRequest>> finished, failed;
  std::vector<std::string> chunks, contentLengths;

 private:
  std::shared_ptr<std::atomic<int>> calls_;
};

std::string lowered(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold.
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A server on loopback for what the stand-in cannot script: redirects with a "Location" and a
// reply that drips one byte every 50 ms. Both host names below reach it through the host map.
class OriginServer {
 public:
  // One request that reached /to, noted by arrive.
  struct Hit {
    std::string host, method, body;
  };

  OriginServer() {
    server_.Get("/to", [this](const httplib::Request& request, httplib::Response& response) {
      arrive(request, response);
    });
    server_.Post("/to", [this](const httplib::Request& request, httplib::Response& response) {
      arrive(request, response);
    });
    // The request's own query scripts the reply: status=307&to=/to answers 307 with "Location:
    // /to". The test can thus vary both without registering more handlers.
    auto redirect = [this](const httplib::Request& request, httplib::Response& response) {
      response.status = std::stoi(request.get_param_value("status"));
      response.set_header("Location", request.get_param_value("to"));
      response.set_content("moved", "text/plain");
    };
    server_.Get("/from", redirect);
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
      response.status = 302;
      response.set_header("Location", "/loop");
    });
    server_.Post("/from", redirect);
    server_.Get("/drip", [this](const httplib::Request&, httplib::Response& response) {
      // httplib calls this provider again and again until it returns false, so the reply has no
      // end of its own. The count goes up before the pause and the write, so it can run ahead of
      // the bytes sent by one for each open drip.
      response.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
        std::unique_lock lock(mutex_);
        if (stopping_) return false;
        ++dripped_;
        changed_.notify_all();
        // The wait lets go of the mutex, so other drips and the destructor can get in. The
        // predicate keeps a notify from another drip from cutting the 50 ms short; only stopping_
        // does that.
        changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; });
        return !stopping_ && sink.write("x", 1);
      });
    });
    // Binding happens here, before the thread starts, so the port the system picked is known when
    // the hosts are mapped and connections can already queue up.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (const char* host : {"origin.zorbe.test", "elsewhere.zorbe.test"})
      HttpRequest::mapHost(host, "127.0.0.1:" + std::to_string(port_));
  }
  // The order matters: stopping_ first wakes and ends the drips, closing idle connections releases
  // workers that may be waiting on a kept connection, and then the server is stopped so that the
  // listening thread returns and can be joined.
  ~OriginServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    HttpRequest::closeIdleConnections();
    server_.stop();
    thread_.join();
  }

  // Returns a copy taken under the lock, because httplib's worker threads may append while the
  // test reads.
  std::vector<Hit> arrivals() const {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }
  // Waits (within a limit) until the drips have sent `bytes` bytes in all.
  bool waitForDrips(int bytes) {
    std::unique_lock lock(mutex_);
    // The count is the sum over all open drips, so two requests with 30 drips each satisfy a limit
    // of 60.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return dripped_ >= bytes; });
  }

 private:
  void arrive(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    // The hit is recorded before the reply goes out, so a client that holds the reply can rely on
    // finding it in arrivals().
    arrivals_.push_back({request.get_header_value("Host"), request.method, request.body});
    response.set_content("arrived", "text/plain");
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards arrivals_, dripped_ and stopping_, which the server's threads and the test thread
  // share. It is mutable so that the const arrivals() can lock it.
  mutable std::mutex mutex_;
  // Signals both a new drip, for waitForDrips, and stopping_, for the drips that are pausing.
  std::condition_variable changed_;
  std::vector<Hit> arrivals_;
  int dripped_ = 0;
  bool stopping_ = false;
};

class HttpRequestTest : public ::testing::Test {
 protected:
  std::string apiUrl(const std::string& path) { return "http://api.zorbe.test" + path; }
  // For queued requests: the main run loop has to be turned on this thread while waiting, so a
  // plain sleep would not do.
  bool runUntilFinished(const std::shared_ptr<HttpRequest>& request) {
    return RunLoop::main().runUntil([&] { return request->isFinished(); });
  }

  test::ManualTime time;
  test::StandinServerFixture standin;
};

TEST_F(HttpRequestTest, PlainGetSendsNoHeadersOfItsOwnAndReadsTheReply) {
  standin.script("/hello", StandinScript::json({{"result", 1}}, 201));
  auto request = HttpRequest::requestWithURL(apiUrl("/hello?a=1"));
  request->startSynchronous();

  EXPECT_FALSE(request->error());
  EXPECT_EQ(request->responseStatusCode(), 201);
  EXPECT_EQ(request->responseString(), R"({"result":1})");
  // The name is asked for in lower case on purpose: looking up a reply header must not depend on
  // its case.
  EXPECT_EQ(request->responseHeader("content-type"), "application/json; charset=utf-8");
  auto recorded = standin.requestsTo("/hello");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "GET");
  EXPECT_EQ(recorded[0].host, "api.zorbe.test");
  EXPECT_EQ(recorded[0].param("a"), "1");
  EXPECT_FALSE(recorded[0].header("Content-Type"));
  EXPECT_FALSE(recorded[0].header("USER_AGENT"));
  EXPECT_TRUE(recorded[0].body.empty());
}

TEST_F(HttpRequestTest, BodyAndHeadersGoOutExactlyAndABodyMakesAGetAPost) {
  auto request = HttpRequest::requestWithURL(apiUrl("/echo"));
  request->addRequestHeader("Content-type", "application/json");
  request->addRequestHeader("USER_AGENT", "User-Agent");
  // Mixes multi-byte characters with a long run of filler, so that a wrong length count or a
  // re-encoding would break the exact comparison below.
  std::string body = R"({"名字":"值"})" + std::string(3000, 'x');  // past curl's "Expect" threshold
  request->appendPostData(body);
  request->startSynchronous();

  auto recorded = standin.requestsTo("/echo");
  ASSERT_EQ(recorded.size(), 1u);
  // The test sets no method; appending the body is what turned the request into a POST.
  EXPECT_EQ(recorded[0].method, "POST");
  EXPECT_EQ(recorded[0].body, body);
  EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
  EXPECT_EQ(recorded[0].header("USER_AGENT"), "User-Agent");
  // With an "Expect" header the client would hold back the body until the server gave a go-ahead.
  EXPECT_FALSE(recorded[0].header("Expect"));
  // The stand-in answers an unknown path with a clear error.
  EXPECT_EQ(request->responseStatusCode(), 404);
  EXPECT_NE(request->responseString().find("\"error\""), std::string::npos);
}

TEST_F(HttpRequestTest, TransportFailuresCarryTheirCodes) {
  struct Case {
    const char* name;
    StandinScript script;
    int code;
  };
  const Case cases[] = {
      {"time-out", StandinScript::delayed(test::StandinServerFixture::pastTimeOut()),
       HttpRequest::RequestTimedOutErrorType},
      {"dropped", StandinScript::dropped(), HttpRequest::ConnectionFailureErrorType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin.script("/fail", c.script);
    auto request = HttpRequest::requestWithURL(apiUrl("/fail"));
    auto start = steady_clock::now();
    request->startSynchronous();
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code, c.code);
    if (c.code == HttpRequest::RequestTimedOutErrorType) {
      // The 10 s default, in milliseconds, times the fixture's scale: a scale of 0.05 would give
      // 500 ms.
      auto scaled = milliseconds(static_cast<int>(10 * 1000 * test::StandinServerFixture::kTimeOutScale));
      // The lower bound shows that the request did not give up early. The upper one shows that it
      // ended before the delayed reply was due, so it was the time-out that ended it.
      EXPECT_GE(steady_clock::now() - start, scaled);
      EXPECT_LT(steady_clock::now() - start, test::StandinServerFixture::pastTimeOut());
    }
  }
}

TEST_F(HttpRequestTest, ARefusedConnectionIsCodeOne) {
  int closedPort;
  {
    // Starts a server just to obtain a port, then lets the end of the block destroy it. The port
    // is then known but has no listener, so connecting to it is refused.
    standin::StandinServer other({});
    ASSERT_TRUE(other.start());
    closedPort = other.port();
  }
  HttpRequest::mapHost("closed.zorbe.test", "127.0.0.1:" + std::to_string(closedPort));
  auto request = HttpRequest::requestWithURL("http://closed.zorbe.test/x");
  request->startSynchronous();
  ASSERT_TRUE(request->error());
  EXPECT_EQ(request->error()->code, HttpRequest::ConnectionFailureErrorType);
}

TEST_F(HttpRequestTest, NetworkSwitchedOffFailsWithCodeOneWithoutSending) {
  Reachability::setForcedOff(true);
  auto request = HttpRequest::requestWithURL(apiUrl("/off"));
  request->startSynchronous();
  // The switch is static and would carry over into later tests, so it is put back before the first
  // ASSERT, which returns from the test when it fails.
  Reachability::setForcedOff(false);
  ASSERT_TRUE(request->error());
  EXPECT_EQ(request->error()->code, HttpRequest::ConnectionFailureErrorType);
  EXPECT_TRUE(standin.requestsTo("/off").empty());
}

TEST_F(HttpRequestTest, CancelFromAnotherThreadEndsABlockingRequestWithCodeFour) {
  standin.script("/slow", StandinScript::delayed(std::chrono::seconds(5)));
  auto request = HttpRequest::requestWithURL(apiUrl("/slow"));
  request->setTimeOutSeconds(1000);
  // startSynchronous holds the test's thread until the request ends, so the cancel has to come
  // from another one.
  std::thread canceller([&] {
    // Cancel once the stand-in has the request in hand.
    while (standin.requestsTo("/slow").empty()) std::this_thread::yield();
    request->cancel();
  });
  auto start = steady_clock::now();
  request->startSynchronous();
  canceller.join();
  ASSERT_TRUE(request->error());
  EXPECT_EQ(request->error()->code, HttpRequest::RequestCancelledErrorType);
  // Less than the 5 s delay, so the request cannot have sat out the reply before noticing the
  // cancel.
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(4));
}

// A redirect is followed only by a request without a body, and only within its scheme, host and
// port: the password of a sign-in body never reaches another host.
TEST_F(HttpRequestTest, RedirectsStayWithTheirOriginAndNeverCarryABody) {
  OriginServer origin;
  struct Case {
    const char* name;
    bool withBody;
    int status;
    std::string to;
    bool followed;
  };
  // The third row still counts as the same origin: host names ignore case and 80 is the default
  // port of http. The body rows include one whose target is the same origin, because a body alone
  // is enough to stop a redirect from being followed.
  const Case cases[] = {
      {"same origin", false, 302, "http://origin.zorbe.test/to", true},
      {"relative", false, 301, "/to", true},
      {"see other", false, 303, "http://ORIGIN.zorbe.test:80/to", true},
      {"other host", false, 302, "http://elsewhere.zorbe.test/to", false},
      {"other port", false, 302, "http://origin.zorbe.test:8080/to", false},
      {"other scheme", false, 302, "https://origin.zorbe.test/to", false},
      {"body, same origin", true, 307, "http://origin.zorbe.test/to", false},
      {"body, other host, 307", true, 307, "http://elsewhere.zorbe.test/to", false},
      {"body, other host, 308", true, 308, "http://elsewhere.zorbe.test/to", false},
      {"body, other host, 302", true, 302, "http://elsewhere.zorbe.test/to", false},
  };
  std::size_t arrivals = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The target is encoded because it holds characters such as ":" and "/" and has to arrive as
    // one query value.
    auto request = HttpRequest::requestWithURL(
        "http://origin.zorbe.test/from?status=" + std::to_string(c.status) + "&to=" + Url::encode(c.to));
    if (c.withBody) request->appendPostData(R"({"password":"secret","client_secret":"s"})");
    request->startSynchronous();
    EXPECT_FALSE(request->error());
    if (c.followed) {
      EXPECT_EQ(request->responseStatusCode(), 200);
      EXPECT_EQ(request->responseString(), "arrived");
      // The server lives through the whole table, so its arrivals add up: a followed row must add
      // exactly one. After the three followed rows the total is 3, and it must stay there for the
      // other seven.
      ASSERT_EQ(origin.arrivals().size(), ++arrivals);
      // Lowered because one row spells the host in capitals, and that spelling may reach the Host
      // header.
      EXPECT_EQ(lowered(origin.arrivals().back().host), "origin.zorbe.test");
    } else {
      // A redirect that is not followed is no error: the caller gets the 3xx reply itself, with
      // its body and Location untouched.
      EXPECT_EQ(request->responseStatusCode(), c.status);
      EXPECT_EQ(request->responseString(), "moved");
      EXPECT_EQ(request->responseHeader("Location"), c.to);
      EXPECT_EQ(origin.arrivals().size(), arrivals);
    }
  }
  // A redirect that goes round ends after five.
  auto loop = HttpRequest::requestWithURL("http://origin.zorbe.test/loop");
  loop->startSynchronous();
  ASSERT_TRUE(loop->error());
  EXPECT_EQ(loop->error()->code, HttpRequest::TooMuchRedirectionErrorType);
}

// A reply that drips keeps a request alive past its time-out (which counts idle time); quitting
// ends every request in flight at once, blocking or not.
TEST_F(HttpRequestTest, CancellingAllInFlightEndsDrippingRequestsAtOnce) {
  OriginServer origin;
  auto blocking = HttpRequest::requestWithURL("http://origin.zorbe.test/drip");
  auto queued = HttpRequest::requestWithURL("http://origin.zorbe.test/drip");
  auto delegate = std::make_shared<RecordingDelegate>();
  queued->setDelegate(delegate);
  // The blocking request needs a thread of its own, since the drip would keep this one from ever
  // reaching the cancel.
  std::thread runner([&] { blocking->startSynchronous(); });
  queued->startAsynchronous();
  // Two drips of 30 bytes each take 1.5 s, three times the scaled 10 s time-out.
  ASSERT_TRUE(origin.waitForDrips(60));
  EXPECT_FALSE(blocking->isFinished());
  EXPECT_FALSE(queued->isFinished());

  auto start = steady_clock::now();
  // The return value is the number of requests it cancelled: the blocking one and the queued one.
  EXPECT_EQ(HttpRequest::cancelAllInFlight(), 2u);
  runner.join();
  // The blocking request is done once its thread is joined, but the queued one still needs the run
  // loop turned to reach its end.
  ASSERT_TRUE(runUntilFinished(queued));
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(2));
  for (const auto& request : {blocking, queued}) {
    ASSERT_TRUE(request->error());
    EXPECT_EQ(request->error()->code, HttpRequest::RequestCancelledErrorType);
  }
  // One cancel must lead to one failed callback, not a second from the transfer winding down.
  EXPECT_EQ(delegate->failed.size(), 1u);
  EXPECT_EQ(HttpRequest::cancelAllInFlight(), 0u);
}

TEST_F(HttpRequestTest, TwoDelegatesWithTheSameTagReceiveOnlyTheirOwnCallbacks) {
  standin.script("/one", StandinScript::text("first"));
  standin.script("/two", StandinScript::text("second", 500));
  auto first = std::make_shared<RecordingDelegate>();
  auto second = std::make_shared<RecordingDelegate>();
  auto a = HttpRequest::requestWithURL(apiUrl("/one"));
  auto b = HttpRequest::requestWithURL(apiUrl("/two"));
  a->setTag(1);
  b->setTag(1);
  a->setDelegate(first);
  b->setDelegate(second);
  a->startAsynchronous();
  b->startAsynchronous();
  // The two replies may come in either order, so the wait is for both. The equal tags must play no
  // part in choosing the delegate.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return a->isFinished() && b->isFinished(); }));

  ASSERT_EQ(first->finished.size(), 1u);
  EXPECT_EQ(first->finished[0], a);
  EXPECT_EQ(first->finished[0]->responseString(), "first");
  ASSERT_EQ(second->finished.size(), 1u);
  EXPECT_EQ(second->finished[0], b);
  // A 500 still arrives through requestFinished: a complete reply counts as finished whatever its
  // status, and requestFailed is for requests that end with an error.
  EXPECT_EQ(second->finished[0]->responseStatusCode(), 500);
  EXPECT_TRUE(first->failed.empty());
  EXPECT_TRUE(second->failed.empty());
}

TEST_F(HttpRequestTest, ADelegateReleasedBeforeTheReplyIsNeverCalled) {
  standin.script("/late", StandinScript::delayed(milliseconds(50)));
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto delegate = std::make_shared<RecordingDelegate>(calls);
  auto request = HttpRequest::requestWithURL(apiUrl("/late"));
  request->setDelegate(delegate);
  request->startAsynchronous();
  // Drops the test's own reference during the 50 ms delay. For the count to stay at 0 the request
  // must not keep its delegate alive, so callers have to hold on to theirs.
  delegate.reset();
  ASSERT_TRUE(runUntilFinished(request));
  EXPECT_EQ(*calls, 0);
  // Losing the delegate does not disturb the transfer, which still ends normally.
  EXPECT_FALSE(request->error());
}

TEST_F(HttpRequestTest, AsynchronousFailuresAndCancellationReachTheFailedCallback) {
  standin.script("/gone", StandinScript::dropped());
  standin.script("/wait", StandinScript::delayed(std::chrono::seconds(5)));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto dropped = HttpRequest::requestWithURL(apiUrl("/gone"));
  auto cancelled = HttpRequest::requestWithURL(apiUrl("/wait"));
  for (auto& r : {dropped, cancelled}) {
    r->setDelegate(delegate);
    r->startAsynchronous();
  }
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !standin.requestsTo("/wait").empty(); }));
  cancelled->cancel();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return dropped->isFinished() && cancelled->isFinished(); }));
  // Both requests share one delegate and may fail in either order, so the count is checked here
  // and the codes are read from the requests.
  ASSERT_EQ(delegate->failed.size(), 2u);
  EXPECT_EQ(dropped->error()->code, HttpRequest::ConnectionFailureErrorType);
  EXPECT_EQ(cancelled->error()->code, HttpRequest::RequestCancelledErrorType);
}

TEST_F(HttpRequestTest, EachChunkReachesTheDelegateWithTheContentLength) {
  // Long enough that the body is expected to arrive in more than one chunk.
  std::string body(200000, 'q');
  standin.script("/big", StandinScript::text(body));
  standin.script("/chunked", StandinScript::chunked("abcdefghij", 3));
  auto delegate = std::make_shared<RecordingDelegate>();
  auto big = HttpRequest::requestWithURL(apiUrl("/big"));
  big->setDelegate(delegate);
  big->startAsynchronous();
  ASSERT_TRUE(runUntilFinished(big));
  std::string joined;
  for (const auto& chunk : delegate->chunks) joined += chunk;
  EXPECT_EQ(joined, body);
  // Handing chunks to the delegate does not use them up: the request still holds the whole body at
  // the end.
  EXPECT_EQ(big->responseData(), body);
  EXPECT_GT(delegate->chunks.size(), 1u);
  for (const auto& length : delegate->contentLengths) EXPECT_EQ(length, "200000");

  auto chunked = HttpRequest::requestWithURL(apiUrl("/chunked"));
  chunked->startSynchronous();
  EXPECT_FALSE(chunked->error());
  // The chunk framing is gone from the body, although the header still says how it was sent.
  EXPECT_EQ(chunked->responseString(), "abcdefghij");
  EXPECT_EQ(chunked->responseHeader("Transfer-Encoding"), "chunked");
}

TEST_F(HttpRequestTest, ConnectionsAreReusedUnlessARequestTurnsItOff) {
  auto portOf = [&](bool persistent) {
    auto request = HttpRequest::requestWithURL(apiUrl("/reuse"));
    request->setShouldAttemptPersistentConnection(persistent);
    request->startSynchronous();
    // The client's port as the server saw it identifies the connection: equal ports mean that it
    // was reused. The last record is the right one because the blocking start has just returned.
    return standin.requestsTo("/reuse").back().remotePort;
  };
  int first = portOf(true);
  EXPECT_EQ(portOf(true), first);
  // Turning persistence off also keeps the request from taking the idle connection left by the
  // earlier ones, so a new port shows up.
  int fresh = portOf(false);
  EXPECT_NE(fresh, first);
  EXPECT_NE(portOf(true), fresh);  // a connection that was not to be kept is not reused
}

}  // namespace
}  // namespace zorbe::platform
