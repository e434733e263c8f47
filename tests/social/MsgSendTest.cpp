#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/DataBase.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "platform/foundation/RunLoop.h"
#include "social/MsgModel.h"
#include "standin/StandinAccounts.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

// A chat message as the chat screen fills it.
MsgModel chatMessage() {
  MsgModel m;
  m.ParentID = "2";
  m.CreateTime = "2026-12-19 09:05:00";
  m.ToUser = "10002";
  m.FromUser = "10001";
  // Deliberately not public: the body test shows that "1" is sent all the same.
  m.IsPublic = "0";
  m.IsRead = "1";
  m.MsgType = "1";
  m.MsgContent = "好啊";
  m.otherName = "演示同学";
  return m;
}

class MsgSendTest : public ::testing::Test {
 protected:
  MsgSendTest() {
    database.signInAs("10001", "7");
    token = standin::StandinAccounts::issueToken(standin.server().store(), "10001");
    database.config()->setAccessToken(token);
  }
  // Sends and runs the main loop until a block ran; what ran, in order, and on which thread.
  std::vector<std::string> send(const MsgModel& model) {
    // The blocks hold a reference to this local list, so send() must not return before one of them
    // has run.
    std::vector<std::string> ran;
    MsgModel::sendMsgModelWithMsgModel(
        model, [&] { ran.push_back(platform::isMainThread() ? "sent on main" : "sent elsewhere"); },
        [&] { ran.push_back(platform::isMainThread() ? "not sent on main" : "not sent elsewhere"); });
    EXPECT_TRUE(ran.empty());  // never before the reply
    platform::RunLoop::main().runUntil([&] { return !ran.empty(); });
    // Runs what is still queued, so a second block waiting behind the first would appear as a
    // second entry and fail the comparison with one entry.
    platform::RunLoop::main().runPending();
    return ran;
  }
  test::StandinFixture standin;
  DatabaseSandbox database;
  std::string token;
};

TEST_F(MsgSendTest, OneBlockRunsOnMainAndOnlyAGoodReplyCountsAsSent) {
  struct Case {
    const char* name;
    std::optional<StandinScript> script;
    const char* ran;
  };
  // Sent needs more than a reply that arrives: the object with "error" fails, and so does the 500
  // whose text "busy" mentions no error.
  const Case cases[] = {
      {"the service's own answer (a refused receiver)", std::nullopt, "not sent on main"},
      {"ok", StandinScript::json({{"result", 1}, {"msg", "ok"}}), "sent on main"},
      {"an error object", StandinScript::json({{"error", "10002"}, {"msg", "accessToken 无效"}}),
       "not sent on main"},
      {"an error page", StandinScript::text("<html>Internal Server Error</html>", 500), "not sent on main"},
      {"a 500 without error", StandinScript::text("busy", 500), "not sent on main"},
      {"transport failure", StandinScript::dropped(), "not sent on main"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.script) standin.script("/msg/send", *c.script);
    EXPECT_EQ(send(chatMessage()), std::vector<std::string>{c.ran});
  }
  // Nothing sent is stored: it arrives with a later fetch.
  SqlStatement rows(DataBase::openDB(), "select count(*) from MsgItem");
  // Counted after all the cases, so the successful send has left no row either.
  ASSERT_TRUE(rows.next());
  EXPECT_EQ(rows.integer(0), 0);
}

TEST_F(MsgSendTest, TheBodyHoldsTheRecordsFieldsAndIsAlwaysPublic) {
  // Scripted once for both cases of the loop below.
  standin.script("/msg/send", StandinScript::json({{"result", 1}, {"msg", "ok"}}), true);
  // Has only a receiver and a content: msgtype and parentid then drop out of the body, while
  // ispublic and objectType are there for every message.
  MsgModel bare;
  bare.ToUser = "10002";
  bare.MsgContent = "只有内容";
  struct Case {
    const char* name;
    MsgModel model;
    ordered_json body;
  } cases[] = {
      {"a chat message",
       chatMessage(),
       {{"accessToken", token},
        {"touser", "10002"},
        {"content", "好啊"},
        {"ispublic", "1"},
        {"msgtype", "1"},
        {"parentid", "2"},
        {"objectType", "21"}}},
      {"unset fields are left out",
       bare,
       {{"accessToken", token},
        {"touser", "10002"},
        {"content", "只有内容"},
        {"ispublic", "1"},
        {"objectType", "21"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(send(c.model), std::vector<std::string>{"sent on main"});
    // Each send adds one request to the record, so the last one belongs to this case.
    const auto recorded = standin.requestsTo("/msg/send").back();
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.header("Content-type"), "application/json");
    EXPECT_EQ(recorded.header("USER_AGENT"), "User-Agent");
    EXPECT_TRUE(recorded.query.empty());
    // ordered_json compares objects in the order of their keys, so the order of the fields in the
    // body counts too.
    EXPECT_EQ(ordered_json::parse(recorded.body), c.body);
  }
}

TEST_F(MsgSendTest, TheTokenIsTheOneOfTheMomentThePupilSends) {
  standin.script("/msg/send", StandinScript::json({{"result", 1}, {"msg", "ok"}}));
  std::vector<std::string> ran;
  MsgModel::sendMsgModelWithMsgModel(
      chatMessage(), [&] { ran.push_back("sent"); }, [&] { ran.push_back("not"); });
  // The call above has returned, but no block has run yet. If the token were read only when the
  // reply is handled or the request is late in going out, "later" could end up in the body.
  database.config()->setAccessToken("later");
  platform::RunLoop::main().runUntil([&] { return !ran.empty(); });
  EXPECT_EQ(ran, std::vector<std::string>{"sent"});
  EXPECT_EQ(ordered_json::parse(standin.requestsTo("/msg/send").back().body)["accessToken"], token);
}

}  // namespace
}  // namespace zorbe
