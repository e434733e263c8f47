#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/store/Sandbox.h"
#include "standin/handlers/StandinEndpoints.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The program against the stand-in of this test, running the road of the shell's own screens:
// the service then holds one feedback, one check-in with the lookup's code and one removal of the
// push binding with the token of the pupil who logged out.
TEST(ShellScreens, TheScriptGoesThroughTheScreensAndTheServiceHoldsWhatTheySent) {
  test::StandinFixture standin;
  const fs::path program = fs::path(ZORBE_DEFAULT_BUNDLE_DIR).parent_path() / "shell" / "zorbe";
  const fs::path script = fs::path(ZORBE_SOURCE_DIR) / "tests" / "e2e" / "shell_screens.zorbe";
  const fs::path root = platform::Sandbox::makeTemporaryRoot();
  const std::string command = program.string() + " --root " + (root / "sandbox").string() +
                              " --service http://127.0.0.1:" + std::to_string(standin.port()) + " --script " +
                              script.string() + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

  const auto feedback = standin.requestsTo("/msg/send");
  ASSERT_EQ(feedback.size(), 1u) << output;
  EXPECT_EQ(feedback[0].json()["content"], "题目解析很清楚");
  const auto lookups = standin.requestsTo("/file/getresourceinfo");
  const auto confirms = standin.requestsTo("/file/addresource");
  ASSERT_EQ(lookups.size(), 1u) << output;
  ASSERT_EQ(confirms.size(), 1u) << output;
  EXPECT_EQ(confirms[0].json()["code"], lookups[0].json()["code"]);
  EXPECT_EQ(confirms[0].json()["code"], standin::StandinLessons::code(standin::StandinLessons::kDemoLesson));
  const auto removals = standin.requestsTo("/msg/ExitPushUser");
  ASSERT_EQ(removals.size(), 1u) << output;
  EXPECT_EQ(removals[0].accessToken(), lookups[0].accessToken());
  EXPECT_EQ(standin.requestsTo("/oauth2/access_token").size(), 2u);
  EXPECT_EQ(output.find(lookups[0].accessToken()), std::string::npos) << output;
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
