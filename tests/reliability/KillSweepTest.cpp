// The application program killed at random points: each seeded run starts `zorbe` on a fresh sandbox
// against its own stand-in, lets it sign in, synchronise, answer a homework paper, write a note and
// upload, sends SIGKILL at a time the seed chooses, then starts it again on the same sandbox and lets
// it finish. What the first run reported as stored must then be in the database and at the service,
// nothing may be marked sent that the service lacks, and every store must read back whole.
//
// The default test run takes a few seeds; ZORBE_KILL_RUNS=N runs seeds 1..N (CI's sweep runs 100),
// ZORBE_KILL_FIRST_SEED the first seed, ZORBE_KILL_PARALLEL the number of runs at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "standin/StandinPapers.h"
#include "standin/StandinServer.h"

extern char** environ;

namespace zorbe {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path program() { return fs::path(ZORBE_DEFAULT_BUNDLE_DIR).parent_path() / "shell" / "zorbe"; }

int environmentNumber(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : otherwise;
}

// The first run's commands: the guide, the password sign-in, the homework paper answered question
// by question (a note on the first one, with markup in the text), then a pause for the uploads.
std::string firstRunScript() {
  return "expect iFive0\nswipe left\nswipe left\nswipe left\nswipe left\npan iFive4 -100 0\nwait 1.2\n"
         "tap qidong_but1_hover\nwait 0.5\n"
         "type #userName 13800000000\ntype #password zorbe123\ntap 登  录\nwait 2.5\n"
         "tap 作业一\nwait 6\nexpect 1/8\n"
         // 1: a single choice and a note.
         "page clickOptions {\"option\":\"1\"}\ntap dh_tijiao_jt.png\nexpect 你的答案：A\n"
         "tap list_icon\nwait 0.3\ntap beizhu_icon\nwait 0.3\n"
         "type #noteTextView 记住<b>负数</b> & \"左侧\"\ntap 发布\nwait 0.3\ntap list_icon\nwait 0.3\n"
         "tap d_next_jt.png\nwait 1.1\n"
         // 2: multiple choice.
         "page clickOptions {\"option\":\"1\"}\npage clickOptions {\"option\":\"3\"}\n"
         "tap dh_tijiao_jt.png\ntap d_next_jt.png\nwait 1.1\n"
         // 3, 4: true or false, a wrong choice.
         "page clickOptions {\"option\":\"1\"}\ntap dh_tijiao_jt.png\ntap d_next_jt.png\nwait 1.1\n"
         "page clickOptions {\"option\":\"3\"}\ntap dh_tijiao_jt.png\ntap d_next_jt.png\nwait 1.1\n"
         // 5, 6: written answers given up.
         "tap d_ckda.png\ntap d_next_jt.png\nwait 1.1\ntap d_ckda.png\ntap d_next_jt.png\nwait 1.1\n"
         // 7: a compound question's two parts.
         "page clickOptions {\"option\":\"1\"}\ntap dh_tijiao_jt.png\ntap d_next_jt.png\nwait 1.1\n"
         "tap d_ckda.png\ntap d_next_jt.png\nwait 1.1\n"
         // 8: the last one.
         "page clickOptions {\"option\":\"2\"}\ntap dh_tijiao_jt.png\nwait 3\nquit\n";
}

// The second run: the saved account signs in on its own and the synchronisation sends what is left.
std::string secondRunScript() { return "wait 8\nquit\n"; }

struct Child {
  pid_t pid = -1;
  bool killed = false;
  int status = -1;
};

// Starts the program with its output in `folder`/<name>.out and .err; kills it after `killAfter`
// (never when negative); waits for its end, at most `limit`.
Child runProgram(const fs::path& folder, const std::string& name, const fs::path& sandbox, int port,
                 const std::string& script, double killAfter, std::chrono::seconds limit) {
  const fs::path scriptFile = folder / (name + ".zorbe");
  std::ofstream(scriptFile) << script;
  const std::string service = "http://127.0.0.1:" + std::to_string(port);
  // The road types the question pages' replies, so the program runs the headless page host.
  std::vector<std::string> arguments = {program().string(), "--web-engine", "headless", "--root",
                                        sandbox.string(),   "--service",    service,    "--script",
                                        scriptFile.string()};
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = {"ZORBE_LOG_LEVEL=info"};
  for (char** e = environ; *e; ++e)
    if (!std::string(*e).starts_with("ZORBE_LOG_LEVEL=")) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = (folder / (name + ".out")).string(), err = (folder / (name + ".err")).string();
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Child child;
  const int spawned = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return child;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int status = 0;
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
      child.status = status;
      return child;
    }
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if ((killAfter >= 0 && elapsed >= killAfter) || elapsed > static_cast<double>(limit.count())) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
      child.status = status;
      child.killed = killAfter >= 0 && elapsed >= killAfter;
      return child;
    }
    std::this_thread::sleep_for(5ms);
  }
}

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The answers the run's log reported stored: (paper, question).
std::set<std::pair<std::string, std::string>> reportedStored(const std::string& log) {
  std::set<std::pair<std::string, std::string>> stored;
  static const std::regex line("试卷(\\d+)试题(\\d+)的作答已保存");
  for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
    stored.emplace((*it)[1].str(), (*it)[2].str());
  return stored;
}

struct StoredRow {
  std::string userResult, isCommit;
};

// What one seed found; an empty `faults` is a clean run.
struct Outcome {
  int seed = 0;
  bool killed = false;
  int reported = 0, lost = 0, repeats = 0, markedNotHeld = 0;
  std::vector<std::string> faults;
};

Outcome runSeed(int seed, const fs::path& base, bool kill = true, bool keep = false) {
  Outcome outcome;
  outcome.seed = seed;
  auto fault = [&](std::string text) {
    outcome.faults.push_back("seed " + std::to_string(seed) + ": " + text);
  };
  const fs::path folder = base / ("seed" + std::to_string(seed));
  fs::create_directories(folder);
  const fs::path sandbox = folder / "sandbox";

  standin::StandinServer server({});
  if (!server.start()) {
    fault("the stand-in did not start");
    return outcome;
  }
  httplib::Client control("127.0.0.1", server.port());
  auto given = control.Post("/_standin/homework",
                            R"({"username":"13800000000","bankPaper":800001,"paperName":"作业一"})",
                            "application/json");
  if (!given || given->status != 200) {
    fault("no homework");
    return outcome;
  }
  const std::string paperID = std::to_string(nlohmann::json::parse(given->body)["PaperID"].get<long long>());

  std::mt19937 random(static_cast<unsigned>(seed));
  const double killAfter = kill ? std::uniform_real_distribution<double>(0.3, 24.0)(random) : -1.0;
  const Child first = runProgram(folder, "first", sandbox, server.port(), firstRunScript(), killAfter, 60s);
  outcome.killed = first.killed;
  if (!kill && !(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0))
    fault("the first run ended with status " + std::to_string(first.status) + "\n" +
          readText(folder / "first.out").substr(0, 4000));
  const Child second = runProgram(folder, "second", sandbox, server.port(), secondRunScript(), -1, 60s);
  if (!(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0))
    fault("the second run ended with status " + std::to_string(second.status) + "\n" +
          readText(folder / "second.err").substr(0, 4000));

  // What the service holds, and how often each answer came.
  std::set<std::string> held;
  for (const auto& answer : standin::StandinPapers::answers(server.store(), std::stoll(paperID)))
    if (!held.insert(answer.questionID).second)
      fault("the service holds question " + answer.questionID + " twice");
  std::map<std::string, int> sent;
  for (const auto& request : server.requestsTo("/exam/answer")) {
    auto body = request.json();
    if (body.is_object() && body.contains("questionId")) {
      const auto& id = body["questionId"];
      ++sent[id.is_string() ? id.get<std::string>() : id.dump()];
    }
  }
  for (const auto& [question, times] : sent) outcome.repeats += times - 1;
  server.stop();

  // The database: whole, and every reported answer in it.
  const fs::path databaseFile = sandbox / "home" / "Documents" / "qoz_zorbe.sqlite";
  std::map<std::string, StoredRow> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(databaseFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "pragma integrity_check", -1, &check, nullptr);
    std::string verdict;
    while (check && sqlite3_step(check) == SQLITE_ROW)
      verdict += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    if (verdict != "ok") fault("integrity_check: " + verdict);
    sqlite3_stmt* answers = nullptr;
    sqlite3_prepare_v2(db,
                       "select questionID, coalesce(userResult,''), coalesce(isCommit,'') from "
                       "QuestionUserAttributes where paperID=? and userID='10001'",
                       -1, &answers, nullptr);
    sqlite3_bind_text(answers, 1, paperID.c_str(), -1, SQLITE_TRANSIENT);
    while (answers && sqlite3_step(answers) == SQLITE_ROW) {
      auto column = [&](int i) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(answers, i)));
      };
      rows[column(0)] = {column(1), column(2)};
    }
    sqlite3_finalize(answers);
  } else if (fs::exists(databaseFile)) {
    fault("the database cannot be opened");
  }
  sqlite3_close(db);

  const auto reported = reportedStored(readText(folder / "first.err"));
  outcome.reported = static_cast<int>(reported.size());
  for (const auto& [paper, question] : reported) {
    if (paper != paperID) continue;
    auto row = rows.find(question);
    if (row == rows.end() || row->second.userResult.empty()) {
      ++outcome.lost;
      fault("answer " + question + " reported stored is not in the database");
      continue;
    }
    // A compound question's own record ("完成") stays on the device.
    if (row->second.userResult != "完成" && !held.count(question)) {
      ++outcome.lost;
      fault("answer " + question + " reported stored never reached the service");
    }
  }
  for (const auto& [question, row] : rows) {
    if (row.isCommit == "1" && row.userResult != "完成" && !held.count(question)) {
      ++outcome.markedNotHeld;
      fault("answer " + question + " is marked sent but the service lacks it");
    }
  }

  // The user defaults and the secure store read back whole.
  const fs::path preferences = sandbox / "home" / "Library" / "Preferences";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(preferences, error)) {
    const auto name = entry.path().filename().string();
    if (name.find(".corrupt") != std::string::npos) fault("a damaged user-defaults file: " + name);
    if (entry.path().extension() == ".plist" || entry.path().extension() == ".json") {
      if (!nlohmann::json::accept(readText(entry.path())))
        fault("the user defaults do not read back: " + name);
    }
  }
  const fs::path keychain = sandbox / "home" / "Library" / "Keychain";
  if (fs::exists(keychain / "items.sealed")) {
    platform::SecureStore store(keychain);
    if (store.item("Password").value_or("") != "zorbe123") fault("the secure store does not read back");
  }
  if (!keep && outcome.faults.empty()) fs::remove_all(folder, error);
  return outcome;
}

// The same road without a kill: the script goes through to the end and every answer is sent once.
TEST(KillSweepTest, TheRoadRunsWholeWithoutAKill) {
  const fs::path base = platform::Sandbox::makeTemporaryRoot();
  const auto outcome = runSeed(0, base, /*kill=*/false);
  fs::remove_all(base);
  for (const auto& fault : outcome.faults) ADD_FAILURE() << fault;
  EXPECT_GE(outcome.reported, 9);
  EXPECT_EQ(outcome.repeats, 0);
}

TEST(KillSweepTest, NothingReportedStoredIsLostWhereverTheProgramIsKilled) {
  ASSERT_TRUE(fs::exists(program())) << program();
  const int runs = environmentNumber("ZORBE_KILL_RUNS", 3);
  const int firstSeed = environmentNumber("ZORBE_KILL_FIRST_SEED", 1);
  const int parallel = std::max(1, environmentNumber("ZORBE_KILL_PARALLEL", 3));
  const fs::path base = platform::Sandbox::makeTemporaryRoot();
  std::vector<Outcome> outcomes(static_cast<std::size_t>(runs));
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < parallel; ++w)
    workers.emplace_back([&] {
      for (int i; (i = next++) < runs;) outcomes[static_cast<std::size_t>(i)] = runSeed(firstSeed + i, base);
    });
  for (auto& worker : workers) worker.join();
  bool clean = true;
  for (const auto& outcome : outcomes) clean = clean && outcome.faults.empty();
  // The sandboxes of failed runs stay for a look.
  if (clean)
    fs::remove_all(base);
  else
    std::printf("the failed runs' folders are under %s\n", base.c_str());

  int killed = 0, reported = 0, lost = 0, repeats = 0, markedNotHeld = 0;
  for (const auto& outcome : outcomes) {
    killed += outcome.killed;
    reported += outcome.reported;
    lost += outcome.lost;
    repeats += outcome.repeats;
    markedNotHeld += outcome.markedNotHeld;
    for (const auto& fault : outcome.faults) ADD_FAILURE() << fault;
  }
  std::printf(
      "kill sweep: %d runs, %d killed, %d answers reported stored, %d lost, %d repeats, "
      "%d marked sent but not held\n",
      runs, killed, reported, lost, repeats, markedNotHeld);
  RecordProperty("runs", runs);
  RecordProperty("killed", killed);
  RecordProperty("lost", lost);
  RecordProperty("repeats", repeats);
  EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace zorbe
