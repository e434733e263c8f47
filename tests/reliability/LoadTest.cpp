// The stand-in under load from the application's own HTTP client, and the answer upload queue with
// a long backlog. ZORBE_LOAD_SECONDS sets the load's length (a few seconds by default; CI's step runs
// 30) and ZORBE_LOAD_BACKLOG the number of pending answers (default 10,000).
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/ServiceEndpoints.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/QuestionUserAttributes.h"
#include "content/UploadWorkItem.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HttpRequest.h"
#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

int environmentNumber(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : otherwise;
}

// AddressSanitizer keeps freed memory in quarantine (256 MB by default): resident memory there says
// nothing of what the program holds, so its bounds are checked in the other builds only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryMeansHeld = false;
#else
constexpr bool kResidentMemoryMeansHeld = true;
#endif

// The process's resident memory in MB.
double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Homework papers of the demo pupil, each the bank's eight-question paper: (paper id, question ids).
std::vector<std::pair<std::string, std::vector<std::string>>> givePapers(test::StandinFixture& standin,
                                                                         int count) {
  httplib::Client control("127.0.0.1", standin.port());
  std::vector<std::pair<std::string, std::vector<std::string>>> papers;
  for (int i = 0; i < count; ++i) {
    auto given = control.Post("/_standin/homework", R"({"username":"13800000000","bankPaper":800001})",
                              "application/json");
    if (!given || given->status != 200) return papers;
    auto reply = ordered_json::parse(given->body);
    std::vector<std::string> questions;
    for (const auto& id : reply["QuestionIDs"]) questions.push_back(id.dump());
    papers.emplace_back(reply["PaperID"].dump(), questions);
  }
  return papers;
}

ordered_json answerBody(const std::string& paperID, const std::string& questionID, const std::string& answer,
                        const std::string& token) {
  return {{"questionId", questionID}, {"paperId", paperID}, {"answer", answer},    {"isConfirm", "1"},
          {"thinksecond", "0"},       {"doingsecond", "0"}, {"examtime", "0"},     {"finish", "0"},
          {"isright", "1"},           {"longanswer", ""},   {"accessToken", token}};
}

// 32 clients, each alternating the synchronisation's paper list and an answer, for the load's length.
TEST(LoadTest, ThirtyTwoClientsOfTheHttpClientGetEveryReplyAndMemoryStaysBounded) {
  const int seconds = environmentNumber("ZORBE_LOAD_SECONDS", 3);
  constexpr int kClients = 32;
  standin::StandinServer::Options options;
  options.keepRequests = 0;  // a long run keeps no record of its requests
  test::StandinFixture standin(options);
  platform::HttpRequest::setTimeOutScale(1.0);  // the endpoints' own time-outs, as the program has them
  const auto papers = givePapers(standin, kClients);
  ASSERT_EQ(papers.size(), static_cast<std::size_t>(kClients));
  const std::string token = standin::StandinAccounts::issueToken(standin.server().store(), "10001");

  std::atomic<long> sent{0}, answered{0}, failed{0};
  std::mutex failuresMutex;
  std::map<std::string, int> failures;
  auto fail = [&](const std::string& what) {
    ++failed;
    std::lock_guard lock(failuresMutex);
    ++failures[what];
  };
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  double settled = 0;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      const auto& [paperID, questions] = papers[static_cast<std::size_t>(c)];
      for (long i = 0; std::chrono::steady_clock::now() < end; ++i) {
        ++sent;
        const auto list = ServiceRequest(endpoints::update_getupsimplepapers)
                              .field("version", "0")
                              .field("subjectid", "0")
                              .accessToken(token)
                              .runSynchronous();
        if (!list.succeeded || !list.json.is_object() || !list.json.contains("VersionNum"))
          fail("paper list: " + list.reply.substr(0, 80));
        ++sent;
        const auto& question = questions[static_cast<std::size_t>(i) % questions.size()];
        const auto answer = ServiceRequest(endpoints::exam_answer)
                                .fields(answerBody(paperID, question, "A", token))
                                .accessToken(token)
                                .runSynchronous();
        const std::string msg = platform::text::valueText(answer.json, "msg");
        if (!answer.succeeded || (msg != "ok" && msg != "此题已提交过")) {
          fail("answer: " + answer.reply.substr(0, 80));
        } else {
          ++answered;
        }
      }
    });
  }
  // Memory once the clients are all under way, and at the end.
  std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 250));
  settled = residentMegabytes();
  for (auto& client : clients) client.join();
  const double finished = residentMegabytes();

  for (const auto& [what, count] : failures) ADD_FAILURE() << count << " x " << what;
  EXPECT_EQ(failed.load(), 0);
  // Nothing lost: every question answered is held once.
  std::size_t held = 0;
  for (const auto& [paperID, questions] : papers) {
    auto answers = standin::StandinPapers::answers(standin.server().store(), std::stoll(paperID));
    std::set<std::string> distinct;
    for (const auto& a : answers) distinct.insert(a.questionID);
    EXPECT_EQ(distinct.size(), answers.size());
    held += answers.size();
  }
  const long rounds = answered.load();
  EXPECT_EQ(held,
            std::min<std::size_t>(static_cast<std::size_t>(kClients) * 8, static_cast<std::size_t>(rounds)));
  std::printf(
      "load: %d clients for %d s, %ld requests (%.0f a second), %ld failed, resident %.1f MB after "
      "the start, %.1f MB at the end\n",
      kClients, seconds, sent.load(), static_cast<double>(sent.load()) / seconds, failed.load(), settled,
      finished);
  if (kResidentMemoryMeansHeld) {
    EXPECT_LT(finished - settled, 64.0) << "memory grows with the requests";
  }
}

// A backlog of answers on the one-at-a-time upload queue goes out in the order given, and the
// queue's memory goes when it has drained.
TEST(LoadTest, TheUploadQueueDrainsALongBacklogInOrderWithBoundedMemory) {
  const int backlog = environmentNumber("ZORBE_LOAD_BACKLOG", 10000);
  standin::StandinServer::Options options;
  options.keepRequests = static_cast<std::size_t>(backlog) + 100;
  test::StandinFixture standin(options);
  platform::HttpRequest::setTimeOutScale(1.0);
  DatabaseSandbox database;
  database.signInAs("10001", "7");
  const std::string token = standin::StandinAccounts::issueToken(standin.server().store(), "10001");
  database.config()->setAccessToken(token);
  Single::sharedSingle().createQueues();
  const auto papers = givePapers(standin, 1);
  ASSERT_EQ(papers.size(), 1u);
  const auto& [paperID, questions] = papers.front();

  const double before = residentMegabytes();
  for (int i = 0; i < backlog; ++i) {
    const auto& question = questions[static_cast<std::size_t>(i) % questions.size()];
    QuestionUserAttributes().AddUploadUserAttributesOperationWithDictionary(
        {nullptr, nullptr, answerBody(paperID, question, "seq" + std::to_string(i), token)}, false);
  }
  const double queued = residentMegabytes();
  Single::sharedSingle().uploadQuestionUserAttributesQueue()->waitUntilAllOperationsAreFinished();
  const double drained = residentMegabytes();

  const auto sent = standin.requestsTo("/exam/answer");
  ASSERT_EQ(sent.size(), static_cast<std::size_t>(backlog));
  int outOfOrder = 0;
  for (std::size_t i = 0; i < sent.size(); ++i)
    if (platform::text::valueText(sent[i].json(), "answer") != "seq" + std::to_string(i)) ++outOfOrder;
  EXPECT_EQ(outOfOrder, 0);
  std::printf("upload queue: %d answers, resident %.1f MB before, %.1f MB queued, %.1f MB drained\n", backlog,
              before, queued, drained);
  // The stand-in in this process keeps every request it received; the queue itself holds a few
  // hundred bytes an answer.
  if (kResidentMemoryMeansHeld) {
    EXPECT_LT(queued - before, 64.0);
    EXPECT_LT(drained - before, 128.0);
  }
  Single::sharedSingle().resetForTesting();
}

}  // namespace
}  // namespace zorbe
