#include <gtest/gtest.h>

#include "platform/net/Url.h"
#include "standin/StandinAccounts.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using test::call;

TEST(WebPageHandlersTest, TheLuckyWheelNamesThePupilOfAKnownTokenOnly) {
  zorbe::test::StandinFixture standin;
  // Issued in the store of the running service, so that the page handler can find it.
  const std::string token = StandinAccounts::issueToken(standin.server().store(), "10001");
  struct Case {
    const char* what;
    std::string query;
    const char* shows;
    const char* hides;
  };
  // Every case demands one text and forbids the other, so a page showing both the name and the
  // request to sign in would fail.
  const std::vector<Case> cases = {
      {"a known token", "?token=" + platform::Url::encode(token), "演示同学", "请先登录"},
      {"an unknown token", "?token=nobody", "请先登录", "演示同学"},
      {"an empty token", "?token=", "请先登录", "演示同学"},
      {"no token", "", "请先登录", "演示同学"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto reply = call("GET", "/mrotatepaper/index" + c.query);
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.body.find("<title>欢乐大转盘</title>"), std::string::npos);
    EXPECT_NE(reply.body.find("奖品"), std::string::npos);
    EXPECT_NE(reply.body.find("规则"), std::string::npos);
    EXPECT_NE(reply.body.find(c.shows), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.find(c.hides), std::string::npos) << reply.body;
  }
  // The service sees the token as it was sent.
  auto requests = standin.requestsTo("/mrotatepaper/index");
  ASSERT_EQ(requests.size(), cases.size());
  // The first request is the one with the issued token. It was percent-encoded for the query, and
  // comparing it with the raw token shows that it was decoded exactly once.
  EXPECT_EQ(requests[0].param("token"), token);
}

TEST(WebPageHandlersTest, ANameIsEscapedInThePage) {
  zorbe::test::StandinFixture standin;
  auto& store = standin.server().store();
  ASSERT_TRUE(store.execute("UPDATE accounts SET real_name = '<b>小明</b>' WHERE user_id = '10001'"));
  const std::string token = StandinAccounts::issueToken(store, "10001");
  auto reply = call("GET", "/mrotatepaper/index?token=" + platform::Url::encode(token));
  // The first check wants the escaped name present, the second wants the raw tag absent; a page
  // with both forms would pass the first alone.
  EXPECT_NE(reply.body.find("&lt;b&gt;小明&lt;/b&gt;"), std::string::npos) << reply.body;
  EXPECT_EQ(reply.body.find("<b>小明"), std::string::npos);
}

}  // namespace
}  // namespace zorbe::standin
