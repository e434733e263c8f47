/*
 * Pins down which observers a NotificationCenter post reaches, in what order and on which thread,
 * and what happens when registrations change during a delivery or from several threads. Observers
 * and senders are plain addresses used as identities, so local integers stand in for real objects.
 * Posting calls the callbacks before it returns, which lets the tests check results straight after
 * a post.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace zorbe::platform {
namespace {

// These two exist for their distinct addresses; their values are not read.
const int kPaper = 0;
const int kOtherPaper = 1;
const void* const kSender = &kPaper;
const void* const kOtherSender = &kOtherPaper;

// One registration and one post. A null observedObject accepts any sender, while a null
// postedObject means that the post names none.
struct DeliveryCase {
  const char* title;
  std::string observedName;
  const void* observedObject;
  std::string postedName;
  const void* postedObject;
  bool delivered;
};

class NotificationDeliveryTest : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(NotificationDeliveryTest, MatchesByNameAndSenderWhenOneWasGiven) {
  const auto& c = GetParam();
  NotificationCenter center;
  int calls = 0;
  int observer = 0;
  center.addObserver(&observer, c.observedName, c.observedObject, [&](const Notification&) { ++calls; });
  center.post(c.postedName, c.postedObject);
  EXPECT_EQ(calls, c.delivered ? 1 : 0);
}

// The titles become part of the test names, where googletest allows no spaces or punctuation,
// hence their run-together form.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationDeliveryTest,
    ::testing::Values(
        DeliveryCase{"AnySenderNullPost", "EndRefreshing", nullptr, "EndRefreshing", nullptr, true},
        DeliveryCase{"AnySenderSomePost", "EndRefreshing", nullptr, "EndRefreshing", kSender, true},
        DeliveryCase{"OtherName", "EndRefreshing", nullptr, "LoginReload", nullptr, false},
        DeliveryCase{"SameSender", "Submit", kSender, "Submit", kSender, true},
        DeliveryCase{"OtherSender", "Submit", kSender, "Submit", kOtherSender, false},
        DeliveryCase{"SenderButNullPost", "Submit", kSender, "Submit", nullptr, false},
        DeliveryCase{"NameIsCaseSensitive", "Submit", nullptr, "submit", nullptr, false}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(NotificationCenterTest, DeliversInRegistrationOrderWithThePayload) {
  NotificationCenter center;
  std::vector<std::string> calls;
  int first = 0, second = 0;
  // `second` is registered before `first`, so the expected order can come from registration alone
  // and not from the names.
  center.addObserver(&second, "SubmitQuestionAnswer", nullptr, [&](const Notification& n) {
    const std::string* answer = n.get<std::string>("answer");
    calls.push_back("second:" + (answer ? *answer : "?"));
  });
  center.addObserver(&first, "SubmitQuestionAnswer", kSender, [&](const Notification& n) {
    EXPECT_EQ(n.object, kSender);
    EXPECT_EQ(n.get<int>("answer"), nullptr);  // wrong type: no value
    EXPECT_EQ(n.get<std::string>("missing"), nullptr);
    calls.push_back("first");
  });
  // The value is made a std::string explicitly because get looks it up by type as well as by key.
  center.post("SubmitQuestionAnswer", kSender, {{"answer", std::string("B")}});
  EXPECT_EQ(calls, (std::vector<std::string>{"second:B", "first"}));
}

TEST(NotificationCenterTest, RemovesOneNameOrEveryRegistrationOfAnObserver) {
  NotificationCenter center;
  int screen = 0, other = 0;
  std::vector<std::string> calls;
  auto record = [&](std::string tag) {
    // The tag is copied because it is a parameter that is gone once record returns, while `calls`
    // lives on in the test.
    return [&, tag](const Notification& n) { calls.push_back(tag + n.name); };
  };
  center.addObserver(&screen, "A", nullptr, record("screen:"));
  center.addObserver(&screen, "B", nullptr, record("screen:"));
  center.addObserver(&screen, "B", kSender, record("screen/sender:"));
  center.addObserver(&other, "B", nullptr, record("other:"));
  EXPECT_EQ(center.observerCount("B"), 3u);

  // Drops both of the screen's registrations for "B", with and without a sender, and leaves its
  // "A" in place. The count falls from 3 to 1.
  center.removeObserver(&screen, "B");
  EXPECT_EQ(center.observerCount("B"), 1u);
  center.post("A");
  center.post("B", kSender);
  EXPECT_EQ(calls, (std::vector<std::string>{"screen:A", "other:B"}));

  center.removeObserver(&screen);
  center.removeObserver(&screen);  // removing twice is harmless
  EXPECT_EQ(center.observerCount("A"), 0u);
  EXPECT_EQ(center.observerCount("B"), 1u);
}

TEST(NotificationCenterTest, RemovalDuringADeliveryStopsLaterCallsAndAdditionsWaitForTheNextPost) {
  NotificationCenter center;
  int remover = 0, removed = 0, added = 0;
  std::vector<std::string> calls;
  center.addObserver(&remover, "N", nullptr, [&](const Notification&) {
    calls.push_back("remover");
    center.removeObserver(&removed);
    // Here the observer removes itself from within its own callback, so the center must keep the
    // callable alive until it returns.
    center.removeObserver(&remover);
    center.addObserver(&added, "N", nullptr, [&](const Notification&) { calls.push_back("added"); });
  });
  center.addObserver(&removed, "N", nullptr, [&](const Notification&) { calls.push_back("removed"); });
  center.post("N");
  EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
  // The second post shows the lasting effect: both removed observers stay silent and the one added
  // during the first post is now heard.
  center.post("N");
  EXPECT_EQ(calls, (std::vector<std::string>{"remover", "added"}));
}

TEST(NotificationCenterTest, DeliversOnThePostingThread) {
  NotificationCenter center;
  int observer = 0;
  std::thread::id deliveredOn;
  center.addObserver(&observer, "N", nullptr,
                     [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
  std::thread::id posterId;
  std::thread poster([&] {
    posterId = std::this_thread::get_id();
    center.post("N");
  });
  poster.join();
  // Both ids were written on the poster's thread, and the join makes them readable here without a
  // lock.
  EXPECT_EQ(deliveredOn, posterId);
}

TEST(NotificationCenterTest, DefaultCenterIsSharedByEveryThreadAndApartFromOtherCenters) {
  // An observer registered on the default center on one thread hears a post made through it on
  // another; a center of its own does not reach it.
  int observer = 0;
  int heard = 0;
  // Each thread is joined at once, so the steps run strictly one after another and `heard` can be
  // a plain int.
  std::thread([&] {
    NotificationCenter::defaultCenter().addObserver(&observer, "LoginReload", nullptr,
                                                    [&](const Notification&) { ++heard; });
  }).join();
  NotificationCenter other;
  other.post("LoginReload");
  EXPECT_EQ(heard, 0);
  std::thread([] { NotificationCenter::defaultCenter().post("LoginReload"); }).join();
  EXPECT_EQ(heard, 1);
  // The default center outlives this test, and the callback refers to locals, so leaving it
  // registered would let a later post reach dead variables.
  NotificationCenter::defaultCenter().removeObserver(&observer);
  NotificationCenter::defaultCenter().post("LoginReload");
  EXPECT_EQ(heard, 1);
}

TEST(NotificationCenterConcurrency, RegisterPostAndRemoveFromManyThreads) {
  constexpr int kThreads = 8;
  constexpr int kPosts = 500;
  NotificationCenter center;
  std::vector<std::atomic<int>> own(kThreads);
  // Callbacks run on whichever thread posts, so several may raise this at the same time and it has
  // to be atomic.
  std::atomic<int> shared = 0;
  int sharedObserver = 0;
  center.addObserver(&sharedObserver, "shared", nullptr, [&](const Notification&) { ++shared; });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Their addresses identify the observers and lie on this thread's stack, so both must be
      // removed before the thread ends.
      int mine = 0, passing = 0;
      const std::string name = "thread" + std::to_string(t);
      center.addObserver(&mine, name, nullptr, [&own, t](const Notification&) { ++own[t]; });
      for (int i = 0; i < kPosts; ++i) {
        // Comes and goes in each round, so that the list for "shared" keeps changing while other
        // threads deliver to it.
        center.addObserver(&passing, "shared", nullptr, [](const Notification&) {});
        center.post(name);
        center.post("shared", &mine);
        center.removeObserver(&passing);
        (void)center.observerCount("shared");
      }
      center.removeObserver(&mine);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(own[t], kPosts) << t;
  // The lasting observer accepts any sender, so it must hear all 8 * 500 = 4000 posts, with none
  // lost or doubled while the list changes.
  EXPECT_EQ(shared, kThreads * kPosts);
  EXPECT_EQ(center.observerCount("shared"), 1u);
}

}  // namespace
}  // namespace zorbe::platform
