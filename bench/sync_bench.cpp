// One synchronisation run that downloads a pupil's homework papers of 20 questions each (options and a
// picture each) from the in-process stand-in on loopback, on a fresh device database, until the run's
// "EndRefreshing" and the picture pre-fetch have ended. Against baselines in the same run that fetch
// the same question bodies with plain requests, five ids a request, and insert the same paper,
// question and option rows in one transaction with statements prepared once (the second baseline
// fetches and stores the pictures too, one after the other). Printed: the ratios, the requests the
// stand-in received, the peak resident memory of the process (stand-in included) and how much the
// resident memory grew between the 50-paper and the 100-paper run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "bench/RatioReporter.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionItem.h"
#include "content/User.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
#include "standin/StandinQuestions.h"
#include "standin/StandinServer.h"
#include "sync/DownLoadAndUpdateService.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Every seeded paper has this many questions, so with batches of five the baselines send four
// requests a paper, 400 for 100 papers.
constexpr std::size_t kQuestionsPerPaper = 20;

// A pupil of the stand-in with its homework: the papers' ids and their question ids in order.
struct Pupil {
  std::string userID;
  std::string token;
  std::vector<long long> paperIDs;
  // Runs parallel to paperIDs: entry p holds the questions of paper p, and the baseline indexes
  // both lists with the same p.
  std::vector<std::vector<long long>> questionIDs;
};

// Made and started in main before seed() runs, because seeding writes straight into its store and
// the benchmarks need its address.
std::unique_ptr<standin::StandinServer> service;
std::map<std::size_t, Pupil> pupils;  // by number of papers
// Keyed by number of papers like `pupils`. Each iteration of BM_SyncRun overwrites its entry, so
// main prints the value left by the last one.
std::map<std::size_t, double> residentAfterRun;

double megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }
// The kernel's high-water mark for the process. It never falls, so a later benchmark's figure also
// covers everything that ran before it.
double peakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}
// Current resident size, which unlike the peak can fall again. The second field of statm counts
// pages: 25,600 pages of 4,096 bytes give 100 MB. If the file cannot be opened or parsed, the
// result is 0.
double residentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return megabytes(static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)));
}

// `papers` homework papers of made-up questions for a pupil of its own.
void seed(std::size_t papers) {
  Pupil pupil;
  // The size is part of the id, so the 50-paper pupil is 30050 and the 100-paper pupil 30100, and
  // their homework stays apart in the one store.
  pupil.userID = std::to_string(30000 + papers);
  auto& store = service->store();
  store.execute("INSERT INTO accounts (user_id, status, domain, grade_id) VALUES (?, '0', 'zorbe.com', '7')",
                {pupil.userID});
  pupil.token = standin::StandinAccounts::issueToken(store, pupil.userID);
  for (std::size_t p = 0; p < papers; ++p) {
    standin::StandinPapers::Homework homework;
    homework.userID = pupil.userID;
    // Cycles through the types 5 to 10: paper 0 gets 5, paper 5 gets 10, paper 6 gets 5 again.
    homework.examType = 5 + static_cast<int>(p % 6);
    homework.paperName = "作业" + std::to_string(p + 1);
    homework.count = kQuestionsPerPaper;
    standin::StandinQuestions::Generated rule;
    // Gives each paper its own block of 1,000 ids and each pupil its own block of ten million.
    // Paper 0 of 50 starts at 500,000,001, paper 1 at 500,001,001, and paper 0 of 100 at
    // 1,000,000,001. The blocks stay apart while a paper has at most 1,000 questions and a pupil
    // at most 10,000 papers.
    rule.firstID = 10'000'000LL * static_cast<long long>(papers) + 1000LL * static_cast<long long>(p) + 1;
    rule.templateID = 1;
    rule.options = 4;
    rule.pictures = 1;
    homework.generate = rule;
    auto id = standin::StandinPapers::giveHomework(store, homework, service->now());
    // A missing paper would break the check in BM_SyncRun that exactly `papers` papers arrived, so
    // seeding ends the process here.
    if (!id) {
      std::fprintf(stderr, "the stand-in refused homework %zu\n", p);
      std::exit(1);
    }
    pupil.paperIDs.push_back(*id);
    // Read back from the store rather than worked out from the rule, so the baseline asks for the
    // ids the paper really holds.
    pupil.questionIDs.push_back(standin::StandinPapers::questionIDs(store, *id));
  }
  pupils[papers] = std::move(pupil);
}

// A fresh device: a new sandbox with the shipped database, the pupil signed in, empty queues.
class FreshDevice {
 public:
  // The sandbox root is set first, since the documents directory and the database opened at the
  // end both depend on it. The sync run and the baselines both start from this state.
  explicit FreshDevice(const Pupil& pupil) {
    root_ = platform::Sandbox::makeTemporaryRoot();
    platform::Sandbox::setRoot(root_, ZORBE_DEFAULT_BUNDLE_DIR);
    DataBase::resetForTesting();
    auto& single = Single::sharedSingle();
    single.resetForTesting();
    single.setDocumentsDirectory(platform::Sandbox::documents().string());
    auto config = std::make_shared<SystemConfig>();
    config->setAccessToken(pupil.token);
    single.setSystemConfig(config);
    auto user = std::make_shared<User>();
    user->userID = pupil.userID;
    user->gradeID = "7";
    single.setUserInfo(user);
    single.createQueues();
    DataBase::openDB();  // the working copy is made outside the timing
  }
  // Background work may still use the shared state or the files, so the global queues are drained
  // before anything is reset and the folder removed.
  ~FreshDevice() {
    platform::waitForGlobalQueues();
    Single::sharedSingle().resetForTesting();
    DataBase::resetForTesting();
    // With an error code remove_all reports a failed deletion through it instead of throwing a
    // filesystem error out of the destructor.
    std::error_code error;
    fs::remove_all(root_, error);
  }

 private:
  fs::path root_;
};

// The timed part runs from StartService until the run has posted its ending and the picture and
// global queues are empty. Device set-up, the row checks and the teardown happen while the timer
// is paused.
void BM_SyncRun(benchmark::State& state) {
  const auto papers = static_cast<std::size_t>(state.range(0));
  const Pupil& pupil = pupils.at(papers);
  int endings = 0;
  // The address of `endings` serves as the observer's identity, and the handler holds a reference
  // to it, so the observer has to be removed before this function returns.
  platform::NotificationCenter::defaultCenter().addObserver(
      &endings, DownLoadAndUpdateService::kEndRefreshing, nullptr, [&](const auto&) { ++endings; });
  std::size_t requests = 0;
  long long downloaded = 0;
  double untilEnd = 0;  // milliseconds from the start to "EndRefreshing", summed over the iterations
  for (auto _ : state) {
    state.PauseTiming();
    auto device = std::make_unique<FreshDevice>(pupil);
    service->clearRequests();
    // The counter runs on across iterations, so the wait compares it with its value at the start:
    // in the second iteration `before` is 1 and the wait ends at 2.
    const int before = endings;
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    DownLoadAndUpdateService::StartService();
    const bool ended =
        platform::RunLoop::main().runUntil([&] { return endings > before; }, std::chrono::minutes(5));
    // Taken before the picture queue is waited for, so EndRefreshing_ms leaves that wait out while
    // the benchmark's own time includes it.
    untilEnd += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Single::sharedSingle().getPictureQueue()->waitUntilAllOperationsAreFinished();
    platform::waitForGlobalQueues();

    state.PauseTiming();
    if (!ended) state.SkipWithError("the run did not end");
    // Overwritten in each iteration, as is `downloaded`, so those counters describe the last run,
    // while `untilEnd` is averaged over all of them.
    requests = service->requests().size();
    SqlStatement count(DataBase::openDB(), "select count(*) from Question where isDownLoad='1'");
    downloaded = count.next() ? count.integer(0) : 0;
    SqlStatement complete(DataBase::openDB(), "select count(*) from Paper where hasQuestion='1'");
    // A run can post its ending without having fetched everything; such a run must not count as a
    // fast one.
    if (!complete.next() || complete.integer(0) != static_cast<long long>(papers))
      state.SkipWithError("not every paper was downloaded");
    device.reset();
    // Measured after the device is torn down, so the figure shows what the process still holds
    // between runs.
    residentAfterRun[papers] = residentMB();
    state.ResumeTiming();
  }
  platform::NotificationCenter::defaultCenter().removeObserver(&endings);
  state.counters["requests"] = static_cast<double>(requests);
  state.counters["EndRefreshing_ms"] = untilEnd / static_cast<double>(state.iterations());
  state.counters["questions"] = static_cast<double>(downloaded);
  state.counters["peak_MB"] = peakResidentMB();
  state.counters["rss_MB"] = residentAfterRun[papers];
}

// The question bodies fetched five at a time with plain requests; the paper rows, the question rows
// (mapped as the download maps them) and their options inserted in one transaction at the end, by
// statements prepared once.
void baseline(benchmark::State& state, bool pictures) {
  const auto papers = static_cast<std::size_t>(state.range(0));
  const Pupil& pupil = pupils.at(papers);
  const std::string address = service->baseAddress() + "/update/questions1";
  for (auto _ : state) {
    state.PauseTiming();
    auto device = std::make_unique<FreshDevice>(pupil);
    const fs::path pictureFolder = platform::Sandbox::documents() / "baseline-pictures";
    fs::create_directories(pictureFolder);
    state.ResumeTiming();

    // All bodies are collected before the database is touched, which keeps network waits out of
    // the transaction.
    std::vector<std::string> replies;
    for (const auto& ids : pupil.questionIDs) {
      // For 20 ids and batches of five, `first` takes 0, 5, 10 and 15; the std::min below shortens
      // the last batch when the count does not divide evenly.
      for (std::size_t first = 0; first < ids.size(); first += Question::kBatchSize) {
        ordered_json qids = ordered_json::array();
        for (std::size_t i = first; i < std::min(ids.size(), first + Question::kBatchSize); ++i)
          qids.push_back(ids[i]);
        auto request = platform::HttpRequest::requestWithURL(address);
        request->addRequestHeader("Content-type", "application/json");
        request->setRequestMethod("POST");
        request->setPostBody(ordered_json{{"qids", qids}, {"accessToken", pupil.token}}.dump());
        request->startSynchronous();
        replies.push_back(request->responseData());
      }
    }
    std::vector<std::string> pictureAddresses;
    {
      sqlite3* db = DataBase::openDB();
      DataBase::Transaction transaction(db);
      const auto& paperTable = Paper::columns();
      const auto& questionTable = Question::columns();
      const auto& optionTable = QuestionItem::columns();
      // Each statement is compiled once and then goes through bind, run and reset for each row;
      // SQLite needs the reset before new values can be bound.
      SqlStatement insertPaper(db, paperTable.insert());
      SqlStatement insertQuestion(db, questionTable.insert());
      SqlStatement insertOption(db, optionTable.insert());
      for (std::size_t p = 0; p < pupil.paperIDs.size(); ++p) {
        std::vector<std::string> ids;
        for (long long id : pupil.questionIDs[p]) ids.push_back(std::to_string(id));
        Paper paper;
        paper.paperID = std::to_string(pupil.paperIDs[p]);
        paper.userID = pupil.userID;
        paper.gradeID = "7";
        paper.subjectID = "202";
        paper.questionIDs = platform::text::join(ids, ",");
        paper.questionCount = std::to_string(ids.size());
        // The rows can be marked as downloaded straight away, because the question bodies are
        // already in `replies`.
        paper.hasQuestion = paper.hasAllQues = "1";
        paper.isCommit = paper.isComplete = "0";
        paperTable.bind(insertPaper, paper);
        insertPaper.run();
        insertPaper.reset();
      }
      for (const auto& body : replies) {
        // With exceptions turned off, an unreadable body gives a discarded value that is not an
        // array, so it is reported through the benchmark's error instead of a throw.
        const auto list = ordered_json::parse(body, nullptr, false);
        if (!list.is_array()) state.SkipWithError("a batch failed");
        for (const auto& object : list) {
          auto question = Question::initWithDictionary(object);
          questionTable.bind(insertQuestion, *question);
          insertQuestion.run();
          insertQuestion.reset();
          for (const auto& option : question->questionItemArray) {
            optionTable.bind(insertOption, *option);
            insertOption.run();
            insertOption.reset();
          }
          if (pictures) {
            // Addresses are only noted here; the pictures are fetched after the commit, so no
            // download holds the transaction open.
            for (const auto& picture : question->pictureAddresses()) pictureAddresses.push_back(picture);
          }
        }
      }
      transaction.commit();
    }
    for (std::size_t i = 0; i < pictureAddresses.size(); ++i) {
      auto request = platform::HttpRequest::requestWithURL(pictureAddresses[i]);
      request->startSynchronous();
      // Files are named by position in the list, so an address that occurs twice is fetched twice
      // and gets two files.
      std::ofstream(pictureFolder / std::to_string(i), std::ios::binary) << request->responseData();
    }

    state.PauseTiming();
    device.reset();
    state.ResumeTiming();
  }
}

void BM_SyncBaseline(benchmark::State& state) { baseline(state, false); }
void BM_SyncBaselineWithPictures(benchmark::State& state) { baseline(state, true); }

// The 50-paper run serves the memory growth figure; only 100 papers are compared with the
// baselines. Real time is used because much of the work happens on other threads and in waiting,
// which the main thread's CPU time would miss.
BENCHMARK(BM_SyncRun)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SyncBaseline)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SyncBaselineWithPictures)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  standin::StandinServer::Options options;
  options.keepRequests = 1'000'000;
  service = std::make_unique<standin::StandinServer>(options);
  if (!service->start()) {
    std::fprintf(stderr, "the stand-in could not start\n");
    return 1;
  }
  AppSettings::shared().loadBundle();
  AppSettings::shared().useService(service->baseAddress());
  // The sizes must cover each Arg registered above, since the benchmarks look their pupil up with
  // at(), which throws for an unknown size.
  seed(50);
  seed(100);

  benchmark::Initialize(&argc, argv);
  // These are the full names the library builds from function, argument, iterations and real time,
  // so a change to a registration above has to be repeated here.
  bench::RatioReporter reporter(
      {{"BM_SyncRun/100/iterations:3/real_time", "BM_SyncBaseline/100/iterations:3/real_time"},
       {"BM_SyncRun/100/iterations:3/real_time", "BM_SyncBaselineWithPictures/100/iterations:3/real_time"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // A benchmark filter on the command line can leave out either size; the growth is printed only
  // when both have run.
  if (residentAfterRun.count(50) && residentAfterRun.count(100)) {
    std::printf("resident after the 50-paper run %.1f MB, after the 100-paper run %.1f MB (growth %.1f MB)\n",
                residentAfterRun[50], residentAfterRun[100], residentAfterRun[100] - residentAfterRun[50]);
  }
  std::printf("peak resident memory of the whole run %.1f MB\n", peakResidentMB());
  platform::HttpRequest::closeIdleConnections();
  service->stop();
  return 0;
}
