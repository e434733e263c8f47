/*
 * Runs eight threads against one UserDefaults and one shared SecureStore, then reopens each store
 * and compares what was saved. Every thread owns its key names, so its final value is known
 * whatever the interleaving, while the writes themselves contend for the same store.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "tests/support/TestSandbox.h"

namespace zorbe::platform {
namespace {

constexpr int kThreads = 8;

TEST(StoreConcurrency, UserDefaultsKeepEveryThreadsLastValue) {
  TestSandbox sandbox;
  const auto file = sandbox.root() / "domain.json";
  UserDefaults defaults(file);
  constexpr int kRounds = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, because the loop variable moves on while the thread
    // runs.
    threads.emplace_back([&, t] {
      const std::string key = "thread" + std::to_string(t);
      for (int i = 1; i <= kRounds; ++i) {
        defaults.setInteger(key, i);
        // All threads write this key, so any of them may win. Only its presence is checked at the
        // end.
        defaults.setObject("shared", {{"from", t}, {"round", i}});
        EXPECT_EQ(defaults.integerForKey(key), i);
        (void)defaults.stringForKey("thread" + std::to_string((t + 1) % kThreads));
        (void)defaults.dictionaryForKey("shared");
        // Runs at rounds 50, 100, 150 and 200. The last one follows the thread's final write, so
        // that value is on disk before the file is reopened.
        if (i % 50 == 0) {
          EXPECT_TRUE(defaults.synchronize());
        }
        if (i % 70 == 0) defaults.removeObjectForKey(key + "-extra");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  UserDefaults reopened(file);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(reopened.integerForKey("thread" + std::to_string(t)), kRounds);
  EXPECT_TRUE(reopened.dictionaryForKey("shared").has_value());
}

TEST(StoreConcurrency, SecureStoreKeepsEveryThreadsItems) {
  // Never used by name, yet needed: the shared store keeps its folder in the sandbox library.
  TestSandbox sandbox;
  constexpr int kRounds = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      auto& store = SecureStore::shared();
      const std::string name = "item" + std::to_string(t);
      for (int i = 1; i <= kRounds; ++i) {
        EXPECT_TRUE(store.setItem(name, "value-" + std::to_string(i)));
        EXPECT_EQ(store.item(name), "value-" + std::to_string(i));
        // Adds and removes a second item each round, so the set of names keeps changing under the
        // other threads' writes.
        EXPECT_TRUE(store.setItem(name + "-temp", "x"));
        EXPECT_TRUE(store.removeItem(name + "-temp"));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Must wait for the joins, since the threads hold references to the shared store.
  SecureStore::resetShared();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(SecureStore::shared().item("item" + std::to_string(t)), "value-" + std::to_string(kRounds));
    EXPECT_EQ(SecureStore::shared().item("item" + std::to_string(t) + "-temp"), std::nullopt);
  }
}

}  // namespace
}  // namespace zorbe::platform
