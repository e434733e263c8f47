// Two pupils chat through the program: two runs of `zorbe` on two sandboxes against one stand-in
// holding the demo pupils' messages. The first run signs in as the demo pupil, reaches the message
// centre through the personal tab, opens the desk mate's chat and sends a message; the second signs
// in as the desk mate, who finds it unread. Both runs come from two_pupils_chat.zorbe, whose first
// `quit` ends the first run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/store/Sandbox.h"
#include "standin/StandinMessages.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The rows of a pupil's stored messages with that content, as "FromUser ToUser MsgType IsRead".
std::vector<std::string> storedMessages(const fs::path& sandbox, const std::string& content) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  const fs::path file = sandbox / "home" / "Documents" / "qoz_zorbe.sqlite";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return {"cannot open " + file.string()};
  }
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT FromUser, ToUser, MsgType, IsRead FROM MsgItem WHERE MsgContent = ?", -1,
                     &statement, nullptr);
  sqlite3_bind_text(statement, 1, content.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < 4; ++i) {
      const auto* text = sqlite3_column_text(statement, i);
      row += (i ? " " : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

TEST(TwoPupilsChat, AMessageSentInOneRunArrivesUnreadInTheOther) {
  test::StandinFixture standin;
  auto& store = standin.server().store();
  standin::StandinMessages::seedDemo(store, standin.server().now());
  const auto roots =
      store.query("SELECT id FROM messages WHERE msg_type = 1 AND from_user = ? AND to_user = ?",
                  {std::string(standin::StandinMessages::kDemoDeskMate),
                   std::string(standin::StandinMessages::kDemoPupil)});
  ASSERT_EQ(roots.size(), 1u);
  const std::string root = roots[0].at("id").value_or("");

  const fs::path folder = platform::Sandbox::makeTemporaryRoot();
  const auto runs = test::scriptRuns(test::e2eFile("two_pupils_chat.zorbe"));
  ASSERT_EQ(runs.size(), 2u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const fs::path script = folder / ("run" + std::to_string(i) + ".zorbe");
    std::ofstream(script) << runs[i];
    const auto run = test::runProgram(
        test::programArguments(folder / ("sandbox" + std::to_string(i)), standin.port(), script),
        {.quiet = true});
    ASSERT_EQ(run.status, 0) << "run " << i + 1 << ":\n" << run.output;
  }

  // The one message sent: a reply in the desk mate's chat thread.
  const auto sent = standin.requestsTo("/msg/send");
  ASSERT_EQ(sent.size(), 1u);
  const auto body = nlohmann::ordered_json::parse(sent[0].body, nullptr, false);
  ASSERT_TRUE(body.is_object()) << sent[0].body;
  EXPECT_EQ(body.value("touser", ""), standin::StandinMessages::kDemoDeskMate);
  EXPECT_EQ(body.value("msgtype", ""), "1");
  EXPECT_EQ(body.value("parentid", ""), root);
  EXPECT_EQ(body.value("ispublic", ""), "1");
  EXPECT_EQ(body.value("objectType", ""), "21");
  EXPECT_EQ(body.value("content", ""), "明天一起去图书馆吧");

  // The receiver stored it from the desk mate's fetch and marked it read when the chat opened.
  EXPECT_EQ(storedMessages(folder / "sandbox1", "明天一起去图书馆吧"),
            std::vector<std::string>{"10001 10002 1 1"});
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zorbe
