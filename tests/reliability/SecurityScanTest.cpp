// A whole scripted road of the program, in-process so that its statements can be traced: the demo
// password account signs in, synchronises, answers a homework paper and writes a note with markup in
// it; from the personal tab it opens the message centre and sends the desk mate a chat line with
// markup and quotes in it, lists its friends, finds a classmate by account and asks to be friends.
// Afterwards nothing holds the password or a
// token in the clear (sandbox files, log, the stand-in's printed requests), the secure store's
// files are private, every statement had its values bound, every address the program built parses
// back, and the typed text reached the page, the store and the service escaped.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinMessages.h"
#include "startup/ShellSession.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTypedNote = "记住<b>负数</b> & \"左侧\" <script>alert('x')</script>";
constexpr const char* kTypedChat = "图书馆<i>见</i> & \"明早\" '八点' <script>alert(1)</script>";

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program's road, as a script of the shell's commands.
std::string road() {
  std::string script =
      "expect iFive0\nswipe left\nswipe left\nswipe left\nswipe left\npan iFive4 -100 0\nwait 1.2\n"
      "tap qidong_but1_hover\nwait 0.5\n"
      "type #userName 13800000000\ntype #password zorbe123\ntap 登  录\nwait 2.5\n";
  // The messages: the desk mate's chat gets a typed line.
  script += "expect 待完成任务\ntab 4\nwait 1\ntap 消息\nwait 1\nexpect 同桌小林\ntap 同桌小林\nwait 1\n";
  script += std::string("type #chatField ") + kTypedChat + "\ntap send\nwait 1\nexpect 图书馆\n";
  script += "back\nwait 1\nback\nwait 1\n";
  // The friends: the list, a search by account and the request.
  script +=
      "tap 我的好友\nwait 1\nexpect 同桌小林\ntap nav_add\nwait 0.5\n"
      "tap 通过好友e卓禾账号手机号或者邮箱进行查找\nwait 0.5\n"
      "type #searchInputField 13800000002\\n\nwait 0.5\nexpect 新同学小周\ntap 新同学小周\nwait 0.5\n"
      "expect 好友请求已发送，请等待对方同意\nwait 1.2\ntab 1\nwait 1\n";
  // A homework paper: an answer, a note, another answer.
  script +=
      "tap 作业一\nwait 6\nexpect 1/8\n"
      "page clickOptions {\"option\":\"1\"}\ntap dh_tijiao_jt.png\nexpect 你的答案：A\n"
      "tap list_icon\nwait 0.3\ntap beizhu_icon\nwait 0.3\n";
  script += std::string("type #noteTextView ") + kTypedNote + "\n";
  script +=
      "tap 发布\nwait 0.3\ntap list_icon\nwait 0.3\ntap d_next_jt.png\nwait 1.1\n"
      "page clickOptions {\"option\":\"1\"}\npage clickOptions {\"option\":\"3\"}\n"
      "tap dh_tijiao_jt.png\nwait 3\n";
  return script;
}

// Records every statement text the connection prepares and runs.
class SqlTrace {
 public:
  explicit SqlTrace(sqlite3* db) : db_(db) {
    sqlite3_trace_v2(
        db_, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
          auto* self = static_cast<SqlTrace*>(context);
          std::lock_guard lock(self->mutex_);
          self->texts_.insert(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
          return 0;
        },
        this);
  }
  ~SqlTrace() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  std::set<std::string> texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  sqlite3* db_;
  mutable std::mutex mutex_;
  std::set<std::string> texts_;
};

TEST(SecurityScanTest, AfterAWholeRoadNoSecretIsInTheClearAndEveryValueWasBoundEncodedAndEscaped) {
  test::StandinFixture standin;
  httplib::Client control("127.0.0.1", standin.port());
  auto given = control.Post("/_standin/homework",
                            R"({"username":"13800000000","bankPaper":800001,"paperName":"作业一"})",
                            "application/json");
  ASSERT_TRUE(given && given->status == 200);
  standin::StandinMessages::seedDemo(standin.server().store(), standin.server().now());
  const fs::path root = platform::Sandbox::makeTemporaryRoot();
  platform::log::CapturedLines log;
  std::set<std::string> statements;
  {
    ShellOptions options;
    options.root = (root / "sandbox").string();
    options.service = "http://127.0.0.1:" + std::to_string(standin.port());
    ShellSession session(options);
    ASSERT_FALSE(session.start().has_value());
    SqlTrace trace(DataBase::openDB());
    std::istringstream in(road());
    std::ostringstream out;
    EXPECT_EQ(session.run(in, out, false), 0) << out.str();
    platform::waitForGlobalQueues();
    Single::sharedSingle().uploadBeizhuQueue()->waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().runUntil([] { return false; }, 500ms);
    statements = trace.texts();
  }
  platform::waitForGlobalQueues();
  platform::UserDefaults::resetStandard();
  platform::SecureStore::resetShared();

  // The secrets of the run: the password and every token the stand-in issued.
  std::vector<std::string> secrets = {standin::StandinAccounts::kDemoPassword};
  for (const auto& row : standin.server().store().query("SELECT token FROM access_tokens"))
    secrets.push_back(row.at("token").value_or(""));
  ASSERT_GE(secrets.size(), 2u) << "no token was issued";
  int found = 0;
  auto scan = [&](const std::string& where, const std::string& bytes) {
    for (const auto& secret : secrets)
      if (!secret.empty() && bytes.find(secret) != std::string::npos) {
        ++found;
        ADD_FAILURE() << "a secret in the clear in " << where;
      }
  };
  const fs::path home = root / "sandbox" / "home";
  for (const auto& entry : fs::recursive_directory_iterator(home))
    if (entry.is_regular_file()) scan(entry.path().string(), readBytes(entry.path()));
  std::string logText;
  for (const auto& line : log.lines()) logText += line + "\n";
  scan("the log", logText);
  auto printed = control.Get("/_standin/requests");
  ASSERT_TRUE(printed && printed->status == 200);
  scan("the stand-in's printed requests", printed->body);
  // The road did send them: the login's body and the answers' tokens.
  EXPECT_FALSE(standin.requestsTo("/oauth2/access_token").empty());

  // The secure store: private files in a private folder.
  const fs::path keychain = home / "Library" / "Keychain";
  struct stat info {};
  ASSERT_EQ(stat(keychain.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& entry : fs::directory_iterator(keychain)) {
    ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
  }

  // No value of a reply or of typed text in a statement's text.
  ASSERT_FALSE(statements.empty());
  const std::vector<std::string> literals = {
      "13800000000", "zorbe123", "810001", "900101", "900102", "作业一",   "记住",       "负数",
      "数轴上表示",  "左侧",     "图书馆", "明早",   "八点",   "同桌小林", "新同学小周", "13800000002"};
  int pasted = 0;
  for (const auto& sql : statements)
    for (const auto& literal : literals)
      if (sql.find(literal) != std::string::npos) {
        ++pasted;
        ADD_FAILURE() << "\"" << literal << "\" pasted into: " << sql;
      }
  for (const auto& sql : statements)
    for (const auto& secret : secrets)
      if (sql.find(secret) != std::string::npos) ADD_FAILURE() << "a secret pasted into: " << sql;

  // Every address the program built parses back: its query values, encoded again, give the target.
  int addresses = 0;
  for (const auto& request : standin.requests()) {
    ++addresses;
    const auto question = request.target.find('?');
    const std::string path = request.target.substr(0, question);
    EXPECT_EQ(platform::Url::decode(path), request.path) << request.target;
    EXPECT_EQ(path.find_first_of(" \"<>\\^`{|}"), std::string::npos) << request.target;
    if (question == std::string::npos) continue;
    EXPECT_EQ("?" + platform::Url::queryString(request.query), request.target.substr(question))
        << request.target;
  }
  EXPECT_GT(addresses, 10);
  // The road reached the friends and the messages: the search sent the typed account as its value.
  const auto searched = standin.requestsTo("/user/searchusers");
  ASSERT_FALSE(searched.empty());
  EXPECT_EQ(searched.back().param("phoneNumber").value_or(""), "13800000002") << searched.back().target;
  EXPECT_FALSE(standin.requestsTo("/user/addfriend").empty());
  const auto chatted = standin.requestsTo("/msg/send");
  ASSERT_EQ(chatted.size(), 1u);
  const auto chat = nlohmann::ordered_json::parse(chatted[0].body, nullptr, false);
  ASSERT_TRUE(chat.is_object()) << chatted[0].body;
  EXPECT_EQ(chat.value("content", ""), kTypedChat);
  EXPECT_EQ(chat.value("touser", ""), standin::StandinMessages::kDemoDeskMate);

  // The typed note: escaped where it became a page's HTML and in the store; the service got it so.
  const std::string escaped = "&lt;script&gt;alert(";
  sqlite3* db = nullptr;
  ASSERT_EQ(
      sqlite3_open_v2((home / "Documents" / DataBase::kFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
      SQLITE_OK);
  sqlite3_stmt* note = nullptr;
  sqlite3_prepare_v2(db, "select beizhuContent from t_question_expand where currentQuestionID='900101'", -1,
                     &note, nullptr);
  ASSERT_EQ(sqlite3_step(note), SQLITE_ROW);
  const std::string stored = reinterpret_cast<const char*>(sqlite3_column_text(note, 0));
  sqlite3_finalize(note);
  sqlite3_close(db);
  EXPECT_NE(stored.find(escaped), std::string::npos) << stored;
  EXPECT_EQ(stored.find("<script"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("<b>"), std::string::npos) << stored;
  const auto sent = standin.requestsTo("/exam/updatelonganswer");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().body.find("<script"), std::string::npos) << sent.back().body;

  std::printf(
      "security scan: %d secrets found in the clear, %d literals pasted into %zu statements, "
      "%d addresses parsed back\n",
      found, pasted, statements.size(), addresses);
  Single::sharedSingle().resetForTesting();
  DataBase::resetForTesting();
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
