/*
 * Races MsgModel's storing of messages from two threads and checks that each message becomes one
 * row and is reported as new once. The threads of a test wait at a Gate that opens after they are
 * created, so that they start close together. The totals are read only after the joins: the atomic
 * counters show what the calls claimed, the SQL counts what the table holds, and the two must
 * agree. The fixture signs in pupil 42, the receiver of the messages.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "app/DataBase.h"
#include "app/ServiceRequest.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "social/MsgModel.h"
#include "standin/StandinAccounts.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/Gate.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;

constexpr int kMessages = 200;

// IDs run from `first` to `first + count - 1`: replyOf(31, 60) gives 31 to 90.
ordered_json replyOf(int first, int count, const std::string& toUser) {
  ordered_json items = ordered_json::array();
  for (int id = first; id < first + count; ++id) {
    items.push_back({{"ID", id},
                     {"RefferID", 0},
                     {"FromUser", 1},
                     {"ToUser", toUser},
                     {"MsgType", 1},
                     {"MsgContent", "第" + std::to_string(id) + "条"},
                     {"IsRead", 0}});
  }
  return items;
}

long long countOf(const std::string& sql) {
  SqlStatement statement(DataBase::openDB(), sql);
  return statement.next() ? statement.integer(0) : -1;
}

class MsgModelConcurrency : public ::testing::Test {
 protected:
  MsgModelConcurrency() { database.signInAs("42", "7"); }
  DatabaseSandbox database;
};

// Two fetches that got the same reply store it at the same moment: each message once, and the two
// together report every message stored exactly once.
TEST_F(MsgModelConcurrency, TwoThreadsStoringTheSameReplyStoreEachMessageOnce) {
  // Built by hand as a successful reply, with the parsed JSON and its text, so this race needs no
  // server.
  ServiceOutcome outcome;
  outcome.json = replyOf(1, kMessages, "42");
  outcome.reply = outcome.json.dump();
  outcome.succeeded = true;
  test::Gate start;
  std::atomic<int> stored{0};
  std::atomic<bool> reading{true};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      start.wait();
      // Two threads with three rounds offer 1200 elements for 200 messages. A thread's later
      // rounds find everything stored and must add 0 to the total.
      for (int round = 0; round < 3; ++round) stored += MsgModel::storeFetchReply(outcome, "42");
    });
  }
  // The tab bar's count, read meanwhile from another thread.
  std::thread reader([&] {
    start.wait();
    while (reading) MsgModel::UnReadMsgModelCountFormUserID("42");
  });
  start.open();
  for (auto& thread : threads) thread.join();
  // Cleared only after the writers are done, so the reader overlaps them throughout; without it
  // the reader would loop on and its join would never return.
  reading = false;
  reader.join();

  EXPECT_EQ(stored.load(), kMessages);
  EXPECT_EQ(countOf("select count(*) from MsgItem"), kMessages);
  // Looks for doubled IDs directly, since one lost and one doubled message would still add up to
  // the right total.
  EXPECT_EQ(countOf("select count(*) from (select MsgID from MsgItem group by MsgID having count(*)>1)"), 0);
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID("42"), std::to_string(kMessages));
}

// The step of one message, raced message by message from two threads.
TEST_F(MsgModelConcurrency, TheTestAndTheInsertOfOneMessageAreOneStep) {
  test::Gate start;
  std::atomic<int> inserted{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      start.wait();
      // Both threads walk the same IDs in the same order, so they keep meeting at the same
      // message.
      for (const auto& item : replyOf(1000, kMessages, "42")) {
        if (MsgModel::AddMsgToSQLUnlessStored(MsgModel::initWithDictionary(item), "42")) ++inserted;
      }
    });
  }
  start.open();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(inserted.load(), kMessages);
  EXPECT_EQ(countOf("select count(*) from MsgItem"), kMessages);
}

// Two fetches over the network with overlapping replies: the synchronisation's and the message
// centre's.
TEST_F(MsgModelConcurrency, TwoOverlappingFetchesStoreEachMessageOnce) {
  test::StandinFixture standin;
  database.config()->setAccessToken(standin::StandinAccounts::issueToken(standin.server().store(), "42"));
  // The replies cover 1 to 60 and 31 to 90, so 31 to 60 arrive twice: 120 elements for 90
  // messages.
  standin.script("/msg/getall", standin::StandinScript::json(replyOf(1, 60, "42")));
  standin.script("/msg/getall", standin::StandinScript::json(replyOf(31, 60, "42")));
  test::Gate start;
  std::atomic<int> stored{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      start.wait();
      stored += MsgModel::fetchNewMessages("42");
    });
  }
  start.open();
  for (auto& thread : threads) thread.join();
  // Either thread may win any of the shared thirty, so only the sum of the two results is fixed.
  EXPECT_EQ(stored.load(), 90);
  EXPECT_EQ(countOf("select count(*) from MsgItem"), 90);
  EXPECT_EQ(MsgModel::GetLastMsgIDFormSQLWithUserIDs("42"), "90");
}

}  // namespace
}  // namespace zorbe
