#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/store/Sandbox.h"
#include "standin/StandinServer.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

std::string runProgram(const fs::path& root, int port, const std::string& scriptName, int& status) {
  const fs::path program = fs::path(ZORBE_DEFAULT_BUNDLE_DIR).parent_path() / "shell" / "zorbe";
  const fs::path script = fs::path(ZORBE_SOURCE_DIR) / "tests" / "e2e" / scriptName;
  const std::string command = program.string() + " --root " + (root / "sandbox").string() +
                              " --service http://127.0.0.1:" + std::to_string(port) + " --script " +
                              script.string() + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  status = pclose(pipe);
  return output;
}

// The program converts a temporary user with a code the test fixes; a second start of the same
// sandbox signs in with the new name and password.
TEST(ConvertTemporaryUser, ScriptConvertsAndARestartSignsInByNameAndPassword) {
  test::StandinFixture standin;
  standin.server().store().execute("INSERT INTO next_codes (code) VALUES ('515151')");
  const fs::path root = platform::Sandbox::makeTemporaryRoot();
  int status = 0;
  std::string output = runProgram(root, standin.port(), "convert_temporary_user.zorbe", status);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  auto rows = standin.server().store().query(
      "SELECT status, password, device_code FROM accounts WHERE username = ?", {std::string("13977770000")});
  ASSERT_EQ(rows.size(), 1u) << output;
  EXPECT_EQ(*rows[0]["status"], "0");
  EXPECT_EQ(*rows[0]["password"], "conv123");
  EXPECT_FALSE(rows[0]["device_code"].has_value());

  const auto tokensBefore = standin.requestsTo("/oauth2/access_token").size();
  output = runProgram(root, standin.port(), "sign_in_after_conversion.zorbe", status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  auto tokens = standin.requestsTo("/oauth2/access_token");
  ASSERT_EQ(tokens.size(), tokensBefore + 1) << output;
  EXPECT_NE(tokens.back().body.find("13977770000"), std::string::npos);
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
