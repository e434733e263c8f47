// Opening a question page in the real browser with a warm browser (the template loaded through the
// host, "init" delivered, the page ready and showing the question) against loading the same
// template in a bare target over the same pipe (no bridge, no interception); the ratio is printed
// last, and so is the browser's start, paid once per run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/RatioReporter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/ChromiumPageHost.h"
#include "platform/ui/DevToolsPipe.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

namespace zorbe {
namespace {

using namespace std::chrono_literals;
using platform::RunLoop;

std::string templateURL() {
  return "file://" + (platform::Sandbox::bundle() / "pages" / "index2.html").string();
}

// The screen's first messages of the single-choice fixture.
std::vector<std::pair<std::string, nlohmann::ordered_json>> openingMessages() {
  std::ifstream file(std::string(ZORBE_SOURCE_DIR) + "/tests/pages/fixtures/single_choice.json");
  auto fixture = nlohmann::ordered_json::parse(file);
  std::vector<std::pair<std::string, nlohmann::ordered_json>> messages;
  for (const auto& step : fixture["steps"]) {
    if (!step.contains("post")) break;
    messages.emplace_back(step["post"], step.value("value", nlohmann::ordered_json()));
  }
  return messages;
}

struct Page {
  std::shared_ptr<platform::ChromiumPageHost> host = platform::ChromiumPageHost::make();
  std::shared_ptr<platform::WebView> web =
      platform::View::make<platform::WebView>(platform::Rect{0, 0, 320, 480}, host);
};

Page& page() {
  static Page* shared = new Page();
  return *shared;
}

bool openQuestionPage(const std::vector<std::pair<std::string, nlohmann::ordered_json>>& messages) {
  auto& [host, web] = page();
  host->unloadPage();
  for (const auto& [name, value] : messages) web->postMessage(name, value);
  web->loadRequest(templateURL());
  return RunLoop::main().runUntil(
      [&] {
        return host->isReady() && host->pageState().is_object() && host->pageState().contains("stem") &&
               !host->pageState()["stem"].get<std::string>().empty();
      },
      60s);
}

void BM_QuestionPageOnChromium(benchmark::State& state) {
  const auto messages = openingMessages();
  if (!openQuestionPage(messages)) {  // the browser starts here, outside the measurement
    state.SkipWithError("the page did not open");
    return;
  }
  for (auto _ : state)
    if (!openQuestionPage(messages)) state.SkipWithError("the page did not open");
}

// The same template navigated in a target of its own on the same browser, waiting for its load.
void BM_BareTargetBaseline(benchmark::State& state) {
  openQuestionPage(openingMessages());  // the same warm browser
  auto pipe = platform::ChromiumPageHost::browserPipe();
  if (!pipe) {
    state.SkipWithError("no browser");
    return;
  }
  auto target = pipe->call("Target.createTarget", {{"url", "about:blank"}});
  auto attached =
      target ? pipe->call("Target.attachToTarget", {{"targetId", (*target)["targetId"]}, {"flatten", true}})
             : std::nullopt;
  if (!attached) {
    state.SkipWithError("no target");
    return;
  }
  const std::string session = (*attached)["sessionId"];
  std::mutex mutex;
  std::condition_variable loaded;
  int loads = 0;
  pipe->setEventHandler(session, [&](const platform::DevToolsPipe::Json& message) {
    if (message.value("method", "") != "Page.loadEventFired") return;
    std::lock_guard lock(mutex);
    ++loads;
    loaded.notify_all();
  });
  pipe->call("Page.enable", {}, session);
  pipe->call("Emulation.setDeviceMetricsOverride",
             {{"width", 320}, {"height", 480}, {"deviceScaleFactor", 1}, {"mobile", true}}, session);
  for (auto _ : state) {
    std::unique_lock lock(mutex);
    const int before = loads;
    lock.unlock();
    pipe->send("Page.navigate", {{"url", templateURL()}}, session);
    lock.lock();
    if (!loaded.wait_for(lock, 60s, [&] { return loads > before; })) state.SkipWithError("no load");
  }
  pipe->setEventHandler(session, nullptr);
  pipe->send("Target.closeTarget", {{"targetId", (*target)["targetId"]}});
}

BENCHMARK(BM_QuestionPageOnChromium)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTargetBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!zorbe::platform::DevToolsPipe::browserInstalled()) {
    std::printf("%s is not installed: nothing to measure\n",
                zorbe::platform::DevToolsPipe::browserPath().c_str());
    return 0;
  }
  zorbe::platform::Sandbox::setRoot(zorbe::platform::Sandbox::makeTemporaryRoot());
  zorbe::bench::RatioReporter reporter(
      {std::pair<std::string, std::string>{"BM_QuestionPageOnChromium", "BM_BareTargetBaseline"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("browser start (once per run): %.1f ms\n",
              zorbe::platform::ChromiumPageHost::lastBrowserStart().count() / 1000.0);
  zorbe::platform::ChromiumPageHost::endBrowser();
  benchmark::Shutdown();
  return 0;
}
