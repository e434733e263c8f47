#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/Sandbox.h"
#include "standin/StandinServer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The parts of the script, each from a "// run" line to the next.
std::vector<std::string> runsOf(const fs::path& script) {
  std::ifstream in(script);
  std::vector<std::string> runs;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("// run", 0) == 0) runs.emplace_back();
    if (!runs.empty()) runs.back() += line + "\n";
  }
  return runs;
}

// The first pupil asks the new classmate, who accepts with the greeting; the first pupil finds the
// new friend with the greeting and removes the friend again.
TEST(Befriend, ScriptAsksAcceptsAndRemoves) {
  test::StandinFixture standin;
  const auto runs = runsOf(test::e2eFile("befriend.zorbe"));
  ASSERT_EQ(runs.size(), 3u);
  const fs::path root = platform::Sandbox::makeTemporaryRoot();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const fs::path part = root / ("run" + std::to_string(i + 1) + ".zorbe");
    std::ofstream(part) << runs[i];
    const auto run = test::runProgram(
        test::programArguments(root / ("device" + std::to_string(i + 1)) / "sandbox", standin.port(), part));
    ASSERT_EQ(run.status, 0) << "run " << i + 1 << "\n" << run.output;
  }

  using nlohmann::ordered_json;
  auto bodyOf = [&](const std::string& path) {
    auto requests = standin.requestsTo(path);
    return requests.empty() ? ordered_json() : ordered_json::parse(requests.front().body, nullptr, false);
  };
  const ordered_json asked = bodyOf("/user/addfriend");
  EXPECT_EQ(asked["frienduserid"], "10003");
  const ordered_json confirmed = bodyOf("/user/confirmfriend");
  EXPECT_EQ(confirmed["friendid"], "10001");
  EXPECT_TRUE(confirmed.contains("msgID") && confirmed.contains("accessToken"));
  EXPECT_EQ(confirmed.size(), 3u);
  bool greeted = false;
  for (const auto& request : standin.requestsTo("/msg/send")) {
    const auto body = ordered_json::parse(request.body, nullptr, false);
    if (body.is_object() && body.value("touser", "") == "10001" &&
        body.value("content", "") == "我已同意你的好友添加请求，现在我们可以开始聊天了！")
      greeted = true;
  }
  EXPECT_TRUE(greeted);
  // Removed again at the end; the desk mates stay friends.
  auto friendship = [&](const char* a, const char* b) {
    return !standin.server()
                .store()
                .query("SELECT 1 AS x FROM friendships WHERE user_id = ? AND friend_id = ?",
                       {std::string(a), std::string(b)})
                .empty();
  };
  EXPECT_FALSE(friendship("10001", "10003"));
  EXPECT_FALSE(friendship("10003", "10001"));
  EXPECT_TRUE(friendship("10001", "10002"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
