#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/store/Sandbox.h"
#include "standin/handlers/StandinEndpoints.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The program against the stand-in of this test, running the road of the shell's own screens:
// the service then holds one feedback, one check-in with the lookup's code and one removal of the
// push binding with the token of the pupil who logged out.
TEST(ShellScreens, TheScriptGoesThroughTheScreensAndTheServiceHoldsWhatTheySent) {
  test::StandinFixture standin;
  const fs::path root = platform::Sandbox::makeTemporaryRoot();
  const auto run = test::runProgram(
      test::programArguments(root / "sandbox", standin.port(), test::e2eFile("shell_screens.zorbe")));
  EXPECT_EQ(run.status, 0) << run.output;

  const auto feedback = standin.requestsTo("/msg/send");
  ASSERT_EQ(feedback.size(), 1u) << run.output;
  EXPECT_EQ(feedback[0].json()["content"], "题目解析很清楚");
  const auto lookups = standin.requestsTo("/file/getresourceinfo");
  const auto confirms = standin.requestsTo("/file/addresource");
  ASSERT_EQ(lookups.size(), 1u) << run.output;
  ASSERT_EQ(confirms.size(), 1u) << run.output;
  EXPECT_EQ(confirms[0].json()["code"], lookups[0].json()["code"]);
  EXPECT_EQ(confirms[0].json()["code"], standin::StandinLessons::code(standin::StandinLessons::kDemoLesson));
  const auto removals = standin.requestsTo("/msg/ExitPushUser");
  ASSERT_EQ(removals.size(), 1u) << run.output;
  EXPECT_EQ(removals[0].accessToken(), lookups[0].accessToken());
  EXPECT_EQ(standin.requestsTo("/oauth2/access_token").size(), 2u);
  EXPECT_EQ(run.output.find(lookups[0].accessToken()), std::string::npos) << run.output;
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
