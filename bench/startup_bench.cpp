// The first screen of a first and of a second launch: the real start-up of the application on a
// fresh sandbox with the manual clock, until it has chosen its root screen. Each against a baseline
// measured in the same run: copying the shipped database and opening it with one query.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/MainWindow.h"
#include "app/PushChannel.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "bench/RatioReporter.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/PushClient.h"
#include "platform/kits/ShareKit.h"
#include "platform/kits/UsageStatistics.h"
#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/Window.h"
#include "startup/AppDelegate.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// What a process would lose between two runs of the program.
void dropProcessState() {
  platform::ButtonPopup::dismissAllForTesting();
  platform::Application::shared().resetForTesting();
  platform::RunLoop::resetMainForTesting();
  SIAlertView::resetForTesting();
  Single::sharedSingle().resetForTesting();
  DataBase::resetForTesting();
  platform::UserDefaults::resetStandard();
  platform::SecureStore::resetShared();
  platform::PushClient::shared().resetForTesting();
  PushChannel::shared().resetForTesting();
  platform::ShareKit::shared().resetForTesting();
  platform::UsageStatistics::first().reset();
  platform::UsageStatistics::second().reset();
}

// A fresh sandbox root for one launch; removed when the next one is made.
class FreshRoot {
 public:
  FreshRoot() {
    root_ = platform::Sandbox::makeTemporaryRoot();
    platform::Sandbox::setRoot(root_, ZORBE_DEFAULT_BUNDLE_DIR);
  }
  ~FreshRoot() {
    std::error_code error;
    fs::remove_all(root_, error);
  }

 private:
  fs::path root_;
};

// The launch as the program runs it: until the root screen is chosen and the window shown.
bool launchOnce() {
  auto delegate = std::make_shared<AppDelegate>();
  delegate->didFinishLaunchingWithOptions(nlohmann::ordered_json::object());
  return MainWindow::window() && MainWindow::window()->rootViewController();
}

void launch(benchmark::State& state, bool second) {
  for (auto _ : state) {
    state.PauseTiming();
    dropProcessState();
    auto root = std::make_unique<FreshRoot>();
    if (second) {
      launchOnce();  // the first run copies the database and seeds the settings
      dropProcessState();
      platform::UserDefaults::standard().setInteger("luachAppCount", 1);  // past the guide
      platform::UserDefaults::standard().synchronize();
      platform::UserDefaults::resetStandard();
    }
    state.ResumeTiming();
    if (!launchOnce()) state.SkipWithError("no root screen");
    state.PauseTiming();
    dropProcessState();
    root.reset();
    state.ResumeTiming();
  }
}

void BM_FirstLaunch(benchmark::State& state) { launch(state, false); }
void BM_SecondLaunch(benchmark::State& state) { launch(state, true); }

// Copying the shipped database into a fresh folder and opening it with one query.
void BM_CopyAndOpenBaseline(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto root = std::make_unique<FreshRoot>();
    const fs::path copy = platform::Sandbox::documents() / "baseline.sqlite";
    state.ResumeTiming();
    fs::copy_file(platform::Sandbox::pathForResource("qoz_zorbe", "sqlite"), copy);
    sqlite3* db = nullptr;
    sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "select count(*) from GradeInfo", -1, &statement, nullptr);
    if (sqlite3_step(statement) != SQLITE_ROW) state.SkipWithError("the shipped copy cannot be read");
    benchmark::DoNotOptimize(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_FirstLaunch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SecondLaunch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyAndOpenBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  // The start-up's log lines would measure the terminal; ZORBE_LOG_LEVEL set outside wins.
  setenv("ZORBE_LOG_LEVEL", "off", 0);
  platform::setCurrentClock(std::make_shared<platform::ManualClock>());
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(
      {{"BM_FirstLaunch", "BM_CopyAndOpenBaseline"}, {"BM_SecondLaunch", "BM_CopyAndOpenBaseline"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  dropProcessState();
  return 0;
}
