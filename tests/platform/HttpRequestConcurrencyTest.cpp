#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "tests/support/StandinServerFixture.h"

namespace zorbe::platform {
namespace {

// Many threads share the connection cache; every request must get its own reply, and cancels
// racing with transfers must end each request exactly once with a known outcome.
TEST(HttpRequestConcurrency, ThreadsSharingConnectionsEachGetTheirOwnReply) {
  test::StandinServerFixture standin;
  standin.script("/echo", standin::StandinScript::text("same"), true);
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // t * 100 + i gives each of the 80 requests its own number, as i stays below 100: thread
        // 3, round 4 sends 304.
        auto request =
            HttpRequest::requestWithURL("http://api.zorbe.test/echo?n=" + std::to_string(t * 100 + i));
        request->appendPostData(std::to_string(t * 100 + i));
        request->startSynchronous();
        if (!request->error() && request->responseString() == "same") ++good;
        if (request->error()) ADD_FAILURE() << request->error()->code << " " << request->error()->message;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good, 80);
  auto recorded = standin.requestsTo("/echo");
  ASSERT_EQ(recorded.size(), 80u);
  // The query and the body carry the same number, so a body sent with another thread's URL would
  // show up here as a mismatch.
  for (const auto& request : recorded) EXPECT_EQ(request.param("n"), request.body);
}

TEST(HttpRequestConcurrency, CancelsRacingWithTransfersEndEveryRequest) {
  test::StandinServerFixture standin;
  std::vector<std::shared_ptr<HttpRequest>> requests;
  for (int i = 0; i < 20; ++i) requests.push_back(HttpRequest::requestWithURL("http://api.zorbe.test/race"));
  std::vector<std::thread> runners, cancellers;
  for (auto& request : requests) {
    // The shared pointer is captured by value, so the thread holds its own reference to the
    // request.
    runners.emplace_back([request] { request->startSynchronous(); });
    // Nothing orders this cancel against the start above, so it may come before, during or after
    // the transfer. That is why both endings are accepted below.
    cancellers.emplace_back([request] { request->cancel(); });
  }
  for (auto& thread : runners) thread.join();
  for (auto& thread : cancellers) thread.join();
  for (auto& request : requests) {
    EXPECT_TRUE(request->isFinished());
    if (request->error()) {
      EXPECT_EQ(request->error()->code, HttpRequest::RequestCancelledErrorType);
    } else {
      EXPECT_EQ(request->responseStatusCode(), 404);
    }
  }
}

// Cancelling every request in flight while requests start and end, blocking and queued alike.
TEST(HttpRequestConcurrency, CancellingAllRacesWithStartsAndEnds) {
  test::StandinServerFixture standin;
  std::vector<std::shared_ptr<HttpRequest>> blocking, queued;
  for (int i = 0; i < 10; ++i) {
    blocking.push_back(HttpRequest::requestWithURL("http://api.zorbe.test/race"));
    queued.push_back(HttpRequest::requestWithURL("http://api.zorbe.test/race"));
  }
  std::atomic<bool> running{true};
  std::thread canceller([&] {
    while (running) HttpRequest::cancelAllInFlight();
  });
  std::vector<std::thread> runners;
  for (auto& request : blocking) runners.emplace_back([request] { request->startSynchronous(); });
  for (auto& request : queued) request->startAsynchronous();
  for (auto& thread : runners) thread.join();
  // The queued requests are waited for by turning the main run loop, with the canceller still
  // spinning until the last of them has finished.
  ASSERT_TRUE(RunLoop::main().runUntil([&] {
    for (const auto& request : queued)
      if (!request->isFinished()) return false;
    return true;
  }));
  // The canceller leaves its loop on this flag alone, so it must be cleared before the join or the
  // join would wait forever.
  running = false;
  canceller.join();
  for (const auto& list : {blocking, queued}) {
    for (const auto& request : list) {
      if (request->error()) {
        EXPECT_EQ(request->error()->code, HttpRequest::RequestCancelledErrorType);
      } else {
        EXPECT_EQ(request->responseStatusCode(), 404);
      }
    }
  }
  // With all requests ended, a non-zero count would mean that one was still listed as in flight.
  EXPECT_EQ(HttpRequest::cancelAllInFlight(), 0u);
}

}  // namespace
}  // namespace zorbe::platform
