#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/store/Sandbox.h"
#include "standin/StandinServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

test::ProgramRun runScript(const fs::path& root, int port, const std::string& scriptName) {
  return test::runProgram(test::programArguments(root / "sandbox", port, test::e2eFile(scriptName)));
}

// The program converts a temporary user with a code the test fixes; a second start of the same
// sandbox signs in with the new name and password.
TEST(ConvertTemporaryUser, ScriptConvertsAndARestartSignsInByNameAndPassword) {
  test::StandinFixture standin;
  // Must be stored before the first run, whose script relies on this code.
  standin.server().store().execute("INSERT INTO next_codes (code) VALUES ('515151')");
  const fs::path root = platform::Sandbox::makeTemporaryRoot();
  test::ProgramRun run = runScript(root, standin.port(), "convert_temporary_user.zorbe");
  ASSERT_EQ(run.status, 0) << run.output;
  auto rows = standin.server().store().query(
      "SELECT status, password, device_code FROM accounts WHERE username = ?", {std::string("13977770000")});
  ASSERT_EQ(rows.size(), 1u) << run.output;
  EXPECT_EQ(*rows[0]["status"], "0");
  EXPECT_EQ(*rows[0]["password"], "conv123");
  // No value means SQL NULL: the converted account is no longer tied to a device.
  EXPECT_FALSE(rows[0]["device_code"].has_value());

  // Counted between the runs, so exactly one more request proves that tokens.back() belongs to the
  // second run.
  const auto tokensBefore = standin.requestsTo("/oauth2/access_token").size();
  run = runScript(root, standin.port(), "sign_in_after_conversion.zorbe");
  EXPECT_EQ(run.status, 0) << run.output;
  auto tokens = standin.requestsTo("/oauth2/access_token");
  ASSERT_EQ(tokens.size(), tokensBefore + 1) << run.output;
  EXPECT_NE(tokens.back().body.find("13977770000"), std::string::npos);
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
