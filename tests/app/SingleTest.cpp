/*
 * Tests the process-wide Single object, its queues, counter, busy flag and shared properties, both
 * from one thread and from eight, and two static text helpers. The instance outlives each test, so
 * whatever a test changes has to be undone with resetForTesting(), in the fixture's TearDown or by
 * hand where there is no fixture. The threaded tests hold their threads at a gate, release them
 * together and compare exact totals, so a lost update shows up as a wrong number. The two helpers
 * depend on their argument only and run from tables.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "tests/support/Gate.h"

namespace zorbe {
namespace {

class SingleTest : public ::testing::Test {
 protected:
  // Without this, a counter or queue left by one test would be found by the next;
  // QueuesHaveTheirLimits, for one, expects a null queue at its start.
  void TearDown() override { Single::sharedSingle().resetForTesting(); }
};

TEST_F(SingleTest, WhatOneThreadStoresEveryOtherThreadReads) {
  // Released at once, eight threads each store their own value and then read everyone's: one
  // shared state means each sees the total of all stores.
  constexpr int kThreads = 8;
  // The first gate makes the stores collide; the second holds back the reads until all eight
  // stores are counted in done. With only one gate an early thread could rightly read 3 instead of
  // 8.
  test::Gate start, stored;
  std::atomic<int> done{0};
  std::vector<int> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.wait();
      Single::sharedSingle().incrementOverCount();
      ++done;
      stored.wait();
      // Each thread writes only its own slot of a vector sized beforehand, so no lock is needed,
      // and join() makes the values visible to the main thread.
      seen[t] = Single::sharedSingle().overCount();
    });
  }
  start.open();
  while (done.load() < kThreads) std::this_thread::yield();
  stored.open();
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], kThreads) << t;
  EXPECT_EQ(Single::sharedSingle().overCount(), kThreads);
}

TEST_F(SingleTest, QueuesHaveTheirLimits) {
  auto& single = Single::sharedSingle();
  // The queues do not exist until createQueues() has run; before that the getter gives null.
  EXPECT_EQ(single.downLoadPaperQueue(), nullptr);
  single.createQueues();
  EXPECT_EQ(single.downLoadPaperQueue()->maxConcurrentOperationCount(), 5);
  EXPECT_EQ(single.getPictureQueue()->maxConcurrentOperationCount(), 10);
  // A limit of 1 makes these operations run one after another, while the other three queues allow
  // 5 or 10 at once.
  EXPECT_EQ(single.uploadQuestionUserAttributesQueue()->maxConcurrentOperationCount(), 1);
  EXPECT_EQ(single.uploadBeizhuQueue()->maxConcurrentOperationCount(), 5);
  // createQueues() leaves this one alone, so it is still null afterwards.
  EXPECT_EQ(single.getQuestionIDsFormPaperRequest(), nullptr);
}

TEST_F(SingleTest, ResetPutsEveryPropertyBack) {
  auto& single = Single::sharedSingle();
  // Each property is first moved away from its default, so that the checks after the reset cannot
  // pass merely because nothing was ever set.
  single.setSystemConfig(std::make_shared<SystemConfig>());
  single.setDocumentsDirectory("/tmp/docs");
  single.createQueues();
  single.setMyRankDic({{"count", "3"}});
  single.setDownLoadPaperIsLoading(true);
  single.setOverCount(4);
  single.isReg = true;
  single.shareResutltReportStr = "x";

  single.resetForTesting();
  EXPECT_EQ(single.systemConfig(), nullptr);
  EXPECT_EQ(single.documentsDirectory(), "");
  EXPECT_EQ(single.downLoadPaperQueue(), nullptr);
  // The reset leaves a JSON null here, not an empty object. Code that needs an object has to set
  // one first, as the concurrency test below does.
  EXPECT_TRUE(single.MyRankDic().is_null());
  EXPECT_FALSE(single.downLoadPaperIsLoading());
  EXPECT_EQ(single.overCount(), 0);
  EXPECT_FALSE(single.isReg);
  EXPECT_EQ(single.shareResutltReportStr, "");
}

// tryBeginDownLoadPaper tests and takes the flag in one call: true means the caller now holds it,
// false that it was already taken. The holder gives it back with setDownLoadPaperIsLoading(false).
TEST_F(SingleTest, BusyFlagIsTakenOnceUntilCleared) {
  auto& single = Single::sharedSingle();
  EXPECT_TRUE(single.tryBeginDownLoadPaper());
  EXPECT_FALSE(single.tryBeginDownLoadPaper());
  EXPECT_TRUE(single.downLoadPaperIsLoading());
  single.setDownLoadPaperIsLoading(false);
  EXPECT_TRUE(single.tryBeginDownLoadPaper());
}

struct PictureCase {
  // Becomes the end of the test's name through the lambda below, so it must be unique and made of
  // letters and digits.
  const char* name;
  std::string html;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the HTML in messages; without it
// the struct would appear as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.html; }

class ChangePictureSizeFormTest : public ::testing::TestWithParam<PictureCase> {};

// A width above 200 becomes 200, and the height shrinks in the same ratio and is truncated: for
// 201 by 100 it is 100 * 200 / 201 = 99.5, stored as 99.
TEST_P(ChangePictureSizeFormTest, CapsWidthAt200) {
  EXPECT_EQ(Single::ChangePictureSizeForm(GetParam().html), GetParam().expected);
}

// Narrower than the cap, so it must come through unchanged. Its height text equals that of the
// wide picture placed after it, so a replacement that searched from the start of the text would
// hit this tag by mistake.
const std::string kNarrow = R"(<IMG WIDTH="150" HEIGHT="300" SRC="a.png">)";

// Only the capital form with WIDTH first, one blank and then HEIGHT is rewritten; the "Ignored"
// cases each break one part of that pattern. In the last case 2000000000 * 200 does not fit in 32
// bits, although the result, 1000000000, does.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangePictureSizeFormTest,
    ::testing::Values(
        PictureCase{"Halved", R"(<IMG WIDTH="400" HEIGHT="300">)", R"(<IMG WIDTH="200" HEIGHT="150">)"},
        PictureCase{"HeightTruncated", R"(<IMG WIDTH="201" HEIGHT="100">)",
                    R"(<IMG WIDTH="200" HEIGHT="99">)"},
        PictureCase{"Width200Stays", R"(<IMG WIDTH="200" HEIGHT="300">)",
                    R"(<IMG WIDTH="200" HEIGHT="300">)"},
        PictureCase{"FractionalValues", R"(<IMG WIDTH="400.5" HEIGHT="300.7">)",
                    R"(<IMG WIDTH="200" HEIGHT="150">)"},
        PictureCase{"SameWidthTwiceInOrder",
                    R"(<IMG WIDTH="400" HEIGHT="300"><IMG WIDTH="400" HEIGHT="100">)",
                    R"(<IMG WIDTH="200" HEIGHT="150"><IMG WIDTH="200" HEIGHT="50">)"},
        // The earlier narrow picture has the same height text as the wide one; only the wide one changes.
        PictureCase{"EarlierEqualTextUntouched", kNarrow + R"(<IMG WIDTH="600" HEIGHT="300">)",
                    kNarrow + R"(<IMG WIDTH="200" HEIGHT="100">)"},
        PictureCase{"EqualWidthTextOutsidePairUntouched",
                    R"(<TD WIDTH="400"></TD><IMG WIDTH="400" HEIGHT="300">)",
                    R"(<TD WIDTH="400"></TD><IMG WIDTH="200" HEIGHT="150">)"},
        PictureCase{"LowerCaseIgnored", R"(<img width="400" height="300">)",
                    R"(<img width="400" height="300">)"},
        PictureCase{"OtherOrderIgnored", R"(<IMG HEIGHT="300" WIDTH="400">)",
                    R"(<IMG HEIGHT="300" WIDTH="400">)"},
        PictureCase{"TwoBlanksIgnored", R"(<IMG WIDTH="400"  HEIGHT="300">)",
                    R"(<IMG WIDTH="400"  HEIGHT="300">)"},
        PictureCase{"OneDigitHeightIgnored", R"(<IMG WIDTH="400" HEIGHT="3">)",
                    R"(<IMG WIDTH="400" HEIGHT="3">)"},
        PictureCase{"TextAroundKept", R"(题目：<IMG WIDTH="800" HEIGHT="400">😀结束)",
                    R"(题目：<IMG WIDTH="200" HEIGHT="100">😀结束)"},
        PictureCase{"HugeHeightDoesNotOverflow", R"(<IMG WIDTH="400" HEIGHT="2000000000">)",
                    R"(<IMG WIDTH="200" HEIGHT="1000000000">)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChangeNumberTest, HundredsBuckets) {
  // Counts from 100 to 999 drop to their hundred, so 250 gives "200", and everything from 1000 up
  // shares "1000". Smaller numbers, negative ones and text that is no number come back unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"99", "99"},     {"100", "100"},    {"199", "100"}, {"250", "200"}, {"999", "900"},
      {"1000", "1000"}, {"25000", "1000"}, {"-5", "-5"},   {"abc", "abc"}, {"", ""}};
  for (const auto& [count, bucket] : cases) EXPECT_EQ(Single::ChangeNumber(count), bucket) << count;
}

// Several threads read and write the shared properties while others race for the busy flag.
TEST(SingleConcurrency, AccessorsAndBusyFlagFromManyThreads) {
  auto& single = Single::sharedSingle();
  // Created before the threads start, so that the null check inside the loop has a queue to find
  // from the first round.
  single.createQueues();
  // Must be an object: value() in the update below throws on a JSON null.
  single.setMyRankDic(nlohmann::ordered_json::object());
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  std::atomic<int> winners{0};
  test::Gate start;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.wait();
      // Nothing clears the flag during the run, so exactly one of the eight callers may get true.
      if (single.tryBeginDownLoadPaper()) ++winners;
      for (int i = 0; i < kRounds; ++i) {
        single.setDocumentsDirectory("/docs/" + std::to_string(t));
        // Another thread may have stored its own number in between, so only the shared prefix can
        // be checked; rfind with position 0 is a starts-with test.
        EXPECT_EQ(single.documentsDirectory().rfind("/docs/", 0), 0u);
        single.setSystemConfig(std::make_shared<SystemConfig>());
        EXPECT_NE(single.systemConfig(), nullptr);
        // The read, the addition and the write happen inside one call. Done with a separate getter
        // and setter, two threads could read the same count and one addition would be lost.
        single.updateMyRankDic(
            [](nlohmann::ordered_json& rank) { rank["count"] = rank.value("count", 0) + 1; });
        single.incrementOverCount();
        EXPECT_NE(single.downLoadPaperQueue(), nullptr);
      }
    });
  }
  start.open();
  for (auto& t : threads) t.join();
  EXPECT_EQ(winners.load(), 1);
  // 8 threads of 2000 rounds must give exactly 16000.
  EXPECT_EQ(single.MyRankDic()["count"], kThreads * kRounds);
  EXPECT_EQ(single.overCount(), kThreads * kRounds);
  // This test has no fixture to clean up after it. Failed EXPECT checks do not end the test, so
  // the reset still runs after them.
  single.resetForTesting();
}

}  // namespace
}  // namespace zorbe
