#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "standin/StandinStore.h"
#include "tests/support/Gate.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::standin {
namespace {

// A SQL null comes out as the text NULL, so a row that really held that word would look the same.
std::vector<std::string> texts(const std::vector<StandinStore::Row>& rows, const char* column = "v") {
  std::vector<std::string> values;
  for (const auto& row : rows) values.push_back(row.at(column).value_or("NULL"));
  return values;
}

// A file store (the one that reads beside a writer) in a fresh folder with one table.
class StoreFolder {
 public:
  StoreFolder() : store(sandbox.root() / "standin") {
    store.executeScript("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('before');");
  }
  // The order of these two members matters: the sandbox is built first because the store's path
  // comes from it, and it is destroyed last, after the store has gone.
  TestSandbox sandbox;
  StandinStore store;
};

TEST(StandinStoreTest, ATransactionCommitsOnlyWhatItsBodyKeepsAndReadsItsOwnWrites) {
  for (bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "in memory" : "file");
    TestSandbox sandbox;
    // An empty path selects the in-memory store.
    StandinStore store(inMemory ? std::filesystem::path() : sandbox.root() / "standin");
    ASSERT_TRUE(store.executeScript("CREATE TABLE t (v TEXT);"));

    std::vector<std::string> seenInside;
    EXPECT_FALSE(store.transaction([&] {
      store.execute("INSERT INTO t VALUES (?)", {std::string("dropped")});
      // Read before the body returns, because the row is gone once the transaction has been
      // dropped.
      seenInside = texts(store.query("SELECT v FROM t"));
      return false;
    }));
    EXPECT_EQ(seenInside, std::vector<std::string>{"dropped"});
    EXPECT_TRUE(store.query("SELECT v FROM t").empty());

    EXPECT_TRUE(store.transaction([&] {
      store.execute("INSERT INTO t VALUES (?)", {std::string("kept")});
      // A transaction inside it belongs to it.
      return store.transaction([&] { return store.execute("INSERT INTO t VALUES (?)", {std::nullopt}); });
    }));
    // The bound nullopt is stored as a null, which texts() shows as NULL. Ordering by rowid gives
    // the order of insertion.
    EXPECT_EQ(texts(store.query("SELECT v FROM t ORDER BY rowid")),
              (std::vector<std::string>{"kept", "NULL"}));

    // A query that writes runs where writes go.
    EXPECT_EQ(texts(store.query("INSERT INTO t VALUES ('returned') RETURNING v")),
              std::vector<std::string>{"returned"});
    // The two rows kept above and the returned one make three, so the insert really was stored.
    EXPECT_EQ(store.query("SELECT v FROM t").size(), 3u);
  }
}

TEST(StandinStoreConcurrencyTest, ReadsGoOnWhileAWriteTransactionIsOpen) {
  StoreFolder folder;
  StandinStore& store = folder.store;
  // The writer opens the first gate once its row is inserted; the second keeps its transaction
  // open until the last reader has finished.
  test::Gate writing, readersDone;
  std::vector<std::string> seenByWriter;
  std::thread writer([&] {
    store.transaction([&] {
      store.execute("INSERT INTO t VALUES (?)", {std::string("during")});
      seenByWriter = texts(store.query("SELECT v FROM t ORDER BY rowid"));
      writing.open();
      readersDone.wait();
      return true;
    });
  });
  ASSERT_TRUE(writing.wait());

  constexpr int kReaders = 4;
  std::vector<std::vector<std::string>> seen(kReaders);
  std::atomic<int> finished{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&, i] {
      // Each reader writes to its own element, and does so before it counts itself as finished.
      seen[i] = texts(store.query("SELECT v FROM t ORDER BY rowid"));
      // The atomic increment gives each reader a different number, so exactly one of them sees 4
      // and opens the gate.
      if (++finished == kReaders) readersDone.open();
    });
  }
  // Readers queued behind the writer would only finish once it has given up waiting for them.
  EXPECT_TRUE(readersDone.wait());
  // Opened again in case the wait above failed, so that the writer is let go before the joins.
  readersDone.open();
  for (auto& reader : readers) reader.join();
  writer.join();

  // The readers see only what was committed before the writer began, although its row was already
  // inserted when they started.
  for (const auto& rows : seen) EXPECT_EQ(rows, std::vector<std::string>{"before"});
  EXPECT_EQ(seenByWriter, (std::vector<std::string>{"before", "during"}));
  EXPECT_EQ(texts(store.query("SELECT v FROM t ORDER BY rowid")),
            (std::vector<std::string>{"before", "during"}));
}

// Many pupils start at once against a file store: each new device code gets an account of its
// own, and every token names it.
TEST(StandinStoreConcurrencyTest, TemporaryUsersCreatedAtOnceGetAnAccountEach) {
  TestSandbox sandbox;
  StandinServer::Options options;
  options.data = sandbox.root() / "standin";
  test::StandinFixture standin(options);
  constexpr int kPupils = 12;
  // One element per pupil, written by that pupil's thread alone; it stays empty when no user id
  // came back.
  std::vector<std::string> userIDs(kPupils);
  std::vector<std::thread> pupils;
  for (int i = 0; i < kPupils; ++i) {
    pupils.emplace_back([&, i] {
      auto tokenRequest = platform::HttpRequest::requestWithURL(
          "http://api.zorbe.test/oauth2/authtmpuser?client_id=c&gradeid=7&checkcode=CODE-" +
          std::to_string(i));
      tokenRequest->startSynchronous();
      // With exceptions turned off, a reply that is not JSON gives a discarded value, for which
      // contains() is false. The failure is then reported with the reply's text instead of an
      // exception ending the thread.
      auto token = nlohmann::json::parse(tokenRequest->responseString(), nullptr, false);
      if (!token.contains("accessToken")) {
        ADD_FAILURE() << tokenRequest->responseString();
        return;
      }
      auto infoRequest = platform::HttpRequest::requestWithURL(
          "http://api.zorbe.test/user/getinfo?accessToken=" + token["accessToken"].get<std::string>());
      infoRequest->startSynchronous();
      auto user = nlohmann::json::parse(infoRequest->responseString(), nullptr, false);
      if (user.contains("userId")) userIDs[i] = std::to_string(user["userId"].get<long long>());
    });
  }
  for (auto& pupil : pupils) pupil.join();
  std::set<std::string> distinct(userIDs.begin(), userIDs.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kPupils));
  // Needed beside the size check: if one pupil failed, eleven ids and one empty text would still
  // make twelve distinct values.
  EXPECT_FALSE(distinct.contains(""));
  // Counting the rows as well shows that no surplus account was made on the way.
  EXPECT_EQ(standin.server().store().query("SELECT user_id FROM accounts WHERE domain = 'tmp.com'").size(),
            static_cast<std::size_t>(kPupils));
}

}  // namespace
}  // namespace zorbe::standin
