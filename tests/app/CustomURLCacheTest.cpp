/*
 * Tests a URL cache that keeps web replies in memory and in files. An entry is a folder under the
 * documents directory, named by a hash of the URL's path, with the body in "data" and, when known,
 * "mime" and "encoding" beside it. A lookup tries memory before the files, and some URLs are
 * barred from the files altogether. For the product's own host a lookup also starts a background
 * fetch, whose result replaces the files for the next lookup; an error reply or a failed request
 * leaves them untouched.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "app/CustomURLCache.h"
#include "app/Single.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "platform/text/StringHash.h"
#include "standin/StandinAccounts.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::test {
namespace {

using standin::StandinScript;

class CustomURLCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Single::sharedSingle().resetForTesting();
    // Set after the reset, and before the cache is installed, so that its files land in this
    // test's sandbox.
    Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
    cache_ = CustomURLCache::install();
  }
  void TearDown() override {
    // The shared cache is removed before the settings it was installed under are reset.
    CustomURLCache::setSharedURLCache(nullptr);
    Single::sharedSingle().resetForTesting();
  }
  // The marker "<missing>" keeps an absent file apart from one that is empty.
  static std::string file(const std::string& url, const char* name) {
    return platform::readFile(CustomURLCache::folderFor(url) / name).value_or("<missing>");
  }
  // A finished GET of `url` from the stand-in, as the cache's background fetch delivers it.
  static std::shared_ptr<platform::HttpRequest> fetched(const std::string& url) {
    auto request = platform::HttpRequest::requestWithURL(url);
    // Blocks until the reply is in, so the caller gets a request that has already finished.
    request->startSynchronous();
    return request;
  }

  TestSandbox sandbox_;
  std::shared_ptr<CustomURLCache> cache_;
};

TEST_F(CustomURLCacheTest, KeyIsTheHashOfTheDecodedPathOnly) {
  // Room for the 16 hex digits of a 64-bit value and the closing zero byte; "%08" pads shorter
  // hashes to eight digits.
  char expected[24];
  std::snprintf(expected, sizeof expected, "%08" PRIx64, platform::text::stringHash("/upload/q/12.png"));
  EXPECT_EQ(CustomURLCache::key("http://pic.zorbe.test/upload/q/12.png?v=3"), expected);
  // Scheme, host, port, query and fragment do not count, so the same path on two hosts shares one
  // entry.
  EXPECT_EQ(CustomURLCache::key("https://other.host:8080/upload/q/12.png#top"), expected);
  EXPECT_EQ(CustomURLCache::key("http://h/a%20b.png"), CustomURLCache::key("http://h/a b.png"));
  EXPECT_NE(CustomURLCache::key("http://h/upload/q/13.png"), expected);
  // A path whose hash has fewer than eight hex digits keys with its leading zero.
  // (found by a search over short alphanumeric names)
  ASSERT_EQ(platform::text::stringHash("/p/dft6gad"), 0x0a70016du);
  // 0x0a70016d has only seven significant digits; the padding restores the eighth.
  EXPECT_EQ(CustomURLCache::key("http://h/p/dft6gad"), "0a70016d");
  EXPECT_EQ(CustomURLCache::folderFor("http://h/upload/q/12.png"),
            platform::Sandbox::documents() / "cache" / expected);
}

TEST_F(CustomURLCacheTest, WhichRequestsMayBeServedFromFiles) {
  // The bool means barred from the files. The ending is compared with its case, so ".PNG" is
  // barred, and it is taken from the path, so "?f=a.png" does not help. A user name in the URL, a
  // scheme such as file, or text that is no URL bars the request as well.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"http://pic.zorbe.test/upload/q/1.png", false},
      {"http://h/a.jpg", false},
      {"http://h/a.jpeg?x=1", false},
      {"http://h/data.json", false},
      {"http://h/a.gif", false},
      {"http://h/scan.tiff", false},
      {"http://h/app.js", false},
      {"http://h/site.css", false},
      {"http://h/pack.cgz", false},
      {"http://h/pack.jgz", false},
      {"http://h/page.html", true},
      {"http://h/a.PNG", true},
      {"http://h/page?f=a.png", true},
      {"http://user:pw@h/a.png", true},
      {"http://user@h/a.png", true},
      {"file:///tmp/a.png", true},
      {"not a url", true},
  };
  for (const auto& [url, blocked] : cases)
    EXPECT_EQ(CustomURLCache::shouldBlockFileCache({url}), blocked) << url;
}

TEST_F(CustomURLCacheTest, StoredRepliesAreServedWithMimeAndEncoding) {
  const std::string url = "http://pic.zorbe.test/upload/q/1.png";
  // The Content-Type is split at the semicolon: the first part goes to "mime", the rest to
  // "encoding".
  ASSERT_TRUE(CustomURLCache::storeReply(url, "PNGDATA", "image/png; charset=binary"));
  EXPECT_EQ(file(url, "mime"), "image/png");
  EXPECT_EQ(file(url, "encoding"), "charset=binary");
  // Stored without a query and asked for with one; both have the same path and so the same entry.
  auto response = cache_->cachedResponseForRequest({url + "?v=2"});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->data, "PNGDATA");
  EXPECT_EQ(response->MIMEType, "image/png");
  EXPECT_EQ(response->textEncodingName, "charset=binary");
  EXPECT_EQ(response->expectedContentLength, 7);

  // The same path under another query replaces the copy; without a Content-Type only "data" stays.
  ASSERT_TRUE(CustomURLCache::storeReply(url + "?v=3", "NEWER", ""));
  // The old type has to go with the old body, or the new data would be served under it.
  EXPECT_EQ(file(url, "mime"), "<missing>");
  response = cache_->loadCacheFromFile({url});
  ASSERT_TRUE(response);
  EXPECT_EQ(response->data, "NEWER");
  EXPECT_EQ(response->MIMEType, "");
  // Without an "encoding" file the name is absent, whereas the MIME type comes back as an empty
  // string.
  EXPECT_FALSE(response->textEncodingName);

  EXPECT_FALSE(cache_->cachedResponseForRequest({"http://pic.zorbe.test/page.html"}));
}

TEST_F(CustomURLCacheTest, MemoryLevelComesFirstAndStaysWithinItsCapacity) {
  // Given only to storeCachedResponse and not to storeReply, so the hit below comes from the
  // memory level.
  CachedURLResponse page{"http://h/a.png", "image/png", 3, std::nullopt, "abc"};
  cache_->storeCachedResponse(page);
  EXPECT_EQ(cache_->cachedResponseForRequest({"http://h/a.png"})->data, "abc");
  // Fits by itself, but together with the 3 bytes of the first page it is 2 over the capacity, so
  // the older entry has to make way.
  CachedURLResponse big{"http://h/b.png", "image/png", 0, std::nullopt,
                        std::string(CustomURLCache::kMemoryCapacity - 1, 'x')};
  cache_->storeCachedResponse(big);
  EXPECT_FALSE(cache_->memoryCachedResponse("http://h/a.png"));
  EXPECT_TRUE(cache_->memoryCachedResponse("http://h/b.png"));
}

TEST_F(CustomURLCacheTest, ProductHostPagesAreRefreshedInTheBackground) {
  StandinFixture standin;
  const std::string url = "http://apps.zorbe.test/wheel/wheel.css";
  standin.script("/wheel/wheel.css", StandinScript::text("body{color:red}"));
  EXPECT_FALSE(cache_->cachedResponseForRequest({url}));  // loaded the normal way, fetched once behind
  // The fetch completes only while the main run loop is running, so the test pumps it until the
  // files are there.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return CustomURLCache::isCached(url); }));
  EXPECT_EQ(file(url, "data"), "body{color:red}");
  EXPECT_EQ(file(url, "mime"), "text/plain");
  EXPECT_EQ(file(url, "encoding"), "charset=utf-8");
  EXPECT_EQ(standin.requestsTo("/wheel/wheel.css").size(), 1u);

  auto refreshed = StandinScript::text("body{color:blue}");
  // The new type carries no charset, which is why the "encoding" file is expected to be gone after
  // the refresh.
  refreshed.contentType = "text/css";
  standin.script("/wheel/wheel.css", refreshed);
  auto served = cache_->cachedResponseForRequest({url});
  ASSERT_TRUE(served);
  EXPECT_EQ(served->data, "body{color:red}");  // the stored copy now, the new one next time
  // Waits for the new body itself, since isCached() has been true since the first fetch.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return file(url, "data") == "body{color:blue}"; }));
  EXPECT_EQ(file(url, "mime"), "text/css");
  EXPECT_EQ(file(url, "encoding"), "<missing>");
}

// A page its site sends "no-store" (the pupil's timetable, which each check-in changes) is never
// kept, so it is always loaded afresh.
TEST_F(CustomURLCacheTest, APageSentNoStoreIsNeverKept) {
  StandinFixture standin;
  const std::string token = standin::StandinAccounts::issueToken(standin.server().store(), "10001");
  const std::string url = "http://www.zorbe.test/month/" + token;
  // The callback is called directly with a finished request, so the check below needs no waiting.
  cache_->requestFinished(fetched(url));
  EXPECT_FALSE(CustomURLCache::isCached(url));
}

TEST_F(CustomURLCacheTest, ErrorRepliesAndFailuresLeaveTheStoredCopy) {
  StandinFixture standin;
  const std::string url = "http://pic.zorbe.test/upload/q/gone.png";
  ASSERT_TRUE(CustomURLCache::storeReply(url, "OLD", "image/png"));
  standin.script("/upload/q/gone.png", StandinScript::text("<html>error</html>", 500));
  // The reply arrives complete but with status 500; its error page must not replace the stored
  // picture.
  cache_->requestFinished(fetched(url));
  EXPECT_EQ(file(url, "data"), "OLD");
  cache_->requestFinished(fetched("http://pic.zorbe.test/upload/q/none.png"));  // 404 of the stand-in
  EXPECT_FALSE(CustomURLCache::isCached("http://pic.zorbe.test/upload/q/none.png"));
  standin.script("/upload/q/gone.png", StandinScript::dropped());
  // A dropped connection is reported through the other callback, which must keep the old copy too.
  cache_->requestFailed(fetched(url));
  EXPECT_EQ(file(url, "data"), "OLD");

  // A picture of the bank is fetched and stored whole.
  const std::string picture = "http://pic.zorbe.test/upload/q/triangle.png";
  ASSERT_TRUE(CustomURLCache::fetchIntoCache(picture));
  // The first byte of a PNG file is not a letter; the three after it spell "PNG", hence the offset
  // of 1.
  EXPECT_EQ(file(picture, "data").substr(1, 3), "PNG");
  EXPECT_EQ(file(picture, "mime"), "image/png");
  // Fetching reports failure when the server has no such picture.
  EXPECT_FALSE(CustomURLCache::fetchIntoCache("http://pic.zorbe.test/upload/q/none.png"));
}

}  // namespace
}  // namespace zorbe::test
