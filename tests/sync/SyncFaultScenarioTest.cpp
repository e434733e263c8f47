// Faults, nothing lost: the pupil answers two homework papers while the service drops, delays, fails
// or cuts every third request, and synchronisations run in between. Once the network has recovered
// and a synchronisation has run to its end, the service holds every answer exactly as given and the
// device holds every answer, both papers and each question once, all committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "app/SystemConfig.h"
#include "content/AnswerUploadBackoff.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/UploadWorkItem.h"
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
#include "sync/DownLoadAndUpdateService.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::test {
namespace {

using namespace std::chrono_literals;
using standin::StandinFault;
using standin::StandinPapers;
using StoredAnswer = standin::StandinPapers::StoredAnswer;

constexpr const char* kUser = "10001";  // the stand-in's demo pupil
constexpr std::size_t kQuestionsPerPaper = 15;
// The answer upload's 180 s time-out takes 0.72 s, the 10 s ones 40 ms; a delayed reply comes
// after the longest of them.
constexpr double kTimeOutScale = 0.004;
constexpr auto kPastEveryTimeOut =
    std::chrono::milliseconds(static_cast<long long>(180 * kTimeOutScale * 1500) + 100);

standin::StandinServer::Options serverOptions() {
  standin::StandinServer::Options options;
  options.keepRequests = 100'000;
  return options;
}

// A paper on the answering screen: its record and questions as loaded, and what was answered.
struct ScreenPaper {
  std::shared_ptr<Paper> paper;
  std::size_t answered = 0;
  std::size_t right = 0;
};

class SyncFaultConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::HttpRequest::setTimeOutScale(kTimeOutScale);  // the fixture puts the scale back
    Single::sharedSingle().resetForTesting();
    Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
    Single::sharedSingle().setSystemConfig(database_.config());
    Single::sharedSingle().createQueues();
    database_.signInAs(kUser, "7");
    token_ = standin::StandinAccounts::issueToken(standin_.server().store(), kUser);
    database_.config()->setAccessToken(token_);
    AnswerUploadBackoff::shared().cancelAll();
    platform::NotificationCenter::defaultCenter().addObserver(this, DownLoadAndUpdateService::kEndRefreshing,
                                                              nullptr, [this](const auto&) { ++endings_; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    AnswerUploadBackoff::shared().cancelAll();
    DownLoadAndUpdateService::cancelRun();
    if (auto queue = Single::sharedSingle().uploadQuestionUserAttributesQueue()) queue->cancelAllOperations();
    platform::waitForGlobalQueues();
    Single::sharedSingle().resetForTesting();  // waits for the queues' running operations
    platform::waitForGlobalQueues();
    DataBase::resetForTesting();
  }

  // Homework of 15 single-choice questions with options and pictures, made up from `firstID` on.
  long long giveHomework(long long firstID, const std::string& name) {
    StandinPapers::Homework homework;
    homework.userID = kUser;
    homework.examType = 6;
    homework.paperName = name;
    homework.count = kQuestionsPerPaper;
    standin::StandinQuestions::Generated rule;
    rule.firstID = firstID;
    rule.templateID = 1;
    rule.options = 4;
    rule.pictures = 1;
    homework.generate = rule;
    auto paperID = StandinPapers::giveHomework(standin_.server().store(), homework, standin_.server().now());
    EXPECT_TRUE(paperID.has_value());
    return paperID.value_or(0);
  }

  // One synchronisation, started on the main thread and run until its "EndRefreshing".
  void synchronise() {
    const int before = endings_;
    ++runs_;
    DownLoadAndUpdateService::StartService();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return endings_ > before; }, 60s))
        << "run " << runs_ << " did not end";
  }

  static std::size_t queuedUploads() {
    return Single::sharedSingle().uploadQuestionUserAttributesQueue()->operationCount();
  }
  void runUntilTheQueueIsIdle() {
    EXPECT_TRUE(platform::RunLoop::main().runUntil([] { return queuedUploads() == 0; }, 60s));
  }

  // What the answering screen does for one question: the record and the paper's counts go to the
  // store, the answer to the upload queue with its place in the paper.
  void answer(ScreenPaper& screen, std::size_t index) {
    auto& paper = *screen.paper;
    ASSERT_LT(index, paper.questionArray.size());
    const auto& question = paper.questionArray[index];
    ASSERT_TRUE(question->userAttributes);
    auto& record = *question->userAttributes;
    const std::string choice(1, "ABCD"[index % 4]);
    record.userResult = choice;
    record.isRight = index % 3 == 0 ? "1" : "0";
    record.isCommit = "0";
    ASSERT_TRUE(QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(record));
    ++screen.answered;
    if (record.isRight == "1") ++screen.right;
    std::map<std::string, std::string> counts = {
        {"unFinishCount", std::to_string(kQuestionsPerPaper - screen.answered)},
        {"rightCount", std::to_string(screen.right)}};
    if (screen.answered == kQuestionsPerPaper) counts["isComplete"] = "1";
    ASSERT_TRUE(Paper::UpdatePaperToSQLFormDictionary(counts, paper.paperID, kUser));

    auto body =
        QuestionUserAttributes::uploadQuestionAnswer(*question, paper, token_, static_cast<int>(index));
    given_[paper.paperID].push_back(StoredAnswer{kUser, paper.paperID, question->questionID, choice, "1",
                                                 record.isRight, body["finish"].get<std::string>()});
    QuestionUserAttributes().AddUploadUserAttributesOperationWithDictionary(
        UploadWorkItem{screen.paper, question, std::move(body)}, false);
  }

  static long long count(const std::string& query, const std::vector<std::string>& values = {}) {
    SqlStatement statement(DataBase::openDB(), query);
    return statement.bindAll(values).next() ? statement.integer(0) : -1;
  }
  static std::string paperColumn(const std::string& column, const std::string& paperID) {
    SqlStatement statement(DataBase::openDB(),
                           "select " + column + " from Paper where paperID=? and userID=?");
    return statement.bindAll({paperID, kUser}).next() ? statement.text(0) : "none";
  }
  static std::vector<StoredAnswer> byQuestion(std::vector<StoredAnswer> answers) {
    std::sort(answers.begin(), answers.end(),
              [](const auto& a, const auto& b) { return a.questionID < b.questionID; });
    return answers;
  }

  ManualTime time_;
  TimeZoneGuard zone_;
  StandinFixture standin_{serverOptions()};
  DatabaseSandbox database_;
  std::string token_;
  int endings_ = 0;
  int runs_ = 0;
  std::map<std::string, std::vector<StoredAnswer>> given_;  // by paper, in the order answered
};

TEST_F(SyncFaultConcurrencyTest, AnswersGivenWhileTheNetworkFailsAreAllKeptOnce) {
  const std::vector<long long> paperIDs = {giveHomework(3'100'001, "作业一"),
                                           giveHomework(3'200'001, "作业二")};
  ASSERT_NE(paperIDs[0], 0);
  ASSERT_NE(paperIDs[1], 0);

  // A synchronisation brings both papers and their questions to the device.
  synchronise();
  std::vector<ScreenPaper> screens;
  for (long long id : paperIDs) {
    const std::string paperID = std::to_string(id);
    ASSERT_EQ(paperColumn("hasQuestion", paperID), "1");
    auto found = Paper::GetPaperArrayFromSQLFrom({{"paperID", paperID}, {"userID", kUser}}, true);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0]->questionArray.size(), kQuestionsPerPaper);
    screens.push_back({found[0]});
  }

  // The network fails every third request, each fault in turn; the pupil answers both papers, one
  // question of each in turn, and synchronisations run meanwhile.
  standin_.server().setFaults(standin::StandinFaults{3, {}, kPastEveryTimeOut});
  for (std::size_t index = 0; index < kQuestionsPerPaper; ++index) {
    for (auto& screen : screens) {
      answer(screen, index);
      ASSERT_FALSE(HasFatalFailure());
    }
    // Runs while answers wait for their retry, the last one while the finishing answers do.
    if (index % 5 == 2 || index + 1 == kQuestionsPerPaper) synchronise();
    runUntilTheQueueIsIdle();
    time_.advance(AnswerUploadBackoff::kFirstPause * 2);  // some retries come due
  }
  runUntilTheQueueIsIdle();
  const auto faults = standin_.server().faultsGiven();
  std::set<StandinFault> kinds;
  std::size_t answerFaults = 0;
  for (const auto& fault : faults) {
    kinds.insert(fault.fault);
    if (fault.path == "/exam/answer") ++answerFaults;
  }
  EXPECT_EQ(kinds.size(), 4u) << "every kind of fault was given";
  EXPECT_GT(answerFaults, 0u);

  // The network recovers: the retries fire, a synchronisation runs to its end, the queue drains.
  standin_.server().setFaults(std::nullopt);
  for (int round = 0; round < 12 && (AnswerUploadBackoff::shared().waitingCount() > 0 || queuedUploads() > 0);
       ++round) {
    time_.advance(AnswerUploadBackoff::kLongestPause);
    runUntilTheQueueIsIdle();
  }
  time_.advance(1s);  // the next list is asked from a later second than the last one
  synchronise();
  runUntilTheQueueIsIdle();
  platform::waitForGlobalQueues();
  platform::RunLoop::main().runPending();
  EXPECT_EQ(AnswerUploadBackoff::shared().waitingCount(), 0u);
  EXPECT_EQ(AnswerUploadBackoff::shared().heldCount(), 0u);
  EXPECT_EQ(endings_, runs_) << "one EndRefreshing per run";

  // The service holds every answer once, exactly as given, and both papers are submitted.
  for (long long id : paperIDs) {
    const std::string paperID = std::to_string(id);
    SCOPED_TRACE(paperID);
    ASSERT_EQ(given_[paperID].size(), kQuestionsPerPaper);
    EXPECT_EQ(given_[paperID].back().finish, "1");
    EXPECT_EQ(byQuestion(StandinPapers::answers(standin_.server().store(), id)), byQuestion(given_[paperID]));
    EXPECT_TRUE(StandinPapers::isSubmitted(standin_.server().store(), id));
    EXPECT_EQ(paperColumn("isCommit", paperID), "1");
  }

  // The device: every answer record committed with the answer given, each row once.
  for (const auto& [paperID, answers] : given_) {
    for (const auto& a : answers) {
      SqlStatement statement(
          DataBase::openDB(),
          "select userResult, isRight, isCommit from QuestionUserAttributes where userID=? "
          "and paperID=? and questionID=?");
      ASSERT_TRUE(statement.bindAll({kUser, paperID, a.questionID}).next()) << a.questionID;
      EXPECT_EQ(statement.text(0), a.answer) << a.questionID;
      EXPECT_EQ(statement.text(1), a.isRight) << a.questionID;
      EXPECT_EQ(statement.text(2), "1") << a.questionID;
    }
  }
  EXPECT_EQ(count("select count(*) from QuestionUserAttributes where userID=?", {kUser}),
            static_cast<long long>(2 * kQuestionsPerPaper));
  EXPECT_EQ(count("select count(*) from QuestionUserAttributes where userID=? and ifnull(isCommit,'')!='1'",
                  {kUser}),
            0);
  EXPECT_EQ(count("select count(*) from (select 1 from Paper group by userID, paperID having count(*) > 1)"),
            0);
  EXPECT_EQ(count("select count(*) from (select 1 from QuestionUserAttributes group by userID, questionID, "
                  "paperID having count(*) > 1)"),
            0);
  EXPECT_EQ(count("select count(*) from (select 1 from Question group by questionID having count(*) > 1)"),
            0);
  for (const auto& screen : screens) {
    for (const auto& id : platform::text::split(screen.paper->questionIDs, ",")) {
      EXPECT_EQ(count("select count(*) from Question where questionID=? and isDownLoad='1'", {id}), 1) << id;
    }
    for (const auto& question : screen.paper->questionArray)
      EXPECT_EQ(question->userAttributes->isCommit, "1");
    EXPECT_EQ(screen.paper->isCommit, "1");
  }
}

}  // namespace
}  // namespace zorbe::test
