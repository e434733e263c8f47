// The program with its question pages in the real browser: the demo pupil answers a paper by tapping
// the pages (answer_on_real_pages.zorbe), and the stand-in receives every answer as chosen. Also:
// no browser is left behind when the program ends or is killed. Skipped without the browser.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/store/Sandbox.h"
#include "platform/ui/DevToolsPipe.h"
#include "standin/StandinPapers.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The path is built beside the bundle directory: with /b/bundle as the bundle directory this gives
// /b/shell/zorbe. A trailing slash on the macro would shift the result one level down, because
// parent_path() would then strip only the slash.
fs::path program() { return fs::path(ZORBE_DEFAULT_BUNDLE_DIR).parent_path() / "shell" / "zorbe"; }

// The browser processes whose profile is under `text` (a sandbox's path).
std::vector<pid_t> processesNaming(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Only all-digit entries of /proc are processes. The check also keeps std::stoi below from
    // throwing on names such as "self".
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The arguments in cmdline are separated by NUL bytes, so the whole file is read into a string
    // and searched as one. A process that ends between the listing and this read gives an empty
    // line and simply does not match.
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(file)), {});
    // This matches a prefix: a profile directory anywhere under `text` counts, not just `text`
    // itself.
    if (line.find("--user-data-dir=" + text) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}

// Polls every 100 ms until no process matches. The last look after the deadline catches processes
// that ended during the final sleep, and still gives one check when the limit is zero.
bool noneLeft(const std::string& text, std::chrono::seconds limit = 30s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (processesNaming(text).empty()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return processesNaming(text).empty();
}

class AnswerOnRealPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still removes the root.
    if (!platform::DevToolsPipe::browserInstalled())
      GTEST_SKIP() << platform::DevToolsPipe::browserPath() << " is not installed";
    ASSERT_TRUE(fs::exists(program())) << program();
  }
  void TearDown() override { fs::remove_all(root_); }
  // The pieces are joined without quoting and run through a shell, so the paths must hold no
  // spaces or shell characters.
  std::string command(const fs::path& script) {
    return program().string() + " --web-engine chromium --root " + (root_ / "sandbox").string() +
           " --service http://127.0.0.1:" + std::to_string(standin_.port()) + " --script " + script.string();
  }

  test::StandinFixture standin_;
  // Each test has its own fixture object, hence its own root; processesNaming relies on this path
  // to tell this test's browsers from others.
  fs::path root_ = platform::Sandbox::makeTemporaryRoot();
};

TEST_F(AnswerOnRealPagesTest, APupilAnswersAPaperByTappingThePages) {
  const fs::path script = fs::path(ZORBE_SOURCE_DIR) / "tests" / "e2e" / "answer_on_real_pages.zorbe";
  std::string output;
  FILE* pipe = popen(("ZORBE_LOG_LEVEL=off " + command(script) + " 2>&1").c_str(), "r");
  ASSERT_TRUE(pipe);
  char buffer[4096];
  // Reads to the end of the output before pclose, so the program never blocks on a full pipe.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose returns a wait status, not an exit code; WEXITSTATUS means something only once
  // WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("测评结果"), std::string::npos) << output;

  // Every answer as chosen on the page; the multiple choice in option order.
  auto rows = standin_.server().store().query(
      "SELECT CAST(question_id AS TEXT) AS question_id, answer FROM answers ORDER BY seq");
  std::map<std::string, std::string> answers;
  // Rows come in seq order, so a later row for the same question replaces an earlier one and the
  // last answer is compared.
  for (const auto& row : rows) answers[*row.at("question_id")] = *row.at("answer");
  const std::map<std::string, std::string> chosen = {{"900101", "A"}, {"900102", "A,C"}, {"900103", "Y"},
                                                     {"900104", "B"}, {"900108", "A"},   {"900109", "N"},
                                                     {"900112", "B"}};
  for (const auto& [question, answer] : chosen) {
    // The count comes first because operator[] below would insert an empty answer for a missing
    // question.
    ASSERT_TRUE(answers.count(question)) << question << "\n" << output;
    EXPECT_EQ(answers[question], answer) << question << "\n" << output;
  }
  // The program ended: so did its browser.
  EXPECT_TRUE(noneLeft((root_ / "sandbox").string()));
}

TEST_F(AnswerOnRealPagesTest, NoBrowserIsLeftWhenTheProgramIsKilled) {
  // The program signs in and opens a paper (its browser starts), then waits.
  const fs::path script = root_ / "open.zorbe";
  {
    // Copies the script up to and including "expect 1/8". The enclosing block closes both streams
    // before the fork, so the script is complete on disk and no unwritten buffer is duplicated in
    // the child.
    std::ifstream full(fs::path(ZORBE_SOURCE_DIR) / "tests" / "e2e" / "answer_on_real_pages.zorbe");
    std::ofstream out(script);
    for (std::string line; std::getline(full, line);) {
      out << line << "\n";
      if (line == "expect 1/8") break;
    }
    // This wait outlasts the 120 s allowed for the browser to start, so the script does not run
    // out before the kill.
    out << "wait 600\n";
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("ZORBE_LOG_LEVEL", "off", 1);
    // The shell's own "exec" replaces it with the program, so `child` is the program's pid and
    // SIGKILL hits the program instead of a wrapping shell.
    execl("/bin/sh", "sh", "-c", ("exec " + command(script) + " >/dev/null 2>&1").c_str(), nullptr);
    // Reached only if execl fails; _exit keeps the forked copy from running on through the rest of
    // the test.
    _exit(127);
  }
  const std::string sandbox = (root_ / "sandbox").string();
  bool started = false;
  for (auto end = std::chrono::steady_clock::now() + 120s;
       !started && std::chrono::steady_clock::now() < end;) {
    started = !processesNaming(sandbox).empty();
    if (!started) std::this_thread::sleep_for(200ms);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Asserted only after the kill and the wait, so a failure here leaves no program running.
  ASSERT_TRUE(started) << "the browser never started";
  // SIGKILL cannot be caught, so no cleanup code in the program can have closed the browser.
  EXPECT_TRUE(noneLeft(sandbox)) << processesNaming(sandbox).size() << " browser processes left";
}

}  // namespace
}  // namespace zorbe
