// Storing one answer as the answering screen does (the answer record and the paper row written in one
// transaction, then "SubmitQuestionAnswer" posted: the login object's relay counts it, queues its
// upload and runs its rank step) against the same two writes done bare in one transaction by
// statements prepared once. The upload queue's one worker is held, so uploads are queued and never
// sent. A second pair holds a rank cache, whose file the relay then stores with each answer (the
// store waited for inside the timing). The ratios are printed last.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>

#include "accounts/loginViewController.h"
#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "bench/BenchPupil.h"
#include "bench/RatioReporter.h"
#include "content/AnswerSubmission.h"
#include "content/AnswerSubmissionRelay.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/RankCacheFile.h"
#include "content/User.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "reports/RankCache.h"

namespace zorbe {
namespace {

const std::string kPaper = "840001";
const std::string kQuestion = "940001";
const std::string kUser = "7";
constexpr int kDropEvery = 1024;  // queued uploads are dropped this often, outside the timing

// Holds the upload queue's one worker until released, so queued uploads wait.
class HeldQueue {
 public:
  HeldQueue() {
    Single::sharedSingle().uploadQuestionUserAttributesQueue()->addOperation([this] {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return release_; });
    });
  }
  ~HeldQueue() {
    drop();
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    Single::sharedSingle().uploadQuestionUserAttributesQueue()->waitUntilAllOperationsAreFinished();
  }
  // Drops the uploads queued so far (the held worker stays held).
  static void drop() { Single::sharedSingle().uploadQuestionUserAttributesQueue()->cancelAllOperations(); }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

struct Answering {
  std::shared_ptr<Paper> paper;
  std::shared_ptr<Question> question;
};

Answering populate() {
  auto paper = std::make_shared<Paper>();
  paper->paperID = kPaper;
  paper->userID = kUser;
  paper->questionIDs = kQuestion;
  paper->questionCount = "1";
  paper->unFinishCount = "1";
  paper->rightCount = "0";
  paper->isComplete = "0";
  Paper::AddPaperToSQLFormUserID(kUser, *paper);
  auto question = std::make_shared<Question>();
  question->questionID = kQuestion;
  question->templateID = "1";
  question->answer = "A";
  question->userAttributes = QuestionUserAttributes::initWithCreatePaper(kPaper, kQuestion, "0");
  question->userAttributes->userID = kUser;
  QuestionUserAttributes::AddQuestionUserAttributes(*question->userAttributes);
  return {paper, question};
}

void storeAnswers(benchmark::State& state, const Answering& answering, bool waitForRankFile) {
  auto login = std::make_shared<loginViewController>();
  login->submitQuestionAnswerRelay = AnswerSubmissionRelay::submitQuestionAnswer;
  AnswerSubmissionRelay::countIntoRankCache = RankCache::addAnswer;
  HeldQueue held;
  auto& record = *answering.question->userAttributes;
  auto& paper = *answering.paper;
  int n = 0;
  for (auto _ : state) {
    record.userResult = n % 2 ? "A" : "B";
    record.isRight = n % 2 ? "1" : "0";
    paper.rightCount = std::to_string(n % 2);
    {
      DataBase::Transaction transaction(DataBase::openDB());
      QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(record);
      Paper::UpdatePaperToSQLFormDictionary(
          {{"rightCount", paper.rightCount}, {"unFinishCount", "0"}, {"isComplete", "1"}}, paper.paperID,
          paper.userID);
      transaction.commit();
    }
    AnswerSubmission{
        answering.question,
        AnswerSubmission::answerBody(*answering.question, paper, record.userResult, record.isRight, true),
        answering.paper}
        .post();
    platform::RunLoop::main().runPending();
    if (waitForRankFile) RankCacheFile::waitForStores();
    if (++n % kDropEvery == 0) {
      state.PauseTiming();
      HeldQueue::drop();
      state.ResumeTiming();
    }
  }
}

// A raw statement prepared once, for the baseline.
struct Raw {
  sqlite3_stmt* statement = nullptr;
  Raw(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
  ~Raw() { sqlite3_finalize(statement); }
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;
  void run(std::initializer_list<std::string> values = {}) {
    int index = 0;
    for (const auto& value : values)
      sqlite3_bind_text(statement, ++index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    sqlite3_step(statement);
    sqlite3_reset(statement);
  }
};

// The same two updates, bare, in one transaction.
void storeAnswersBare(benchmark::State& state) {
  sqlite3* db = DataBase::openDB();
  Raw begin(db, "BEGIN"), commit(db, "COMMIT");
  Raw answer(db,
             "update QuestionUserAttributes set userResult=?, isDingCai=?, isCommit=?, isRight=?, parentID=? "
             "where questionID=? and userID=? and paperID=?");
  Raw paperRow(db,
               "update Paper set isComplete=?, rightCount=?, unFinishCount=? where paperID=? and userID=?");
  int n = 0;
  for (auto _ : state) {
    const std::string result = n % 2 ? "A" : "B";
    const std::string right = n % 2 ? "1" : "0";
    begin.run();
    answer.run({result, "0", "0", right, "0", kQuestion, kUser, kPaper});
    paperRow.run({"1", right, "0", kPaper, kUser});
    commit.run();
    ++n;
  }
}

Answering answering;

void BM_StoreAnswer(benchmark::State& state) {
  Single::sharedSingle().setMyRankDic(nullptr);
  storeAnswers(state, answering, false);
}
void BM_StoreAnswerBaseline(benchmark::State& state) { storeAnswersBare(state); }
void BM_StoreAnswerWithRankFile(benchmark::State& state) {
  Single::sharedSingle().setMyRankDic({{"MyQuestionCount", 120}, {"MyDayQuestionCount", 4}}, kUser);
  storeAnswers(state, answering, true);
}
void BM_StoreAnswerWithRankFileBaseline(benchmark::State& state) { storeAnswersBare(state); }

BENCHMARK(BM_StoreAnswer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreAnswerBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreAnswerWithRankFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreAnswerWithRankFileBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  const auto root = platform::Sandbox::makeTemporaryRoot();
  bench::signInBenchPupil(root, kUser)->setAccessToken("bench-token");
  Single::sharedSingle().createQueues();
  answering = populate();

  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter({{"BM_StoreAnswer", "BM_StoreAnswerBaseline"},
                                 {"BM_StoreAnswerWithRankFile", "BM_StoreAnswerWithRankFileBaseline"}});
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  Single::sharedSingle().resetForTesting();
  DataBase::closeDB();
  std::error_code error;
  std::filesystem::remove_all(root, error);
  return 0;
}
