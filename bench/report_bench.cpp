// One appearance of the report tab for a pupil among 200 pupils with six months of daily counts and
// 100,000 answers: its six requests to the in-process stand-in on loopback (the two rankings, the
// friends, the trend, the subject ranks and the outline ranks), the files, the parsers, the month
// pages and the ranking table laid out. Against a baseline in the same run that sends the same six
// GETs with plain requests, one after the other, and writes each reply to a file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/DateHelpers.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "bench/BenchPupil.h"
#include "bench/RatioReporter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "reports/MonthTopScrollView.h"
#include "reports/NewReportViewController.h"
#include "reports/ReportRequestData.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinPupils.h"
#include "standin/StandinServer.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

constexpr int kPupils = 200;
constexpr int kAnswers = 100'000;
constexpr const char* kPupil = "10001";

std::unique_ptr<standin::StandinServer> service;
std::string token;

// 200 pupils with 183 days of counts each, and 100,000 answers over the last 180 days, two pupils
// in three answering the bank's questions.
void seed() {
  auto& store = service->store();
  for (int p = 0; p < kPupils; ++p) {
    standin::StandinPupils::Pupil pupil{
        std::to_string(40000 + p), "同学" + std::to_string(p), std::to_string(1 + p % 8), "1", {}};
    for (int d = 0; d < 183; ++d) pupil.daily.push_back((p * 7 + d * 13) % 40);
    standin::StandinPupils::add(store, pupil);
  }
  const auto questions = store.query("SELECT question_id FROM questions WHERE parent_id = 0");
  store.transaction([&] {
    for (int a = 0; a < kAnswers; ++a) {
      const std::string user = a % 3 == 0 ? kPupil : std::to_string(40000 + a % kPupils);
      const auto day = service->now() - std::chrono::hours(24 * (a % 180));
      const std::string question =
          *questions[static_cast<std::size_t>(a) % questions.size()].at("question_id");
      if (!standin::StandinPupils::countAnswer(store, user, day, question, a % 4 != 0)) return false;
    }
    return true;
  });
  token = standin::StandinAccounts::issueToken(store, kPupil);
}

// A fresh sandbox with the pupil signed in.
class Device {
 public:
  Device() : root_(platform::Sandbox::makeTemporaryRoot()) {
    Single::sharedSingle().resetForTesting();
    bench::signInBenchPupil(root_, kPupil)->setAccessToken(token);
  }
  ~Device() {
    platform::waitForGlobalQueues();
    Single::sharedSingle().resetForTesting();
    std::error_code error;
    fs::remove_all(root_, error);
  }

 private:
  fs::path root_;
};

void BM_ReportTabAppearance(benchmark::State& state) {
  Device device;
  MonthTopScrollView::resetForTesting();
  PointsRootScrollView::resetForTesting();
  auto screen = std::make_shared<NewReportViewController>();
  auto window = std::make_shared<platform::Window>();
  window->setRootViewController(std::make_shared<platform::NavigationController>(screen));
  window->makeKeyAndVisible();  // the first appearance, outside the timing
  platform::RunLoop::main().runUntil([&] { return screen->loadsRunning == 0; }, std::chrono::minutes(1));
  const std::size_t before = service->requests().size();
  for (auto _ : state) {
    screen->viewWillAppear(false);
    if (!platform::RunLoop::main().runUntil([&] { return screen->loadsRunning == 0; },
                                            std::chrono::minutes(1)))
      state.SkipWithError("the loads did not end");
    window->layoutIfNeeded();
  }
  state.counters["requests"] =
      static_cast<double>(service->requests().size() - before) / static_cast<double>(state.iterations());
  state.counters["ranked"] = static_cast<double>(screen->rankView->rankArray.size());
}

void BM_SixGetsAndFiles(benchmark::State& state) {
  Device device;
  const auto now = platform::time::now();
  const auto window = ReportRequestData::windowAt(now);
  const std::string month = dateStringWithFormat(monthStartDate(now), "yyyy-MM-dd");
  const std::string today = dateStringWithFormat(now, "yyyy-MM-dd");
  const std::string base = service->baseAddress();
  const std::vector<std::string> targets = {
      "/report/gettopicranking?type=0&count=30",
      "/report/gettopicranking?type=2&count=30",
      "/report/getusersdoquestionrank?pageIndex=1&pageSize=100",
      "/report/getnearlydaysranking?startdate=" + month + "&enddate=" + today,
      "/report/mysubjectgrouppr?begindate=" + window.begin + "&enddate=" + window.end,
      "/report/getusersubjectgoodandbadoutlineprs?subjectid=0&begindate=" + window.begin +
          "&enddate=" + window.end};
  const fs::path folder = platform::Sandbox::documents() / "baseline";
  fs::create_directories(folder);
  for (auto _ : state) {
    int n = 0;
    for (const auto& target : targets) {
      auto request = platform::HttpRequest::requestWithURL(base + target + "&accessToken=" + token);
      request->startSynchronous();
      platform::writeFileAtomically(folder / (std::to_string(n++) + ".txt"), request->responseData());
    }
  }
}

BENCHMARK(BM_ReportTabAppearance)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_SixGetsAndFiles)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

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
  seed();

  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
      {"BM_ReportTabAppearance/iterations:10/real_time", "BM_SixGetsAndFiles/iterations:10/real_time"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  platform::HttpRequest::closeIdleConnections();
  service->stop();
  return 0;
}
