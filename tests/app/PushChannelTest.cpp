#include <gtest/gtest.h>

#include "app/PushChannel.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/PushClient.h"
#include "platform/log/Log.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TestSandbox.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using platform::PushClient;

// What the application delegate does as the push client's delegate.
class ForwardingDelegate : public platform::PushClientDelegate {
 public:
  void onMethod(const std::string& method, const ordered_json& response) override {
    PushChannel::shared().onMethodResponse(method, response);
  }
};

class PushChannelTest : public ::testing::Test {
 protected:
  PushChannelTest() {
    auto config = std::make_shared<SystemConfig>();
    config->setAccessToken("token-of-the-pupil");
    Single::sharedSingle().setSystemConfig(config);
    PushChannel::shared().resetForTesting();
    PushClient::shared().resetForTesting();
    // Set after the reset, so that the reset cannot undo it.
    PushClient::shared().setDelegate(delegate);
  }
  ~PushChannelTest() override {
    PushChannel::shared().resetForTesting();
    PushClient::shared().resetForTesting();
    Single::sharedSingle().resetForTesting();
  }

  // The binding is sent from a background queue, so this waits for the queues to empty. Without
  // the wait a test could count requests too early, and a check for none would prove nothing.
  void signIn(const std::string& userID) {
    PushChannel::shared().bindBaiduPush([userID] { return userID; });
    platform::waitForGlobalQueues();
  }

  TestSandbox sandbox;
  test::StandinFixture standin;
  std::shared_ptr<ForwardingDelegate> delegate = std::make_shared<ForwardingDelegate>();
};

TEST_F(PushChannelTest, OnlyABindResponseIsKept) {
  PushClient::shared().deliverMethod("bind", PushClient::bindingResponse("u-1", "c-1"));
  PushClient::shared().deliverMethod("unbind", {{"user_id", "other"}});
  PushClient::shared().deliverMethod("set_tag", ordered_json::object());
  // The unbind carries a user_id too, so this also shows that the method's name decides and not
  // the fields.
  EXPECT_EQ(PushChannel::shared().baiduPushDic(), PushClient::bindingResponse("u-1", "c-1"));
}

TEST_F(PushChannelTest, WithoutABindingASignInSendsNothing) {
  signIn("1001");
  EXPECT_TRUE(standin.requestsTo("/msg/savepushuser").empty());
}

TEST_F(PushChannelTest, EverySignInRegistersTheBindingForThePupil) {
  PushClient::shared().deliverMethod("bind", PushClient::bindingResponse("u-1", "c-1"));
  signIn("1001");
  // A repeated sign-in is sent again and not suppressed as a duplicate.
  signIn("1001");
  auto sent = standin.requestsTo("/msg/savepushuser");
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& request : sent) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.param("accessToken"), "token-of-the-pupil");
    EXPECT_EQ(request.header("USER_AGENT"), "User-Agent");
    // Compared as text, so the order of the fields counts as well as their values.
    EXPECT_EQ(request.body, R"({"UserID":"1001","BaiduUserID":"u-1","ChannelID":"c-1","AppID":"100008",)"
                            R"("DeviceType":"4","BaiduAppID":"0000000","ProductID":"2"})");
  }
  // The stand-in keeps one registration of the channel.
  EXPECT_EQ(standin.server().store().query("SELECT user_id FROM push_users").size(), 1u);
}

TEST_F(PushChannelTest, ABindingWithoutAChannelRegistersWithoutChannelID) {
  PushClient::shared().deliverMethod("bind", {{"user_id", "u-2"}, {"error_code", 0}});
  signIn("1002");
  auto sent = standin.requestsTo("/msg/savepushuser");
  ASSERT_EQ(sent.size(), 1u);
  // An ordered_json keeps its fields in sequence and compares them that way; ChannelID is left
  // out, not sent empty.
  EXPECT_EQ(sent[0].json(),
            ordered_json::parse(R"({"UserID":"1002","BaiduUserID":"u-2","AppID":"100008",)"
                                R"("DeviceType":"4","BaiduAppID":"0000000","ProductID":"2"})"));
}

TEST_F(PushChannelTest, RemovalUsesTheLeavingUsersTokenAndLogsTheReply) {
  platform::log::CapturedLines log;
  PushClient::shared().deliverMethod("bind", PushClient::bindingResponse("u-1", "c-1"));
  signIn("1001");
  // The token is passed in and differs from the one in the current configuration, which the
  // request must not use.
  ServiceOutcome outcome = PushChannel::shared().removeBinding("1001", "token-of-the-leaver");
  EXPECT_FALSE(outcome.isTransportFailure());
  auto sent = standin.requestsTo("/msg/ExitPushUser");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("accessToken"), "token-of-the-leaver");
  // Unlike the registration, the removal has ProductID 3 and no BaiduAppID.
  EXPECT_EQ(sent[0].body, R"({"UserID":"1001","BaiduUserID":"u-1","ChannelID":"c-1","AppID":"100008",)"
                          R"("DeviceType":"4","ProductID":"3"})");
  EXPECT_TRUE(standin.server().store().query("SELECT user_id FROM push_users").empty());
  EXPECT_TRUE(log.contains("退出时取消推送成功："));
  EXPECT_FALSE(log.contains("token-of-the-leaver"));
}

TEST_F(PushChannelTest, RemovalWithoutABindingSendsOnlyTheFixedFields) {
  // Removal goes out even without a binding, where a sign-in would send nothing.
  PushChannel::shared().removeBinding("1001", "token-of-the-leaver");
  auto sent = standin.requestsTo("/msg/ExitPushUser");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"UserID":"1001","AppID":"100008","DeviceType":"4","ProductID":"3"})");
}

TEST_F(PushChannelTest, AFailedRemovalIsNotLogged) {
  platform::log::CapturedLines log;
  // The connection is dropped without a reply, which the outcome reports as a transport failure.
  standin.script("/msg/ExitPushUser", standin::StandinScript::dropped());
  ServiceOutcome outcome = PushChannel::shared().removeBinding("1001", "token-of-the-leaver");
  EXPECT_TRUE(outcome.isTransportFailure());
  EXPECT_FALSE(log.contains("退出时取消推送成功"));
}

}  // namespace
}  // namespace zorbe
