/*
 * Follows an answer from its posted notification to the service and into the rank figures.
 * submit() builds the body and posts it; the counters rise and the upload is queued within that
 * call, while the rank step waits for the main run loop. A test therefore reads the counters at
 * once, the requests after waitForUploads() and the rank figures after settle(). The queue, the
 * counters, the rank cache and the backoff are shared by the whole process, so the fixture sets
 * them up and clears up after each test.
 */
#include <any>
#include <filesystem>

#include "accounts/loginViewController.h"
#include "content/AnswerSubmission.h"
#include "content/AnswerSubmissionRelay.h"
#include "content/AnswerUploadBackoff.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/RankCacheFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/store/Sandbox.h"
#include "reports/RankCache.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

constexpr const char* kToken = "relay-token-of-pupil-7";
constexpr const char* kPaperID = "830001";

// The login object of the run with the relay the start-up installs, a pupil's paper of three
// questions ("101", the compound "C1" with the parts "C1a" and "C1b", the written "103"), the
// answer-upload queue and the stand-in answering every upload "ok".
class AnswerRelayTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    Single::sharedSingle().createQueues();
    Single::sharedSingle().systemConfig()->setAccessToken(kToken);
    // The backoff is one shared object, so whatever an earlier test left in it is cancelled before
    // this one submits.
    AnswerUploadBackoff::shared().cancelAll();
    login_ = std::make_shared<loginViewController>();
    // No test calls login_ itself: the submissions reach the relay only through the notification,
    // so the fixture holds the object until TearDown.
    login_->submitQuestionAnswerRelay = AnswerSubmissionRelay::submitQuestionAnswer;
    // This hook is static and outlives the fixture; TearDown sets it back to null.
    AnswerSubmissionRelay::countIntoRankCache = RankCache::addAnswer;
    standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"), true);

    paper_ = std::make_shared<Paper>();
    paper_->paperID = kPaperID;
    paper_->userID = "7";
    paper_->questionIDs = "101,C1,103";
    paper_->questionCount = "3";
    Paper::AddPaperToSQLFormUserID("7", *paper_);
    choice_ = question("101", "1");
    compound_ = question("C1", "1");
    compound_->parentTopic = Question::kCompound;
    for (const char* id : {"C1a", "C1b"}) compound_->smallQuestionArray.push_back(question(id, "1", "C1"));
    written_ = question("103", "5");
  }
  void TearDown() override {
    // The uploads end first, so that none is still running when the backoff is emptied and the
    // login object goes.
    waitForUploads();
    AnswerUploadBackoff::shared().cancelAll();
    login_.reset();
    AnswerSubmissionRelay::countIntoRankCache = nullptr;
    ContentTest::TearDown();
  }

  // The record gets the same question and parent ids as the question. The parentID "0" marks a
  // question that stands by itself; the parts of the compound pass "C1".
  static std::shared_ptr<Question> question(const std::string& id, const std::string& templateID,
                                            const std::string& parentID = "0") {
    auto q = std::make_shared<Question>();
    q->questionID = id;
    q->templateID = templateID;
    q->parentID = parentID;
    q->userAttributes = QuestionUserAttributes::initWithCreatePaper(kPaperID, id, parentID);
    return q;
  }
  // The body is fixed here from the arguments and the item's record as it is now, so a test that
  // wants another record mark has to set it before this call.
  void submit(const std::shared_ptr<Question>& item, const std::string& answer, const std::string& isRight,
              bool finishesPaper) {
    AnswerSubmission{item, AnswerSubmission::answerBody(*item, *paper_, answer, isRight, finishesPaper),
                     paper_}
        .post();
  }
  // Waits for the queue alone and does not run the main loop, so a rank step that is due stays
  // due. A null queue means there is nothing to wait for.
  static void waitForUploads() {
    if (auto queue = Single::sharedSingle().uploadQuestionUserAttributesQueue())
      queue->waitUntilAllOperationsAreFinished();
  }
  // Runs the relay's later step, then waits for the file it stores.
  static void settle() {
    // The loop has to run first: the step it runs is what starts the store, and waiting before it
    // would find nothing to wait for.
    platform::RunLoop::main().runPending();
    RankCacheFile::waitForStores();
  }
  std::vector<ordered_json> uploadedBodies() const {
    std::vector<ordered_json> bodies;
    for (const auto& request : standin_.requestsTo("/exam/answer")) bodies.push_back(request.json());
    return bodies;
  }
  static std::filesystem::path rankFolder() { return platform::Sandbox::documents() / "myRank"; }
  // Gives nullopt when the user has no file. The file holds JSON text in spite of its ".plist"
  // ending.
  static std::optional<ordered_json> rankFile(const std::string& userID = "7") {
    auto text = platform::readFile(rankFolder() / (userID + ".plist"));
    if (!text) return std::nullopt;
    return ordered_json::parse(*text);
  }

  ManualTime time_;
  StandinFixture standin_;
  std::shared_ptr<loginViewController> login_;
  std::shared_ptr<Paper> paper_;
  std::shared_ptr<Question> choice_, compound_, written_;
};

// Three answers of a paper: each is counted, queued once and reaches the service in the order given
// with the body built for it; the rank cache and its file count the three, the service's other
// figures kept. The token in the bodies never reaches the log.
TEST_F(AnswerRelayTest, EachAnswerIsCountedUploadedInOrderAndAddedToTheRankCache) {
  // Capturing starts before the first submission, so the token check at the end covers the uploads
  // as well as the rank step.
  platform::log::CapturedLines log;
  auto& single = Single::sharedSingle();
  // Starting from 5 rather than 0 tells the two counters apart: after three answers overCount is 8
  // and the count for the paper is 3.
  single.setOverCount(5);
  // One figure is text and the other a number on purpose; both have to come back as numbers.
  // LastDoQuestionCount is absent and has to be added.
  single.setMyRankDic({{"Time", "2026-12-18"},
                       {"MyRanking", 310},
                       {"MyQuestionCount", "120"},
                       {"MyDayQuestionCount", 4},
                       {"DoQuestionCountUserRanks", {{"10", 300}}}},
                      "7");

  submit(choice_, "A", "1", false);
  // A part is submitted, not its compound, so the body must name "C1b" and not "C1".
  submit(compound_->smallQuestionArray[1], "B,C", "0", false);
  submit(written_, "", "0", true);
  EXPECT_EQ(single.overCount(), 8);
  EXPECT_EQ(single.onePaperDoQuestionCount.load(), 3);
  waitForUploads();

  const auto bodies = uploadedBodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(bodies[0], ordered_json::parse(R"({"questionId":"101","paperId":"830001","answer":"A",
      "isConfirm":"1","thinksecond":"0","doingsecond":"0","examtime":"0","finish":"0","isright":"1",
      "longanswer":"","accessToken":"relay-token-of-pupil-7"})"));
  EXPECT_EQ(bodies[1]["questionId"], "C1b");
  EXPECT_EQ(bodies[1]["answer"], "B,C");
  EXPECT_EQ(bodies[2]["questionId"], "103");
  EXPECT_EQ(bodies[2]["finish"], "1");

  // The rank step runs after the current event: all three read the overCount of then.
  EXPECT_EQ(single.MyRankDic()["MyQuestionCount"], "120");
  settle();
  // 120 + 3 gives 123 and 4 + 3 gives 7, while LastDoQuestionCount takes overCount, already 8 when
  // the first rank step runs. Comparing ordered_json objects also compares the order of their
  // keys, so the new key has to stand last.
  const ordered_json expected = {{"Time", "2026-12-18"},
                                 {"MyRanking", 310},
                                 {"MyQuestionCount", 123},
                                 {"MyDayQuestionCount", 7},
                                 {"DoQuestionCountUserRanks", {{"10", 300}}},
                                 {"LastDoQuestionCount", 8}};
  EXPECT_EQ(single.MyRankDic(), expected);
  EXPECT_EQ(rankFile(), expected);
  EXPECT_TRUE(log.contains("\"LastDoQuestionCount\":8"));
  EXPECT_FALSE(log.contains(kToken));
}

// The body of each kind of answer as the service receives it.
TEST_F(AnswerRelayTest, BodiesReachTheServiceAsBuilt) {
  // In each row the mark passed in differs from the record's mark, so isright shows which of the
  // two was used: the written question takes the record's, the others the one passed in. isConfirm
  // is "1" for a given answer and "0" for an empty one.
  struct Case {
    const char* name;
    std::shared_ptr<Question> item;
    const char* answer;
    const char* mark;
    const char* recordMark;  // the answer record's isRight
    bool finishesPaper;
    const char* isConfirm;
    const char* isright;
    const char* finish;
  };
  const std::vector<Case> cases = {
      {"a choice answer", choice_, "A", "1", "0", false, "1", "1", "0"},
      {"given up: the empty answer", choice_, "", "0", "-1", false, "0", "0", "0"},
      {"a part, the paper's last", compound_->smallQuestionArray[1], "D", "0", "1", true, "1", "0", "1"},
      {"a written answer carries its record's mark", written_, "x=2", "0", "1", false, "1", "1", "0"},
      {"an untouched written answer, self-marked", written_, "", "1", "0", true, "0", "0", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests pile up across cases; without this the count of one body would fail from the second
    // case on.
    standin_.server().clearRequests();
    // Has to come before submit(), which reads the record while it builds the body.
    c.item->userAttributes->isRight = c.recordMark;
    submit(c.item, c.answer, c.mark, c.finishesPaper);
    waitForUploads();
    const auto bodies = uploadedBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["questionId"], c.item->questionID);
    EXPECT_EQ(bodies[0]["paperId"], kPaperID);
    EXPECT_EQ(bodies[0]["answer"], c.answer);
    EXPECT_EQ(bodies[0]["isConfirm"], c.isConfirm);
    EXPECT_EQ(bodies[0]["isright"], c.isright);
    EXPECT_EQ(bodies[0]["finish"], c.finish);
    EXPECT_EQ(bodies[0]["accessToken"], kToken);
  }
}

// The rank figures as the relay leaves them, in memory and in the user's file.
TEST_F(AnswerRelayTest, RankCacheCounts) {
  struct Case {
    const char* name;
    ordered_json held;
    const char* userID;
    ordered_json after;  // null: no rank cache held afterwards
    bool fileWritten;
  };
  // Each case submits one answer with overCount at 0, so LastDoQuestionCount ends at 1 whatever it
  // held, even 40. The other two figures gain one on their integer value: 99.0 becomes 100, " 12
  // pupils" is read as 12 past its leading space and becomes 13, and null or "many" start from 0
  // and become 1.
  const std::vector<Case> cases = {
      {"none held: nothing changes", nullptr, "7", nullptr, false},
      {"an empty cache gets the counters",
       ordered_json::object(),
       "7",
       {{"MyQuestionCount", 1}, {"MyDayQuestionCount", 1}, {"LastDoQuestionCount", 1}},
       true},
      {"numbers and texts through their integer values",
       {{"MyQuestionCount", 99.0}, {"MyDayQuestionCount", " 12 pupils"}, {"LastDoQuestionCount", 40}},
       "7",
       {{"MyQuestionCount", 100}, {"MyDayQuestionCount", 13}, {"LastDoQuestionCount", 1}},
       true},
      {"unreadable values count as 0",
       {{"MyQuestionCount", nullptr}, {"MyDayQuestionCount", "many"}},
       "7",
       {{"MyQuestionCount", 1}, {"MyDayQuestionCount", 1}, {"LastDoQuestionCount", 1}},
       true},
      {"a user id unfit for a file name: counted, no file",
       ordered_json::object(),
       "../7",
       {{"MyQuestionCount", 1}, {"MyDayQuestionCount", 1}, {"LastDoQuestionCount", 1}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder has to be made anew in each case, even in those that put no file into it.
    std::filesystem::remove_all(rankFolder());
    // This is where "../7" would lead if it were joined to the rank folder as a file name, so a
    // leftover must not blur the check below.
    std::filesystem::remove_all(platform::Sandbox::documents() / "7.plist");
    Single::sharedSingle().setOverCount(0);
    signIn(c.userID, "7");
    Single::sharedSingle().setMyRankDic(c.held, c.userID);
    submit(choice_, "A", "1", false);
    settle();
    EXPECT_EQ(Single::sharedSingle().MyRankDic(), c.after);
    EXPECT_TRUE(std::filesystem::is_directory(rankFolder()));
    // The distance from the first entry to the default (end) iterator is the number of entries, so
    // a file under an unexpected name is noticed too.
    const auto files = std::distance(std::filesystem::directory_iterator(rankFolder()), {});
    EXPECT_EQ(files, c.fileWritten ? 1 : 0);
    if (c.fileWritten) {
      EXPECT_EQ(rankFile(c.userID), c.after);
    }
    EXPECT_FALSE(std::filesystem::exists(platform::Sandbox::documents() / "7.plist"));
    // The next case may sign in another pupil, and a queued answer goes out only while its pupil is
    // the one signed in: each case's upload ends within the case.
    waitForUploads();
  }
  // Answers go out only while the paper's pupil (7) is the one signed in.
  const auto sentCases =
      std::count_if(cases.begin(), cases.end(), [](const Case& c) { return c.userID == std::string("7"); });
  // The paper belongs to pupil 7, so the "../7" case counts into the rank figures but sends
  // nothing: five cases, four requests.
  EXPECT_EQ(standin_.requestsTo("/exam/answer").size(), static_cast<std::size_t>(sentCases));
}

// A notification that carries no usable answer changes nothing: no count, no upload, no rank change.
TEST_F(AnswerRelayTest, NotificationsWithoutAUsableAnswerChangeNothing) {
  // A complete, usable body is the base, so that each case below fails through its one changed
  // entry alone.
  const ordered_json body = AnswerSubmission::answerBody(*choice_, *paper_, "A", "1", false);
  const auto without = [&](const char* key) {
    auto info = AnswerSubmission{choice_, body, paper_}.userInfo();
    info.erase(key);
    return info;
  };
  const auto with = [&](const char* key, std::any value) {
    auto info = AnswerSubmission{choice_, body, paper_}.userInfo();
    info[key] = std::move(value);
    return info;
  };
  // A missing id and an empty one are separate cases; both have to be refused.
  ordered_json noQuestionId = body;
  noQuestionId.erase("questionId");
  ordered_json emptyPaperId = body;
  emptyPaperId["paperId"] = "";
  struct Case {
    const char* name;
    std::map<std::string, std::any> userInfo;
  };
  // The entries are held as std::any, which gives back only the exact type put in: a raw Question
  // pointer is no shared_ptr and a dumped string is no JSON value. The list has the right C++ type
  // but is not an object.
  const std::vector<Case> cases = {
      {"no user information", {}},
      {"no question", without(AnswerSubmission::kQuestionKey)},
      {"no body", without(AnswerSubmission::kAnswerKey)},
      {"no paper", without(AnswerSubmission::kPaperKey)},
      {"a null question", with(AnswerSubmission::kQuestionKey, std::shared_ptr<Question>())},
      {"a null paper", with(AnswerSubmission::kPaperKey, std::shared_ptr<Paper>())},
      {"a question of another type", with(AnswerSubmission::kQuestionKey, choice_.get())},
      {"a body as text", with(AnswerSubmission::kAnswerKey, body.dump())},
      {"a body that is a list", with(AnswerSubmission::kAnswerKey, ordered_json::array({body}))},
      {"a body without a question id", with(AnswerSubmission::kAnswerKey, noQuestionId)},
      {"a body with an empty paper id", with(AnswerSubmission::kAnswerKey, emptyPaperId)},
  };
  // LastDoQuestionCount is left out, so a rank step that ran by mistake would show up as an added
  // key as well as in the figures.
  const ordered_json rank = {{"MyQuestionCount", 5}, {"MyDayQuestionCount", 2}};
  Single::sharedSingle().setMyRankDic(rank, "7");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::NotificationCenter::defaultCenter().post(AnswerSubmission::kNotificationName, nullptr,
                                                       c.userInfo);
    EXPECT_EQ(Single::sharedSingle().uploadQuestionUserAttributesQueue()->operationCount(), 0u);
  }
  // A rank step would only run in the main loop, so the loop has to turn before the unchanged
  // figures prove anything.
  settle();
  waitForUploads();
  EXPECT_EQ(Single::sharedSingle().overCount(), 0);
  EXPECT_EQ(Single::sharedSingle().onePaperDoQuestionCount.load(), 0);
  EXPECT_EQ(Single::sharedSingle().MyRankDic(), rank);
  // Setting the rank cache fills memory only; a file would mean that an answer had been counted.
  EXPECT_FALSE(rankFile());
  EXPECT_TRUE(standin_.requestsTo("/exam/answer").empty());
}

}  // namespace
}  // namespace zorbe::test
