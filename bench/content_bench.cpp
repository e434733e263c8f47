// Loading a paper of 50 questions and the wrong-question count over 100,000 answer records, each
// against a bare baseline that reads the same rows with one statement prepared once, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "content/QuestionItem.h"
#include "content/QuestionResources.h"
#include "content/QuestionUserAttributes.h"
#include "content/User.h"
#include "platform/store/Sandbox.h"
#include "platform/text/Text.h"

namespace zorbe {
namespace {

constexpr int kQuestions = 50;
constexpr int kAnswers = 100'000;
const std::string kPaper = "810000";
std::string paperQuestionIDs;

std::string idOf(int i) { return std::to_string(910000 + i); }

std::shared_ptr<Question> makeQuestion(int i) {
  auto q = std::make_shared<Question>();
  q->questionID = idOf(i);
  q->answer = "A";
  q->questionBody = "<p>第 " + std::to_string(i) + " 题：下列各数中哪个最大？</p>";
  q->comment = "<p>比较大小。</p>";
  q->questionType = "单选题";
  q->parentID = "0";
  q->parentTopic = Question::kOrdinary;
  q->templateID = "1";
  q->subjectID = "202";
  q->outLineID = "720201";
  q->pointIDs = "7202011";
  q->resourcesIDs = std::to_string(60000 + i) + "," + std::to_string(60001 + i);
  q->isDownLoad = "1";
  q->imageUrlList = "[]";
  for (const char* letter : {"A", "B", "C", "D"}) {
    q->questionItemArray.push_back(QuestionItem::initWithItemID(q->questionID + letter, q->questionID, letter,
                                                                std::string("<p>") + letter + "</p>"));
  }
  return q;
}

void populate() {
  std::vector<std::string> ids;
  for (int i = 0; i < kQuestions; ++i) {
    auto q = makeQuestion(i);
    Question::AddQuestionToSQLFormQuestion(*q);
    for (int r = 0; r < 2; ++r) {
      QuestionResources resource;
      resource.resourcesID = std::to_string(60000 + i + r);
      resource.resourcesVideoURL = "http://download.zorbe.test/video/" + resource.resourcesID + ".mp4";
      resource.resourcesTitle = "微课";
      QuestionResources::AddQuestionResources(resource);
    }
    QuestionExpand note;
    note.currentPaperID = kPaper;
    note.currentQuestionID = q->questionID;
    note.beizhuContent = "备注";
    QuestionExpandTool::addQuestionExpand(note);
    ids.push_back(q->questionID);
  }
  paperQuestionIDs = platform::text::join(ids, ",");
  Question::GetQuestionArrayFromSQLFromPaperID(kPaper, paperQuestionIDs);  // creates the answer records

  // The answer history: 100,000 records of the pupil over the 50 questions, one in four wrong.
  sqlite3* db = DataBase::openDB();
  DataBase::Transaction transaction(db);
  SqlStatement insert(
      db,
      "insert into QuestionUserAttributes (paperID, userResult, isDingCai, isCommit, questionID, "
      "isRight, userID, parentID) values (?, 'B', '0', '1', ?, ?, ?, '0')");
  for (int n = 0; n < kAnswers; ++n) {
    insert.bind(1, std::to_string(700000 + n / kQuestions))
        .bind(2, idOf(n % kQuestions))
        .bind(3, n % 4 == 0 ? "0" : "1")
        .bind(4, n % 10 == 0 ? "8" : "7");
    insert.run();
    insert.reset();
  }
  transaction.commit();
}

void BM_LoadPaper(benchmark::State& state) {
  for (auto _ : state) {
    auto list = Question::GetQuestionArrayFromSQLFromPaperID(kPaper, paperQuestionIDs);
    benchmark::DoNotOptimize(list);
  }
}

// The same rows (questions, options, resources, answers, notes) in one statement prepared once.
void BM_LoadPaperBaseline(benchmark::State& state) {
  sqlite3* db = DataBase::openDB();
  std::string in = "(select questionID from Question where questionID in (";
  for (int i = 0; i < kQuestions; ++i) in += (i ? ",'" : "'") + idOf(i) + "'";
  in += "))";
  SqlStatement statement(
      db,
      "select questionID, answer, questionBody, comment, templateID, resourcesIDs from Question where "
      "questionID in " +
          in +
          " union all select itemID, questionID, itemValue, itemContent, '', '' from QuestionItem where "
          "questionID in " +
          in +
          " union all select resourcesID, resourcesVideoURL, pointIDs, resourcesTitle, resourcesDocURL, "
          "resourcesImageURL from QuestionResources where resourcesID in (select resourcesID from "
          "QuestionResources where cast(resourcesID as integer) between 60000 and 60050)"
          " union all select questionID, userResult, isDingCai, isCommit, isRight, parentID from "
          "QuestionUserAttributes where paperID='" +
          kPaper +
          "' and userID='7'"
          " union all select currentQuestionID, beizhuContent, pizhuContent, commitBeizhu, '', '' from "
          "t_question_expand where currentPaperID='" +
          kPaper + "' and userID='7'");
  for (auto _ : state) {
    std::vector<std::string> texts;
    while (statement.next()) {
      for (int c = 0; c < 6; ++c) texts.push_back(statement.text(c));
    }
    benchmark::DoNotOptimize(texts);
    statement.reset();
  }
}

void BM_WrongCount(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        QuestionUserAttributes::GetErrorQuestionUserAttributesSubjectCountFormUserID("7", "202"));
  }
}

void BM_WrongCountBaseline(benchmark::State& state) {
  SqlStatement statement(
      DataBase::openDB(),
      "select count(*) from QuestionUserAttributes a left join Question b on "
      "a.questionID=b.questionID where a.userID='7' and b.subjectID='202' and a.isRight='0' "
      "and b.isDownLoad='1'");
  for (auto _ : state) {
    statement.next();
    benchmark::DoNotOptimize(statement.integer(0));
    statement.reset();
  }
}

BENCHMARK(BM_LoadPaper)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadPaperBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrongCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrongCountBaseline)->Unit(benchmark::kMicrosecond);

// Prints each measurement's ratio to its baseline after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* name : {"BM_LoadPaper", "BM_WrongCount"}) {
      const std::string baseline = std::string(name) + "Baseline";
      if (times_.count(name) && times_.count(baseline) && times_[baseline] > 0) {
        std::printf("%s / %s = %.2f\n", name, baseline.c_str(), times_[name] / times_[baseline]);
      }
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace zorbe

int main(int argc, char** argv) {
  using namespace zorbe;
  const auto root = platform::Sandbox::makeTemporaryRoot();
  platform::Sandbox::setRoot(root, ZORBE_DEFAULT_BUNDLE_DIR);
  Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
  Single::sharedSingle().setSystemConfig(std::make_shared<SystemConfig>());
  auto user = std::make_shared<User>();
  user->userID = "7";
  user->gradeID = "7";
  Single::sharedSingle().setUserInfo(user);
  populate();

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  DataBase::closeDB();
  std::error_code error;
  std::filesystem::remove_all(root, error);
  return 0;
}
