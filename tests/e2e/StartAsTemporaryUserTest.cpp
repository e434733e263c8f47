#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/store/Sandbox.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The program on a fresh sandbox against the stand-in of this test, running the script of a first
// start: guide, login screen, temporary-user set-up, tab bar.
TEST(StartAsTemporaryUser, ScriptReachesTheTabBarAndTheServiceHoldsTheChoices) {
  test::StandinFixture standin;
  const fs::path program = fs::path(ZORBE_DEFAULT_BUNDLE_DIR).parent_path() / "shell" / "zorbe";
  const fs::path script = fs::path(ZORBE_SOURCE_DIR) / "tests" / "e2e" / "start_as_temporary_user.zorbe";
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

  auto created = standin.requestsTo("/oauth2/authtmpuser");
  ASSERT_EQ(created.size(), 1u) << output;
  EXPECT_EQ(created[0].param("province"), "3");
  EXPECT_EQ(created[0].param("city"), "27");
  EXPECT_EQ(created[0].param("gradeid"), "11");
  EXPECT_EQ(created[0].param("wenlitype"), "2");
  EXPECT_EQ(created[0].param("gradetype"), "0");
  EXPECT_EQ(created[0].param("checkcode")->size(), 36u);
  EXPECT_EQ(standin.requestsTo("/user/getinfo").size(), 1u);
  EXPECT_EQ(platform::readFile(root / "sandbox" / "home" / "Library" / "userguid.txt"),
            created[0].param("checkcode"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
