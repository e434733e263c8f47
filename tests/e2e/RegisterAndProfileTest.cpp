#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/store/Sandbox.h"
#include "standin/StandinServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The program registers on the first-run overlay with a code the test fixes, completes the profile
// with a senior grade, and changes the name, the stream and the picture on the profile screen; the
// service's account holds it all.
TEST(RegisterAndProfile, ScriptRegistersCompletesAndEditsTheProfile) {
  test::StandinFixture standin;
  standin.server().store().execute("INSERT INTO next_codes (code) VALUES ('626262')");
  const fs::path root = platform::Sandbox::makeTemporaryRoot();
  // Run from the source folder, where the script finds its photo.
  const auto run = test::runProgram(
      test::programArguments(root / "sandbox", standin.port(), test::e2eFile("register_and_profile.zorbe")),
      {.directory = ZORBE_SOURCE_DIR});
  EXPECT_EQ(run.status, 0) << run.output;

  auto rows = standin.server().store().query(
      "SELECT real_name, grade_id, grade_type, wenli_type, province, city FROM accounts WHERE username = ?",
      {std::string("13944445555")});
  ASSERT_EQ(rows.size(), 1u) << run.output;
  EXPECT_EQ(*rows[0]["real_name"], "13944445555同学");
  EXPECT_EQ(*rows[0]["grade_id"], "12");
  EXPECT_EQ(*rows[0]["grade_type"], "0");
  EXPECT_EQ(*rows[0]["wenli_type"], "1");
  EXPECT_EQ(*rows[0]["province"], "3");
  EXPECT_EQ(*rows[0]["city"], "27");
  // The picture was uploaded once and its address sent as the profile's picture.
  EXPECT_EQ(standin.requestsTo("/saveimages.ashx").size(), 1u);
  int pictures = 0;
  for (const auto& update : standin.requestsTo("/user/updatestudent")) {
    const auto body = nlohmann::ordered_json::parse(update.body, nullptr, false);
    if (!body.is_object() || !body.contains("Picture")) continue;
    ++pictures;
    EXPECT_NE(body["Picture"].get<std::string>().find("/upload/photo/"), std::string::npos) << update.body;
  }
  EXPECT_EQ(pictures, 1);
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
