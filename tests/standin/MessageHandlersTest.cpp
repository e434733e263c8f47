#include <gtest/gtest.h>

#include <chrono>

#include "standin/StandinAccounts.h"
#include "standin/StandinMessages.h"
#include "tests/standin/StandinCalls.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::standin {
namespace {

using nlohmann::ordered_json;
using test::call;
using test::get;

TEST(MessageHandlersTest, MessagesComeByIdAboveMaxIdForTheirPupilOnly) {
  StandinServer::Options options;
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
  ASSERT_EQ(added.json(), ordered_json({{"msg", "ok"}, {"ID", 3}})) << added.body;
  EXPECT_EQ(call("POST", "/_standin/message", R"({"userID":"77777","content":"x"})").status, 400);

  const ordered_json all = get("/msg/getall?accessToken=" + token + "&maxID=0");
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
  for (const Row& row : {Row{"1", {3}}, Row{"2", {3}}, Row{"3", {}}, Row{"", {1, 3}}, Row{"x", {1, 3}}}) {
    SCOPED_TRACE("maxID " + row.maxID);
    std::vector<long long> ids;
    for (const auto& message : get("/msg/getall?accessToken=" + token + "&maxID=" + row.maxID))
      ids.push_back(message["ID"]);
    EXPECT_EQ(ids, row.ids);
  }
  EXPECT_EQ(get("/msg/getall?accessToken=nobody&maxID=0")["error"], "10002");
}

}  // namespace
}  // namespace zorbe::standin
