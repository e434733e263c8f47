#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/DataBase.h"
#include "app/ServiceRequest.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "social/MsgModel.h"
#include "standin/StandinAccounts.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;
using Query = std::vector<std::pair<std::string, std::string>>;

// One element of a "/msg/getall" reply: an announcement of the system sender to the pupil.
ordered_json reply(int id, const std::string& content, const std::string& toUser = "10001") {
  return {{"ID", id},
          {"RefferID", 0},
          {"CreateTime", "/Date(1400000000000+0800)/"},
          {"FromUser", 1},
          {"ToUser", toUser},
          {"MsgType", 0},
          {"MsgContent", content},
          {"IsRead", 0},
          {"IsPublic", 1},
          {"RealName", "系统"},
          {"UserFace", ""}};
}

// Gives -1 when no row comes back, so a failed query cannot pass for a count of 0.
long long rowsWithID(const std::string& id) {
  SqlStatement statement(DataBase::openDB(), "select count(*) from MsgItem where MsgID=?");
  statement.bind(1, id);
  return statement.next() ? statement.integer(0) : -1;
}

class MsgFetchTest : public ::testing::Test {
 protected:
  MsgFetchTest() {
    database.signInAs("10001", "7");
    token = standin::StandinAccounts::issueToken(standin.server().store(), "10001");
    database.config()->setAccessToken(token);
  }
  // An empty query when no request came: the comparison then fails cleanly instead of calling
  // back() on an empty list.
  Query lastQuery() const {
    auto requests = standin.requestsTo("/msg/getall");
    return requests.empty() ? Query{} : requests.back().query;
  }

  test::TimeZoneGuard zone{"Asia/Shanghai"};
  test::StandinFixture standin;
  DatabaseSandbox database;
  std::string token;
};

TEST_F(MsgFetchTest, ReplyVariantsStoreOnlyTheNewMessagesOfAUsableArray) {
  // Gives the later case that sends ID 1 again a row to collide with.
  MsgModel stored = MsgModel::initWithDictionary(reply(1, "早已存好"));
  ASSERT_TRUE(MsgModel::AddMsgToSQLFromModel(stored));
  struct Case {
    const char* name;
    StandinScript script;
    int stored;
    // IDs that must have exactly one row after the case; `stored` above is the number the fetch
    // must return.
    std::vector<std::string> newIDs;
  };
  // The cases share one database and keep each other's rows. Apart from ID 1 no ID appears twice,
  // so each expected count belongs to its own case.
  const Case cases[] = {
      {"error at the top level",
       StandinScript::json({{"error", "10002"}, {"list", {reply(30, "x")}}}),
       0,
       {}},
      {"an error text that is no JSON", StandinScript::text("Server error"), 0, {}},
      {"an error page", StandinScript::text("<html>error</html>", 500), 0, {}},
      {"a message text holding error does not block the next",
       StandinScript::json(ordered_json::array({reply(20, "error 是什么意思？"), reply(21, "下一条")})),
       2,
       {"20", "21"}},
      {"an element stored already is skipped, the others stored",
       StandinScript::json(ordered_json::array({reply(1, "早已存好"), reply(22, "新的")})),
       1,
       {"22"}},
      {"elements that are no messages",
       StandinScript::json(ordered_json::array({"x", 5, reply(23, "新的")})),
       1,
       {"23"}},
      {"an empty array", StandinScript::json(ordered_json::array()), 0, {}},
      {"an object", StandinScript::json({{"msg", "ok"}, {"ID", 31}}), 0, {}},
      {"plain text", StandinScript::text("ok"), 0, {}},
      {"transport failure", StandinScript::dropped(), 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin.script("/msg/getall", c.script);
    EXPECT_EQ(MsgModel::fetchNewMessages("10001"), c.stored);
    for (const auto& id : c.newIDs) EXPECT_EQ(rowsWithID(id), 1) << id;
  }
  EXPECT_EQ(rowsWithID("1"), 1);
  for (const char* never : {"30", "31"}) EXPECT_EQ(rowsWithID(never), 0) << never;
  // The sender "系统" is shown under another name. 1400000000000 ms is 16:53:20 UTC on 13 May 2014,
  // which is 00:53:20 the next day in Asia/Shanghai, so the result depends on the fixture's time
  // zone.
  auto message = MsgModel::GetMsgModelToSQLWithMsgID("20");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->otherName, "小禾老师");
  EXPECT_EQ(message->CreateTime, "2014-05-14 00:53:20");
  EXPECT_EQ(message->MsgContent, "error 是什么意思？");
  EXPECT_EQ(message->IsRead, "0");
}

TEST_F(MsgFetchTest, TheRequestAsksForMessagesAfterTheHighestStoredID) {
  // 9 and 10 are chosen because as text "9" sorts above "10"; the next request must still ask from
  // 10.
  standin.script("/msg/getall", StandinScript::json(ordered_json::array({reply(9, "九"), reply(10, "十")})));
  EXPECT_EQ(MsgModel::fetchNewMessages("10001"), 2);
  EXPECT_EQ(lastQuery(), (Query{{"accessToken", token}, {"maxID", "0"}}));  // nothing stored yet

  standin.script("/msg/getall", StandinScript::json(ordered_json::array()));
  MsgModel::fetchNewMessages("10001");
  EXPECT_EQ(lastQuery(), (Query{{"accessToken", token}, {"maxID", "10"}}));
}

TEST_F(MsgFetchTest, TheTokenAndTheUserAreThoseOfTheMomentTheFetchStarts) {
  // The request takes its token and maxID here, before it is run, so the sign-in below must not
  // change either.
  const auto request = MsgModel::newMessageRequest(MsgModel::GetLastMsgIDFormSQLWithUserIDs("10001"));
  // Another pupil signs in while the fetch is on its way.
  database.signInAs("10002", "7");
  database.config()->setAccessToken("another/token");
  standin.script("/msg/getall", StandinScript::json(ordered_json::array({reply(40, "给第一位")})));
  // The user is passed in by the caller, so the reply is stored for 10001 although 10002 is signed
  // in by now.
  EXPECT_EQ(MsgModel::storeFetchReply(request.runSynchronous(), "10001"), 1);
  EXPECT_EQ(lastQuery(), (Query{{"accessToken", token}, {"maxID", "0"}}));
  EXPECT_TRUE(MsgModel::IsMsgItemAtSQLFormMsgID("40", "10001"));
  EXPECT_FALSE(MsgModel::IsMsgItemAtSQLFormMsgID("40", "10002"));

  // The token goes percent-encoded into the query, and the stand-in reads it back whole.
  standin.script("/msg/getall", StandinScript::json(ordered_json::array()));
  // maxID is "0" again although row 40 exists: that row is between 1 and 10001, so it does not
  // count for 10002.
  MsgModel::fetchNewMessages("10002");
  EXPECT_EQ(lastQuery(), (Query{{"accessToken", "another/token"}, {"maxID", "0"}}));
  EXPECT_NE(standin.requestsTo("/msg/getall").back().target.find("another%2Ftoken"), std::string::npos);
}

}  // namespace
}  // namespace zorbe
