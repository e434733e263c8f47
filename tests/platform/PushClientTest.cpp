/*
 * Drives the shared PushClient through start, device token and channel binding, then plays the
 * service's answer to a recording delegate. The client is one instance for the whole process, so
 * the test resets it before and after use.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/kits/PushClient.h"
#include "platform/log/Log.h"

namespace zorbe::platform {
namespace {

class Recorder : public PushClientDelegate {
 public:
  void onMethod(const std::string& method, const nlohmann::ordered_json& response) override {
    calls.emplace_back(method, response);
  }
  std::vector<std::pair<std::string, nlohmann::ordered_json>> calls;
};

TEST(PushClientTest, RecordsWhatItIsAskedAndPlaysTheServiceSide) {
  auto& client = PushClient::shared();
  client.resetForTesting();
  // Capturing starts before the token is registered, otherwise its absence from the log would
  // prove nothing.
  log::CapturedLines log;
  auto recorder = std::make_shared<Recorder>();
  client.setDelegate(recorder);
  client.startWithApiKey("api-key-1234");
  client.registerDeviceToken("d3v1c3-t0k3n-abcdef");
  client.bindChannel();

  EXPECT_TRUE(client.started());
  EXPECT_EQ(client.apiKey(), "api-key-1234");
  EXPECT_EQ(client.deviceToken(), "d3v1c3-t0k3n-abcdef");
  EXPECT_EQ(client.bindRequestCount(), 1);
  EXPECT_FALSE(log.contains("d3v1c3-t0k3n-abcdef"));  // the device token only in redacted form

  client.deliverMethod("bind", PushClient::bindingResponse("u", "c"));
  ASSERT_EQ(recorder->calls.size(), 1u);
  EXPECT_EQ(recorder->calls[0].first, "bind");
  EXPECT_EQ(recorder->calls[0].second["channel_id"], "c");

  // Dropping the test's pointer must be enough to end the delegate, so the client may not keep it
  // alive.
  recorder.reset();  // a delegate that is gone is not called
  client.deliverMethod("bind", PushClient::bindingResponse("u", "c"));
  client.resetForTesting();
}

}  // namespace
}  // namespace zorbe::platform
