#include <gtest/gtest.h>

#include "standin/StandinAccounts.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::call;
using test::get;
using test::post;

// A sent feedback is stored as the pupil's, and "/msg/getall" lists it (with the service's answer
// in its thread); a body without text and an unknown token are refused.
TEST(MsgSendHandlersTest, AFeedbackIsStoredForTheMessageListAndBadRequestsAreRefused) {
  zorbe::test::StandinFixture standin;
  const std::string token = StandinAccounts::issueToken(standin.server().store(), "10001");
  const auto sent = post("/msg/send", {{"content", "题目有错"},
                                       {"touser", "1"},
                                       {"ispublic", "false"},
                                       {"msgtype", "2"},
                                       {"accessToken", token}});
  EXPECT_EQ(sent, ordered_json({{"result", 1}, {"msg", "ok"}}));
  ordered_json all = ordered_json::array();
  for (const auto& message : get("/msg/getall?maxID=0&accessToken=" + token)) {
    if (message["FromUser"] == 10001) all.push_back(message);
  }
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["MsgType"], 2);
  EXPECT_EQ(all[0]["ToUser"], 1);
  EXPECT_EQ(all[0]["FromUser"], 10001);
  EXPECT_EQ(all[0]["IsPublic"], 0);
  EXPECT_EQ(all[0]["MsgContent"], "题目有错");

  EXPECT_EQ(post("/msg/send", {{"content", "x"}, {"accessToken", "nobody"}})["error"], "10002");
  for (const auto& body :
       {ordered_json{{"accessToken", token}}, ordered_json{{"content", ""}, {"accessToken", token}},
        ordered_json{{"content", 5}, {"accessToken", token}}}) {
    EXPECT_EQ(post("/msg/send", body)["error"], "invalid_body") << body.dump();
  }
  EXPECT_EQ(get("/msg/getall?maxID=0&accessToken=" + token).size(), 2u);  // the feedback and its answer
}

}  // namespace
}  // namespace zorbe::standin
