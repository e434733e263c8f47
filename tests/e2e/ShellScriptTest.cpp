#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Single.h"
#include "platform/store/Sandbox.h"
#include "startup/ShellSession.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The built program sits next to the bundle folder of the build.
fs::path program() { return fs::path(ZORBE_DEFAULT_BUNDLE_DIR).parent_path() / "shell" / "zorbe"; }

struct Run {
  int status;
  std::string output;
};

Run runProgram(const std::string& arguments) {
  // The log lines are not what these runs check.
  std::string command = "ZORBE_LOG_LEVEL=off " + program().string() + " " + arguments + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, {}};
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class ShellScriptTest : public ::testing::Test {
 protected:
  ShellScriptTest() : root_(platform::Sandbox::makeTemporaryRoot()) {}
  ~ShellScriptTest() override { fs::remove_all(root_); }
  std::string script(const std::string& text) {
    auto path = root_ / "script.txt";
    std::ofstream(path) << text;
    return "--root " + (root_ / "sandbox").string() + " --script " + path.string();
  }
  fs::path root_;
};

TEST_F(ShellScriptTest, ShowAndExpectAgainstTheFirstScreen) {
  ASSERT_TRUE(fs::exists(program())) << program();
  auto run = runProgram(script("show\nexpect iFive0\nswipe left\nwait 0.1\nquit\n"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("UserGuideViewController"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[iFive4]"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_directory(root_ / "sandbox" / "home" / "Documents"));
}

TEST_F(ShellScriptTest, AMissingTextFailsTheRun) {
  auto run = runProgram(script("expect 不在屏幕上\nshow\n"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "expect: \"不在屏幕上\" is not on the screen\n");
}

TEST_F(ShellScriptTest, WrongCommandLinesAreRefused) {
  for (const char* arguments : {"--root", "--colour red", "--script /nonexistent/script.txt",
                                "--settings /nonexistent/settings.json", "--service nowhere"}) {
    auto run = runProgram(arguments);
    EXPECT_EQ(run.status, 2) << arguments << ": " << run.output;
  }
  EXPECT_EQ(runProgram("--help").status, 0);
}

// The same session in-process, with the test's manual clock.
class ShellSessionTest : public test::UiTest {};

TEST_F(ShellSessionTest, RunsCommandsFromAStream) {
  auto root = platform::Sandbox::makeTemporaryRoot();
  ShellOptions options;
  options.root = root.string();
  {
    ShellSession session(options);
    ASSERT_FALSE(session.start().has_value());
    std::istringstream in(
        "expect iFive0\nswipe left\nswipe left\nswipe left\nswipe left\npan iFive4 -100 0\n"
        "wait 1.2\nexpect qidong_but2_hover\n");
    std::ostringstream out;
    EXPECT_EQ(session.run(in, out, false), 0) << out.str();
  }
  Single::sharedSingle().resetForTesting();
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
