#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/ServiceRequest.h"
#include "content/Paper.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "social/MsgModel.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinMessages.h"
#include "standin/StandinPapers.h"
#include "sync/DownLoadAndUpdateService.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using namespace std::chrono_literals;
using standin::StandinPapers;
using standin::StandinScript;

constexpr const char* kPupil = "10001";

// The demo pupil signed in with a token the stand-in knows, the application's queues, and a count
// of the "EndRefreshing" notifications.
class SynchronisationRunConcurrencyTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    signIn(kPupil, "7");
    Single::sharedSingle().createQueues();
    Single::sharedSingle().systemConfig()->setAccessToken(
        standin::StandinAccounts::issueToken(standin_.server().store(), kPupil));
    platform::NotificationCenter::defaultCenter().addObserver(this, DownLoadAndUpdateService::kEndRefreshing,
                                                              nullptr, [this](const auto&) { ++ends_; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    DownLoadAndUpdateService::cancelRun();
    settle();
    ContentTest::TearDown();
  }

  // Runs the main loop until the run has ended and every background block has finished.
  void finishRun() {
    ASSERT_TRUE(
        platform::RunLoop::main().runUntil([] { return !DownLoadAndUpdateService::isRunning(); }, 30s));
    settle();
  }
  static void settle() {
    if (auto queue = Single::sharedSingle().downLoadPaperQueue()) queue->waitUntilAllOperationsAreFinished();
    platform::waitForGlobalQueues();
    platform::RunLoop::main().runPending();
  }

  // A paper of the pupil on the service, made `minutesAgo` before now.
  long long paperOnService(int examType, int minutesAgo) {
    StandinPapers::Homework homework;
    homework.userID = kPupil;
    homework.examType = examType;
    homework.paperName = "卷" + std::to_string(minutesAgo);
    homework.count = 2;
    const auto when = standin_.server().now() - std::chrono::minutes(minutesAgo);
    if (examType >= 5) return StandinPapers::giveHomework(standin_.server().store(), homework, when).value();
    StandinPapers::NewPaper paper;
    paper.userID = kPupil;
    paper.subjectID = "202";
    paper.paperName = homework.paperName;
    paper.examType = examType;
    paper.questionIDs = {900101, 900102};  // two questions of the demo bank
    return StandinPapers::create(standin_.server().store(), paper, when).value();
  }

  // The paper ids of the question-id requests, in the order they were sent.
  std::vector<std::string> questionIDRequests() const {
    std::vector<std::string> ids;
    for (const auto& request : standin_.requestsTo("/update/paperquestionids")) {
      ids.push_back(platform::text::valueText(request.json()["paperids"][0]));
    }
    return ids;
  }
  static std::string column(const std::string& name, long long paperID) {
    SqlStatement s(DataBase::openDB(),
                   "select ifnull(" + name + ",'') from Paper where paperID=? and userID=?");
    return s.bindAll({std::to_string(paperID), kPupil}).next() ? s.text(0) : "none";
  }

  StandinFixture standin_;
  std::atomic<int> ends_{0};
};

TEST_F(SynchronisationRunConcurrencyTest, ARunWithNothingToDownloadEndsOnceWithTheFlagDown) {
  DownLoadAndUpdateService::StartService();
  finishRun();
  EXPECT_EQ(ends_.load(), 1);
  EXPECT_FALSE(Single::sharedSingle().downLoadPaperIsLoading());
  EXPECT_EQ(standin_.requestsTo("/update/getupsimplepapers").size(), 1u);
  EXPECT_EQ(standin_.requestsTo("/update/paperquestionids").size(), 0u);
  EXPECT_EQ(standin_.requestsTo("/question/GetMissionList").size(), 1u);
  ASSERT_EQ(standin_.requestsTo("/msg/getall").size(), 1u);
  EXPECT_EQ(standin_.requestsTo("/msg/getall")[0].param("maxID"), "0");
}

// Homework (kinds 5 to 10) first, then the others, each group newest first; every paper ends with
// its questions and finished answers, and the run ends once.
TEST_F(SynchronisationRunConcurrencyTest, PapersAreDownloadedHomeworkFirstEachGroupNewestFirst) {
  const long long olderHomework = paperOnService(6, 30);
  const long long practice = paperOnService(0, 5);
  const long long newerHomework = paperOnService(9, 10);
  const long long olderPractice = paperOnService(0, 50);
  Single::sharedSingle().downLoadPaperQueue()->setMaxConcurrentOperationCount(1);

  DownLoadAndUpdateService::StartService();
  finishRun();

  const std::vector<std::string> expected = {std::to_string(newerHomework), std::to_string(olderHomework),
                                             std::to_string(practice), std::to_string(olderPractice)};
  EXPECT_EQ(questionIDRequests(), expected);
  for (long long paper : {olderHomework, practice, newerHomework, olderPractice}) {
    EXPECT_EQ(column("hasQuestion", paper), "1") << paper;
    EXPECT_EQ(column("hasAllQues", paper), "1") << paper;
    EXPECT_EQ(column("questionCount", paper), "2") << paper;
  }
  EXPECT_EQ(ends_.load(), 1);
  EXPECT_FALSE(Single::sharedSingle().downLoadPaperIsLoading());
}

// Seven papers whose downloads overlap: never more than five at once, one end after the last, also
// when the last ones finish together.
TEST_F(SynchronisationRunConcurrencyTest, SevenOverlappingDownloadsRunFiveAtMostAndEndOnce) {
  for (int i = 0; i < 7; ++i) paperOnService(6, i + 1);
  auto slow = StandinScript::delayed(150ms);
  slow.body = "[]";
  standin_.server().script("/update/upfinishpaper", slow, true);

  DownLoadAndUpdateService::StartService();
  EXPECT_TRUE(platform::RunLoop::main().runUntil(
      [] { return Single::sharedSingle().downLoadPaperIsLoading(); }, 10s));
  finishRun();

  EXPECT_EQ(questionIDRequests().size(), 7u);
  EXPECT_LE(standin_.server().maxInFlight("/update/upfinishpaper"), 5u);
  EXPECT_GE(standin_.server().maxInFlight("/update/upfinishpaper"), 2u);
  EXPECT_EQ(ends_.load(), 1);
  EXPECT_FALSE(Single::sharedSingle().downLoadPaperIsLoading());
}

// A run asked for while one is in progress does nothing, also after a failed sign-in has cleared
// the busy flag; once the run has ended the next one starts.
TEST_F(SynchronisationRunConcurrencyTest, ARunAskedForDuringARunDoesNothing) {
  paperOnService(6, 1);
  auto slow = StandinScript::delayed(200ms);
  slow.body = "[]";
  standin_.server().script("/update/upfinishpaper", slow);

  DownLoadAndUpdateService::StartService();
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [] { return Single::sharedSingle().downLoadPaperIsLoading(); }, 10s));
  DownLoadAndUpdateService::StartService();
  Single::sharedSingle().setDownLoadPaperIsLoading(false);  // a failed sign-in
  DownLoadAndUpdateService::StartService();
  finishRun();
  EXPECT_EQ(standin_.requestsTo("/update/getupsimplepapers").size(), 1u);
  EXPECT_EQ(standin_.requestsTo("/msg/getall").size(), 1u);
  EXPECT_EQ(ends_.load(), 1);

  DownLoadAndUpdateService::StartService();
  finishRun();
  EXPECT_EQ(standin_.requestsTo("/update/getupsimplepapers").size(), 2u);
  EXPECT_EQ(ends_.load(), 2);
}

// A failed list or download step leaves the work for the next run, which ends as usual.
TEST_F(SynchronisationRunConcurrencyTest, FailedStepsEndTheRunAndTheNextRunRepeatsThem) {
  const long long paper = paperOnService(6, 1);
  standin_.server().script("/update/getupsimplepapers", StandinScript::dropped());
  DownLoadAndUpdateService::StartService();
  finishRun();
  EXPECT_EQ(column("hasQuestion", paper), "none");
  EXPECT_EQ(ends_.load(), 1);

  standin_.server().script("/update/upfinishpaper", StandinScript::text("", 500));
  DownLoadAndUpdateService::StartService();
  finishRun();
  EXPECT_EQ(column("hasQuestion", paper), "1");
  EXPECT_EQ(column("hasAllQues", paper), "0");
  EXPECT_EQ(ends_.load(), 2);

  DownLoadAndUpdateService::StartService();
  finishRun();
  EXPECT_EQ(column("hasAllQues", paper), "1");
  EXPECT_EQ(ends_.load(), 3);
}

// The logout cancels a run's downloads: the waiting ones never run, no "EndRefreshing" follows,
// and the next run starts.
TEST_F(SynchronisationRunConcurrencyTest, ACancelledRunPostsNoEnd) {
  for (int i = 0; i < 7; ++i) paperOnService(6, i + 1);
  auto slow = StandinScript::delayed(1s);
  slow.body = "[]";
  standin_.server().script("/update/upfinishpaper", slow, true);
  DownLoadAndUpdateService::StartService();
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [] { return Single::sharedSingle().downLoadPaperIsLoading(); }, 10s));
  DownLoadAndUpdateService::cancelRun();
  EXPECT_FALSE(DownLoadAndUpdateService::isRunning());
  settle();
  EXPECT_EQ(ends_.load(), 0);
  EXPECT_FALSE(Single::sharedSingle().downLoadPaperIsLoading());
  // The five running downloads go on to their end; the two waiting ones never start.
  EXPECT_LE(questionIDRequests().size(), 5u);

  standin_.server().clearScripts();
  DownLoadAndUpdateService::StartService();
  finishRun();
  EXPECT_EQ(ends_.load(), 1);
}

// A logout during the downloads, then the next pupil signs in before they end: the running
// downloads stop at their next step and nothing goes out with the next pupil's token.
TEST_F(SynchronisationRunConcurrencyTest, DownloadsOfALoggedOutPupilSendNothingWithTheNextToken) {
  for (int i = 0; i < 3; ++i) paperOnService(6, i + 1);
  auto slow = StandinScript::delayed(300ms);
  slow.body = "[]";
  standin_.server().script("/update/upfinishpaper", slow, true);
  DownLoadAndUpdateService::StartService();
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return !standin_.requestsTo("/update/paperquestionids").empty(); }, 10s));
  DownLoadAndUpdateService::cancelRun();
  const std::string nextToken = standin::StandinAccounts::issueToken(standin_.server().store(), "10002");
  Single::sharedSingle().systemConfig()->setAccessToken(nextToken);
  signIn("10002", "7");
  settle();
  for (const auto& request : standin_.server().requests()) {
    EXPECT_NE(request.accessToken(), nextToken) << request.path;
  }
  EXPECT_EQ(ends_.load(), 0);
}

// Messages and notices of the service are stored by the run, each once, for the pupil.
TEST_F(SynchronisationRunConcurrencyTest, MessagesAndNoticesAreStoredOnce) {
  standin::StandinMessages::Message message;
  message.toUser = kPupil;
  message.msgType = 0;
  message.content = "期中考试安排";
  standin::StandinMessages::add(standin_.server().store(), message, standin_.server().now());

  DownLoadAndUpdateService::StartService();
  finishRun();
  DownLoadAndUpdateService::getNewMessage();
  settle();
  EXPECT_EQ(count("select count(*) from MsgItem where MsgContent=? and ToUser=?", {"期中考试安排", kPupil}),
            1);
  EXPECT_EQ(MsgModel::UnReadMsgModelCountFormUserID(kPupil), "1");
  EXPECT_GT(count("select count(*) from MessageNotice where UserID=?", {kPupil}), 0);
  EXPECT_EQ(standin_.requestsTo("/msg/getall").back().param("maxID"),
            MsgModel::GetLastMsgIDFormSQLWithUserIDs(kPupil));
}

}  // namespace
}  // namespace zorbe::test
