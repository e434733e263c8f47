#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinMessages.h"
#include "standin/StandinServer.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::call;
using test::get;
using test::post;

TEST(MessageHandlersTest, MessagesComeByIdAboveMaxIdForTheirPupilOnly) {
  StandinServer::Options options;
  // With the clock fixed at 1400000000 seconds, each CreateTime is exactly 1400000000000
  // milliseconds and whole replies can be compared.
  options.clock =
      std::make_shared<platform::ManualClock>(platform::TimePoint{std::chrono::seconds{1400000000}});
  zorbe::test::StandinFixture standin(options);
  auto& store = standin.server().store();
  const std::string token = StandinAccounts::issueToken(store, "10001");

  StandinMessages::Message notice;
  notice.toUser = "10001";
  notice.content = "期中考试安排";
  ASSERT_EQ(StandinMessages::add(store, notice, standin.server().now()), 1);
  StandinMessages::Message elsewhere;
  elsewhere.toUser = "20001";
  elsewhere.content = "not for 10001";
  // Takes id 2, which leaves a gap in the list of pupil 10001: that pupil sees 1 and 3.
  ASSERT_EQ(StandinMessages::add(store, elsewhere, standin.server().now()), 2);
  // A friend request through the control endpoint, as a person would send it.
  const auto added = call("POST", "/_standin/message",
                          ordered_json({{"username", "13800000000"},
                                        {"fromUser", "20001"},
                                        {"msgType", 8},
                                        {"content", "请求添加你为好友"},
                                        {"realName", "小明"},
                                        {"expandInfo", R"({"FriendID":"20001","RealName":"小明"})"}})
                              .dump());
  // The receiver was given by login name; the listing below shows the message arriving at 10001.
  ASSERT_EQ(added.json(), ordered_json({{"msg", "ok"}, {"ID", 3}})) << added.body;
  // An unknown receiver is refused by this endpoint with an HTTP status.
  EXPECT_EQ(call("POST", "/_standin/message", R"({"userID":"77777","content":"x"})").status, 400);

  const ordered_json all = get("/msg/getall?accessToken=" + token + "&maxID=0");
  // The notice was added without a sender and is shown as coming from user 1, 系统. ExpandInfo is a
  // string that holds JSON, not a nested object, so its quotes are escaped.
  EXPECT_EQ(all, ordered_json::parse(R"([
      {"ID":1,"RefferID":0,"CreateTime":"/Date(1400000000000+0800)/","FromUser":1,"ToUser":10001,"MsgType":0,
       "MsgContent":"期中考试安排","IsRead":0,"IsPublic":0,"IsReply":0,"RealName":"系统","UserFace":"","ExpandInfo":""},
      {"ID":3,"RefferID":0,"CreateTime":"/Date(1400000000000+0800)/","FromUser":20001,"ToUser":10001,"MsgType":8,
       "MsgContent":"请求添加你为好友","IsRead":0,"IsPublic":0,"IsReply":0,"RealName":"小明","UserFace":"",
       "ExpandInfo":"{\"FriendID\":\"20001\",\"RealName\":\"小明\"}"}])"));
  struct Row {
    std::string maxID;
    std::vector<long long> ids;
  };
  // The limit is exclusive and need not be one of the pupil's own ids: 2 belongs to another pupil
  // and still gives 3. An empty or non-numeric maxID counts as 0 and gives the full list.
  for (const Row& row : {Row{"1", {3}}, Row{"2", {3}}, Row{"3", {}}, Row{"", {1, 3}}, Row{"x", {1, 3}}}) {
    SCOPED_TRACE("maxID " + row.maxID);
    std::vector<long long> ids;
    for (const auto& message : get("/msg/getall?accessToken=" + token + "&maxID=" + row.maxID))
      ids.push_back(message["ID"]);
    EXPECT_EQ(ids, row.ids);
  }
  EXPECT_EQ(get("/msg/getall?accessToken=nobody&maxID=0")["error"], "10002");
}

// The pupil's messages as "/msg/getall" gives them: id, sender, receiver, kind, parent, read flag.
std::vector<std::string> messagesOf(const std::string& token) {
  std::vector<std::string> out;
  for (const auto& m : get("/msg/getall?accessToken=" + token + "&maxID=0")) {
    // One line per message, for instance "3 10001>10002 k1 p2 r1 好啊": message 3 from 10001 to
    // 10002, kind 1, parent 2, read.
    out.push_back(platform::text::valueText(m["ID"]) + " " + platform::text::valueText(m["FromUser"]) + ">" +
                  platform::text::valueText(m["ToUser"]) + " k" + platform::text::valueText(m["MsgType"]) +
                  " p" + platform::text::valueText(m["RefferID"]) + " r" +
                  platform::text::valueText(m["IsRead"]) + " " + m["MsgContent"].get<std::string>());
  }
  return out;
}

// Starts with two chat roots written by 10002: id 1 to 20001 and id 2 to 10001. The tests rely on
// these ids, so adding another message here would shift the ones they expect.
class MessageSendTest : public ::testing::Test {
 protected:
  MessageSendTest() {
    first = StandinAccounts::issueToken(store(), "10001");
    second = StandinAccounts::issueToken(store(), "10002");
    StandinMessages::Message other = StandinMessages::from(store(), "10002");
    other.toUser = "20001";  // a root of another pair
    other.msgType = 1;
    other.content = "别人的";
    StandinMessages::add(store(), other, standin.server().now());
    StandinMessages::Message chat = StandinMessages::from(store(), "10002");
    chat.toUser = "10001";
    chat.msgType = 1;
    chat.content = "你好";
    // root is 2, the thread between the two pupils whose tokens the fixture holds.
    root = *StandinMessages::add(store(), chat, standin.server().now());
  }
  StandinStore& store() { return standin.server().store(); }
  zorbe::test::StandinFixture standin;
  std::string first, second;
  long long root = 0;
};

TEST_F(MessageSendTest, RefusedBodiesAreErrorObjectsWithAMessageAndStoreNothing) {
  struct Case {
    const char* name;
    ordered_json body;
    const char* error;
  };
  // Apart from the first, which fails for its token, each body breaks one rule of a valid chat to
  // 10002. Parent 1 exists but belongs to 10002 and 20001, while 99 was never stored.
  const Case cases[] = {
      {"unknown token", {{"touser", "10002"}, {"content", "x"}, {"msgtype", "1"}}, "10002"},
      {"no content", {{"touser", "10002"}, {"msgtype", "1"}}, "invalid_body"},
      {"empty content", {{"touser", "10002"}, {"content", ""}, {"msgtype", "1"}}, "invalid_body"},
      {"another kind", {{"touser", "10002"}, {"content", "x"}, {"msgtype", "8"}}, "invalid_body"},
      {"no kind", {{"touser", "10002"}, {"content", "x"}}, "invalid_body"},
      {"no such receiver", {{"touser", "77777"}, {"content", "x"}, {"msgtype", "1"}}, "invalid_body"},
      {"oneself", {{"touser", "10001"}, {"content", "x"}, {"msgtype", "1"}}, "invalid_body"},
      {"a root of another pair",
       {{"touser", "10002"}, {"content", "x"}, {"msgtype", "1"}, {"parentid", "1"}},
       "invalid_body"},
      {"no stored message",
       {{"touser", "10002"}, {"content", "x"}, {"msgtype", "1"}, {"parentid", "99"}},
       "invalid_body"},
  };
  // A sender's list includes the messages sent, so a refused body that was stored after all would
  // show up as a difference afterwards.
  const auto before = messagesOf(first);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ordered_json body = c.body;
    // The expected error picks the token: "nobody" for the case that expects 10002, a valid one
    // for the rest.
    body["accessToken"] = std::string(c.error) == "10002" ? "nobody" : first;
    const ordered_json reply = post("/msg/send", body);
    EXPECT_EQ(reply["error"], c.error) << reply.dump();
    EXPECT_TRUE(reply["msg"].is_string() && !reply["msg"].get<std::string>().empty());
  }
  EXPECT_EQ(messagesOf(first), before);
}

TEST_F(MessageSendTest, AChatIsReadForItsSenderAndUnreadForItsReceiver) {
  const ordered_json reply = post("/msg/send", {{"accessToken", first},
                                                {"touser", "10002"},
                                                {"content", "好啊"},
                                                {"ispublic", "1"},
                                                {"msgtype", "1"},
                                                {"parentid", std::to_string(root)},
                                                {"objectType", "21"}});
  EXPECT_EQ(reply, ordered_json({{"result", 1}, {"msg", "ok"}}));
  // The sender's own list has the new message as read and under parent 2, while the root from the
  // other pupil remains unread.
  EXPECT_EQ(messagesOf(first),
            (std::vector<std::string>{"2 10002>10001 k1 p0 r0 你好", "3 10001>10002 k1 p2 r1 好啊"}));
  // The same message 3 is unread for its receiver: the flag differs by reader.
  EXPECT_EQ(messagesOf(second).back(), "3 10001>10002 k1 p2 r0 好啊");
  // Ids above 2 leave just the new message, so it is the first element.
  const auto sent = get("/msg/getall?accessToken=" + second + "&maxID=2")[0];
  EXPECT_EQ(sent["RealName"], "演示同学");
  // Only the form is checked, as this fixture sets no fixed clock.
  EXPECT_EQ(sent["CreateTime"].get<std::string>().rfind("/Date(", 0), 0u);
}

TEST_F(MessageSendTest, FeedbackToTheServiceGetsTheSystemsAnswerInItsThread) {
  // The feedback screen's own body.
  const ordered_json reply = post("/msg/send", {{"content", "题目有错"},
                                                {"touser", "1"},
                                                {"ispublic", "false"},
                                                {"msgtype", "2"},
                                                {"accessToken", first}});
  EXPECT_EQ(reply, ordered_json({{"result", 1}, {"msg", "ok"}}));
  const auto mine = messagesOf(first);
  // The chat root, the feedback and the system's answer.
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[1], "3 10001>1 k2 p0 r1 题目有错");
  // A match at position 0 tests for a prefix, so the wording of the answer stays free. Its parent
  // is 3, the feedback, which puts it in that thread.
  EXPECT_EQ(mine[2].rfind("4 1>10001 k2 p3 r0 ", 0), 0u) << mine[2];
  // The feedback sends "false" where a chat sends "1"; the text must be stored as 0.
  const auto stored = store().query("SELECT is_public FROM messages WHERE id = 3");
  EXPECT_EQ(*stored.front().at("is_public"), "0");
  // These are the two roots that 10002 wrote. The feedback and its answer concern 10001 alone.
  EXPECT_EQ(messagesOf(second).size(), 2u);  // nothing more for the other pupil
}

TEST_F(MessageSendTest, AMessageArrivesThroughTheControlEndpoint) {
  // This control endpoint has field names of its own, and takes kind and parent as numbers.
  const auto added = post("/_standin/messages", {{"sender", "10002"},
                                                 {"receiver", "10001"},
                                                 {"kind", 1},
                                                 {"text", "在吗"},
                                                 {"parent", root},
                                                 {"ExpandInfo", "{}"}});
  EXPECT_EQ(added, ordered_json({{"msg", "ok"}, {"ID", 3}}));
  const auto arrived = get("/msg/getall?accessToken=" + first + "&maxID=2")[0];
  EXPECT_EQ(arrived["MsgContent"], "在吗");
  EXPECT_EQ(arrived["RefferID"], root);
  // Neither the name nor the picture was in the request, so both are filled in from the sender.
  EXPECT_EQ(arrived["RealName"], "同桌小林");
  EXPECT_EQ(arrived["UserFace"], "/upload/photo/10002.jpg");
  EXPECT_EQ(arrived["ExpandInfo"], "{}");
  EXPECT_EQ(post("/_standin/messages", {{"sender", "10002"}, {"receiver", "77777"}})["error"],
            "invalid_request");
}

TEST(MessageSeedTest, AStandInOnAnExplicitBankHoldsTheDemoPupilsMessagesOnce) {
  const std::filesystem::path bank = std::filesystem::path(ZORBE_SOURCE_DIR) / "standin" / "bank";
  StandinServer::Options options;
  options.bank = bank;
  zorbe::test::StandinFixture standin(options);
  auto& store = standin.server().store();
  const auto first = messagesOf(StandinAccounts::issueToken(store, "10001"));
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].rfind("1 1>10001 k0 p0 r0 ", 0), 0u);
  // A reply to message 1, so both belong to one thread.
  EXPECT_EQ(first[1].rfind("2 1>10001 k0 p1 r0 ", 0), 0u);
  EXPECT_EQ(first[2].rfind("5 10002>10001 k1 p0 r0 ", 0), 0u);
  // There are five messages in all. 10001 sees 1, 2 and 5, and 10002 sees 3, 4 and 5: the chat is
  // listed for both, as one sent it and the other received it.
  EXPECT_EQ(messagesOf(StandinAccounts::issueToken(store, "10002")).size(), 3u);
  StandinMessages::seedDemo(store, standin.server().now());  // a stored store is not seeded again
  // A second seeding would have raised the count above five.
  EXPECT_EQ(store.query("SELECT id FROM messages").size(), 5u);
  // The desk mate signs in with the second demo login.
  const auto token = post("/oauth2/access_token", {{"client_id", "x"},
                                                   {"grant_type", "password"},
                                                   {"username", "13800000001"},
                                                   {"password", "zorbe123"}});
  // Resolving the token shows that the login leads to the same pupil who sent the seeded chat.
  EXPECT_EQ(StandinAccounts::userOfToken(store, token["accessToken"].get<std::string>()), "10002");
}

}  // namespace
}  // namespace zorbe::standin
