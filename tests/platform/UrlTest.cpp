/*
 * Pins how addresses are taken apart and put together: encoding a value, building queries and
 * paths, checking ids, reading host and port, and escaping a whole address. The recurring rule is
 * that a value from outside must stay one value and can't add a parameter or move up a folder. The
 * last test switches reachability through static settings and sets them back before it ends.
 */
#include <gtest/gtest.h>

#include "platform/net/HttpRequest.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"

namespace zorbe::platform {
namespace {

TEST(UrlTest, EncodingKeepsIdsAndTokensAndMakesEverythingElseOneValue) {
  struct Case {
    std::string plain, encoded;
  };
  // Letters, digits and "-_.~" pass unchanged, and every other byte becomes a percent sign with
  // two uppercase hex digits. Two Chinese characters are six bytes in UTF-8 and so give six
  // escapes. A space is written as %20, not as a plus.
  const Case cases[] = {
      {"12345", "12345"},
      {"a1B2-c3_d4.e~f", "a1B2-c3_d4.e~f"},
      {"2014-05-01 10:00:00", "2014-05-01%2010%3A00%3A00"},
      {"x&accessToken=evil", "x%26accessToken%3Devil"},
      {"a/b?c#d", "a%2Fb%3Fc%23d"},
      {"+%", "%2B%25"},
      {"数学", "%E6%95%B0%E5%AD%A6"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Url::encode(c.plain), c.encoded) << c.plain;
    EXPECT_EQ(Url::decode(c.encoded), c.plain) << c.encoded;
  }
  // A percent sign without two hex digits after it is left as it stands instead of failing.
  EXPECT_EQ(Url::decode("100%"), "100%");
  EXPECT_EQ(Url::decode("%zz"), "%zz");
}

TEST(UrlTest, QueriesAndPathSegmentsAreBuiltFromEncodedParts) {
  EXPECT_EQ(Url::appendingQuery("http://h/p", {{"accessToken", "tok"}, {"q", "a b&c"}}),
            "http://h/p?accessToken=tok&q=a%20b%26c");
  // The address already has a query, so the new pair is joined with "&" and not with a second "?".
  EXPECT_EQ(Url::appendingQuery("http://h/p?x=1", {{"y", "2"}}), "http://h/p?x=1&y=2");
  EXPECT_EQ(Url::appendingQuery("http://h/p", {}), "http://h/p");
  // The slash inside the segment is escaped, so "../x" remains a single name and doesn't climb a
  // folder.
  EXPECT_EQ(Url::appendingPathSegments("http://h/user/delete", {"42", "../x"}),
            "http://h/user/delete/42/..%2Fx");
  // A segment that would name this folder or the one above it, or none, is refused.
  for (const char* segment : {".", "..", ""}) {
    // One bad segment voids the whole address, even though "42" before it is fine.
    EXPECT_EQ(Url::appendingPathSegments("http://h/user/delete", {"42", segment}), std::nullopt) << segment;
  }
  // Only the exact names "." and ".." are refused; other names with dots pass.
  EXPECT_EQ(Url::appendingPathSegments("http://h/user/delete", {"...", ".x"}), "http://h/user/delete/.../.x");
}

TEST(UrlTest, IdsAreCheckedBeforeTheyBecomePartsOfPathsOrNames) {
  for (const char* id : {"1", "abc_DEF-9", "8f14e45fceea167a5a36dedd4bea2543"})
    EXPECT_TRUE(Url::isWellFormedId(id)) << id;
  for (const char* id : {"", "../etc", "a/b", "a b", "1.jpg", "名字"})
    EXPECT_FALSE(Url::isWellFormedId(id)) << id;
  // Too long, even though each character is allowed.
  EXPECT_FALSE(Url::isWellFormedId(std::string(65, '1')));
}

TEST(UrlTest, HostsAndPortsOfAbsoluteUrls) {
  EXPECT_EQ(Url::host("http://api.zorbe.test/x?y"), "api.zorbe.test");
  // Both the user part before "@" and the port are left out of the host.
  EXPECT_EQ(Url::host("https://u@h:8443"), "h");
  EXPECT_EQ(Url::hostAndPort("http://127.0.0.1:9000/"), "127.0.0.1:9000");
  // Without a port in the address the scheme's default is filled in: 443 for https and 80 for
  // http.
  EXPECT_EQ(Url::hostAndPort("https://h"), "h:443");
  EXPECT_EQ(Url::hostAndPort("http://h/p"), "h:80");
  EXPECT_EQ(Url::host("no-scheme"), "");
}

// An address is escaped once: only what cannot stand in an address, as UTF-8; escapes stay.
TEST(UrlTest, AnAddressIsEscapedOnce) {
  // Unlike encoding a single value, this keeps the separators of an address such as "?", "&" and
  // "#". A percent sign stays when two hex digits follow and otherwise becomes %25, so "a%2" turns
  // into "a%252".
  const struct {
    const char* address;
    const char* escaped;
  } rows[] = {
      {"http://www.zorbe.test/notice/1.html?a=1&b=2#top", "http://www.zorbe.test/notice/1.html?a=1&b=2#top"},
      {"http://www.zorbe.test/a b.html", "http://www.zorbe.test/a%20b.html"},
      {"http://www.zorbe.test/通知?标题=期中",
       "http://www.zorbe.test/%E9%80%9A%E7%9F%A5?%E6%A0%87%E9%A2%98=%E6%9C%9F%E4%B8%AD"},
      {"http://www.zorbe.test/%E9%80%9A%E7%9F%A5%20a", "http://www.zorbe.test/%E9%80%9A%E7%9F%A5%20a"},
      {"http://www.zorbe.test/100%", "http://www.zorbe.test/100%25"},
      {"http://www.zorbe.test/a%2", "http://www.zorbe.test/a%252"},
      {"http://www.zorbe.test/a%zz", "http://www.zorbe.test/a%25zz"},
      {"http://www.zorbe.test/n?accessToken=ab%2Bc%3D%3D",
       "http://www.zorbe.test/n?accessToken=ab%2Bc%3D%3D"},
      {"http://h/<x>\"{|}^`\\", "http://h/%3Cx%3E%22%7B%7C%7D%5E%60%5C"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Url::escapedOnce(row.address), row.escaped) << row.address;
    // Escaping the result again must change nothing, so an address may pass through more than
    // once.
    EXPECT_EQ(Url::escapedOnce(row.escaped), row.escaped) << row.escaped;
  }
}

TEST(ReachabilityTest, TheSwitchForcesEveryStatusOff) {
  // The switch is static and would hold for later tests, so it is turned off again before the
  // second half.
  Reachability::setForcedOff(true);
  EXPECT_TRUE(Reachability::forcedOff());
  EXPECT_EQ(Reachability::internetStatus(), Reachability::Status::NotReachable);
  EXPECT_EQ(Reachability::localWiFiStatus(), Reachability::Status::NotReachable);
  Reachability::setForcedOff(false);
  // The service on loopback through the host map counts as reachable, whatever the machine has.
  HttpRequest::mapHost("api.zorbe.test", "127.0.0.1:1");
  // Compares with NE because the kind of connection reported may depend on the machine.
  EXPECT_NE(Reachability::internetStatus(), Reachability::Status::NotReachable);
  // Host mappings are static too and would otherwise redirect later requests to loopback.
  HttpRequest::clearHostMap();
}

}  // namespace
}  // namespace zorbe::platform
