// Opening a paper of 50 questions on the answering screen to its first page (the paper's questions
// loaded, the screen built and pushed, its question page loaded with "init" delivered) against
// loading the same paper alone, in the same run; the ratio is printed last.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "answering/PaperViewController.h"
#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "bench/BenchPupil.h"
#include "bench/RatioReporter.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionItem.h"
#include "content/User.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"
#include "platform/ui/HeadlessPageHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zorbe {
namespace {

constexpr int kQuestions = 50;
const std::string kPaper = "810000";
// Filled by populate() and read by both benchmarks, so populate() must run before either of them.
std::string paperQuestionIDs;

// Stores 50 single-choice questions, 910000 to 910049, each with four options, and leaves their
// joined IDs in paperQuestionIDs.
void populate() {
  std::vector<std::string> ids;
  for (int i = 0; i < kQuestions; ++i) {
    Question q;
    q.questionID = std::to_string(910000 + i);
    q.answer = "A";
    q.questionBody = "<p>第 " + std::to_string(i) + " 题：下列各数中哪个最大？</p>";
    q.comment = "<p>比较大小。</p>";
    q.questionType = "单选题";
    q.parentID = "0";
    q.parentTopic = Question::kOrdinary;
    q.templateID = "1";
    q.subjectID = "202";
    q.isDownLoad = "1";
    q.imageUrlList = "[]";
    for (const char* letter : {"A", "B", "C", "D"}) {
      q.questionItemArray.push_back(QuestionItem::initWithItemID(q.questionID + letter, q.questionID, letter,
                                                                 std::string("<p>") + letter + "</p>"));
    }
    Question::AddQuestionToSQLFormQuestion(q);
    ids.push_back(q.questionID);
  }
  paperQuestionIDs = platform::text::join(ids, ",");
  // The result is dropped: this load is made here so that the inserts of a first load do not fall
  // into the timed loops.
  Question::GetQuestionArrayFromSQLFromPaperID(kPaper, paperQuestionIDs);  // creates the answer records
}

void BM_LoadPaper(benchmark::State& state) {
  for (auto _ : state) {
    auto list = Question::GetQuestionArrayFromSQLFromPaperID(kPaper, paperQuestionIDs);
    benchmark::DoNotOptimize(list);
  }
}

// One navigation stack and window serve all iterations, while each iteration reloads the questions
// and builds a new screen. The load stays inside the timing, so the ratio to BM_LoadPaper tells
// what the screen adds.
void BM_OpenPaper(benchmark::State& state) {
  auto navigation =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  auto window = std::make_shared<platform::Window>();
  window->setRootViewController(navigation);
  window->makeKeyAndVisible();
  auto paper = std::make_shared<Paper>();
  paper->paperID = kPaper;
  // The same user that signInBenchPupil signs in by default.
  paper->userID = "7";
  paper->questionIDs = paperQuestionIDs;
  paper->questionCount = std::to_string(kQuestions);
  paper->unFinishCount = paper->questionCount;
  for (auto _ : state) {
    paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(kPaper, paperQuestionIDs);
    auto screen = std::make_shared<PaperViewController>();
    screen->currentPaper = paper;
    screen->lastPageType = static_cast<int>(LastPageType::History);
    navigation->pushViewController(screen, false);
    auto* host = screen->paperWebView->headlessPageHost();
    // The page loads through the run loop, so the loop is turned here until the host is ready, for
    // ten seconds at most.
    platform::RunLoop::main().runUntil([&] { return host->isReady(); }, std::chrono::seconds(10));
    // Also catches the timeout above. The empty test must come first, because front() needs an
    // element.
    if (host->deliveredMessages().empty() || host->deliveredMessages().front().name != "init") {
      state.SkipWithError("the first page did not receive init");
      break;
    }
    // Taking the screen down is not part of opening it. The pop and the reset let go of the
    // screen, then the run loop handles what that left pending, so the next iteration does not pay
    // for it.
    state.PauseTiming();
    navigation->popViewControllerAnimated(false);
    screen.reset();
    platform::RunLoop::main().runPending();
    state.ResumeTiming();
  }
  window->hide();
}

BENCHMARK(BM_LoadPaper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenPaper)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  const auto root = platform::Sandbox::makeTemporaryRoot();
  bench::signInBenchPupil(root);
  populate();

  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(
      std::vector<std::pair<std::string, std::string>>{{"BM_OpenPaper", "BM_LoadPaper"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Background work is waited for before the database closes and its folder goes.
  platform::waitForGlobalQueues();
  DataBase::closeDB();
  std::error_code error;
  // With the error code a failed removal does not throw, and the exit status stays 0.
  std::filesystem::remove_all(root, error);
  return 0;
}
