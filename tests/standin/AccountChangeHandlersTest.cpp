#include <gtest/gtest.h>

#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinServer.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;

// A new fixture is built for each test, so codes and accounts made in one test are not seen by
// another.
class AccountChangeHandlersTest : public ::testing::Test {
 protected:
  static ordered_json post(const ServiceEndpoint& endpoint, const ordered_json& fields,
                           const std::string& token = {}) {
    ServiceRequest request(endpoint);
    request.fields(fields);
    // An empty token means that none is set, which is how the calls made before signing in are
    // sent.
    if (!token.empty()) request.accessToken(token);
    return request.runSynchronous().json;
  }
  // Type "0" asks for a registration code and "1" for a recovery code. The reply's result is 1
  // when the code was sent and 0 when it was refused.
  static ordered_json sendCode(const std::string& mobile, const std::string& type = "0") {
    return post(endpoints::oauth2_checkmobile, {{"mobile", mobile}, {"type", type}});
  }
  ordered_json codes() {
    auto request = platform::HttpRequest::requestWithURL(
        "http://127.0.0.1:" + std::to_string(standin.port()) + "/_standin/codes");
    request->startSynchronous();
    return ordered_json::parse(request->responseString());
  }
  // Later rows overwrite earlier ones, so the last row listed for the address wins, whatever its
  // purpose. An address without codes gives an empty string.
  std::string latestCode(const std::string& address) {
    std::string code;
    for (const auto& row : codes()) {
      if (row["address"] == address) code = row["code"];
    }
    return code;
  }
  // Registers a pupil from start to end and returns the access token, or an empty string if the
  // service gave none. The code has to be requested first, since registration is refused without
  // the latest one.
  std::string registered(const std::string& name, const std::string& password) {
    sendCode(name);
    const std::string code = latestCode(name);
    // Checking a code does not use it up: the same code is sent again to register.
    post(endpoints::oauth2_checkcode, {{"mobile", name}, {"code", code}, {"type", "0"}});
    auto reply = post(endpoints::oauth2_authuser,
                      {{"username", name}, {"checkcode", code}, {"password", password}, {"gradeid", "7"}});
    return reply.value("accessToken", "");
  }
  test::StandinFixture standin;
};

TEST_F(AccountChangeHandlersTest, CodesReplaceTheLastPerAddressAndPurposeAndOnlyTheLatestChecks) {
  EXPECT_EQ(sendCode("13900001111")["result"], 1);
  const std::string first = latestCode("13900001111");
  ASSERT_EQ(first.size(), 6u);
  // Without a leading zero the code keeps its six digits even when it is handled as a number.
  EXPECT_NE(first[0], '0');
  // A row in next_codes fixes the code that the next request hands out, so the replacement is
  // known in advance.
  standin.server().store().execute("INSERT INTO next_codes (code) VALUES ('777777')");
  sendCode("13900001111");
  EXPECT_EQ(latestCode("13900001111"), "777777");
  // The replaced code must fail and the latest one pass. Should the first code happen to be 777777
  // as well, it would be valid, so 888888 takes its place as the wrong one.
  struct Case {
    std::string code;
    int result;
  } cases[] = {{first == "777777" ? "888888" : first, 0}, {"777777", 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(post(endpoints::oauth2_checkcode,
                   {{"mobile", "13900001111"}, {"code", c.code}, {"type", "0"}})["result"],
              c.result)
        << c.code;
  }
  // Recovery codes are for known accounts; registration codes for free names; addresses are checked.
  EXPECT_EQ(sendCode("13900001111", "1")["result"], 0);
  // This name already has an account, so a registration code is refused.
  EXPECT_EQ(sendCode(standin::StandinAccounts::kDemoUserName)["result"], 0);
  // One digit shorter than the accepted numbers, and it starts with 2 instead of 1.
  EXPECT_EQ(sendCode("2390000111")["result"], 0);
  EXPECT_EQ(post(endpoints::oauth2_sendvalidatecode, {{"email", "a@b.cn"}, {"displayName", "reg"}})["msg"],
            "发送成功");
}

TEST_F(AccountChangeHandlersTest, RegistrationNeedsTheLatestCodeAFreeNameAndAPasswordOfSixToSixteen) {
  sendCode("13900002222");
  const std::string code = latestCode("13900002222");
  // The cases run in order on one code. The two refusals must leave it usable for the third, which
  // takes a password of six characters, the shortest allowed; "abc12" has five. After that the
  // code is spent and the name is taken.
  struct Case {
    ordered_json body;
    bool accepted;
  } cases[] = {
      {{{"username", "13900002222"}, {"checkcode", "000000"}, {"password", "abc123"}}, false},
      {{{"username", "13900002222"}, {"checkcode", code}, {"password", "abc12"}}, false},
      {{{"username", "13900002222"}, {"checkcode", code}, {"password", "abc123"}, {"gradeid", "1"}}, true},
      {{{"username", "13900002222"}, {"checkcode", code}, {"password", "abc123"}}, false},  // code used
  };
  for (const auto& c : cases) {
    auto reply = post(endpoints::oauth2_authuser, c.body);
    EXPECT_EQ(reply["msg"] == "ok", c.accepted) << c.body.dump();
    // A refused registration must not hand out a token, so its presence has to match the outcome
    // exactly.
    EXPECT_EQ(reply.contains("accessToken"), c.accepted) << c.body.dump();
  }
}

TEST_F(AccountChangeHandlersTest, PasswordsChangeAndResetAndTheInviterIsRecordedOnce) {
  const std::string token = registered("13900003333", "abc123");
  ASSERT_FALSE(token.empty());
  auto info = ServiceRequest(endpoints::user_getinfo).accessToken(token).runSynchronous().json;
  const std::string userID = std::to_string(info["userId"].get<long long>());
  // The refusal leaves the password as it was: the next call still succeeds with "abc123" as the
  // old one.
  EXPECT_EQ(post(endpoints::oauth2_changepassword,
                 {{"userId", userID}, {"oldpassword", "wrong1"}, {"newpassword", "new123"}}, token)["msg"],
            "原密码错误");
  EXPECT_EQ(post(endpoints::oauth2_changepassword,
                 {{"userId", userID}, {"oldpassword", "abc123"}, {"newpassword", "new123"}}, token)["msg"],
            "成功");
  // A recovery code can be asked for now that the name belongs to an account.
  sendCode("13900003333", "1");
  const std::string code = latestCode("13900003333");
  // The unacceptable new password does not spend the code, as the same code is accepted in the
  // next call.
  EXPECT_EQ(post(endpoints::oauth2_forgetpwd,
                 {{"username", "13900003333"}, {"code", code}, {"newPassword", "x!"}})["result"],
            0);
  EXPECT_EQ(post(endpoints::oauth2_forgetpwd,
                 {{"username", "13900003333"}, {"code", code}, {"newPassword", "reset1"}})["result"],
            1);
  auto signIn = post(endpoints::oauth2_access_token,
                     {{"grant_type", "password"}, {"username", "13900003333"}, {"password", "reset1"}});
  EXPECT_EQ(signIn["msg"], "ok");

  // Uses the token from registration, which stays valid through the password change and the reset.
  auto bind = [&](const std::string& id) {
    return ServiceRequest(endpoints::user_bindmyvisitid).pathId(id).accessToken(token).runSynchronous().json;
  };
  // The refused attempts come first and must not count as the one binding a pupil may make; the
  // first valid inviter does, and repeating it fails.
  EXPECT_EQ(bind(userID)["result"], 0);   // not oneself
  EXPECT_EQ(bind("99999")["result"], 0);  // no such account
  EXPECT_EQ(bind("10001")["result"], 1);
  EXPECT_EQ(bind("10001")["result"], 0);  // once
}

TEST_F(AccountChangeHandlersTest, ProfileUpdatesTakeOneValidGroupAndGetinfoReturnsThem) {
  const std::string token = registered("13900004444", "abc123");
  auto info = ServiceRequest(endpoints::user_getinfo).accessToken(token).runSynchronous().json;
  const std::string userID = std::to_string(info["userId"].get<long long>());
  // Accepted groups build up on one pupil, and each refused value follows an accepted one that it
  // must not replace: "?" leaves the sex at 女, 10 leaves the grade at 12. Province and City count
  // as one group, while RealName with Sex are two and are refused together.
  struct Case {
    ordered_json group;
    bool accepted;
  } cases[] = {
      {{{"RealName", "小明"}}, true},
      {{{"Sex", "女"}}, true},
      {{{"Sex", "?"}}, false},
      {{{"GradeID", 12}}, true},
      {{{"GradeID", 10}}, false},
      {{{"WenLiType", "2"}}, true},
      {{{"Province", "3"}, {"City", "27"}}, true},
      {{{"Email", "x@y.cn"}}, true},
      {{{"Email", "x@y"}}, false},
      {{{"Picture", "/upload/photo/a.png"}}, true},
      {{{"RealName", "a"}, {"Sex", "男"}}, false},
  };
  for (const auto& c : cases) {
    ordered_json body = {{"UserID", userID}};
    // Adds the group's fields next to UserID, so each request carries the pupil's id and the one
    // case under test.
    body.update(c.group);
    auto reply = post(endpoints::user_updatestudent, body, token);
    EXPECT_EQ(reply["msg"] == "更新成功", c.accepted) << c.group.dump();
  }
  // The token belongs to the new pupil but the id to another. The sex read back below is still 女,
  // so the change did not land on the caller either.
  EXPECT_NE(post(endpoints::user_updatestudent, {{"UserID", "10001"}, {"Sex", "男"}}, token)["msg"],
            "更新成功");
  info = ServiceRequest(endpoints::user_getinfo).accessToken(token).runSynchronous().json;
  EXPECT_EQ(info["Student"]["RealName"], "小明");
  EXPECT_EQ(info["Student"]["Sex"], "女");
  EXPECT_EQ(info["Student"]["GradeID"], 12);
  EXPECT_EQ(info["Student"]["WenLiType"], "2");
  EXPECT_EQ(info["Student"]["Email"], "x@y.cn");
  EXPECT_EQ(info["Student"]["Picture"], "/upload/photo/a.png");
}

}  // namespace
}  // namespace zorbe
