#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/store/Sandbox.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The program on a fresh sandbox against the stand-in of this test, running the script of a first
// start: guide, login screen, temporary-user set-up, tab bar.
TEST(StartAsTemporaryUser, ScriptReachesTheTabBarAndTheServiceHoldsTheChoices) {
  test::StandinFixture standin;
  const fs::path root = platform::Sandbox::makeTemporaryRoot();
  const auto run = test::runProgram(test::programArguments(root / "sandbox", standin.port(),
                                                           test::e2eFile("start_as_temporary_user.zorbe")));
  EXPECT_EQ(run.status, 0) << run.output;

  auto created = standin.requestsTo("/oauth2/authtmpuser");
  ASSERT_EQ(created.size(), 1u) << run.output;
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
