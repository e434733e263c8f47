#include <chrono>
#include <thread>

#include "content/AnswerUploadBackoff.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/UploadWorkItem.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/log/Log.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using namespace std::chrono_literals;
using standin::StandinScript;

constexpr const char* kToken = "answer-token-of-pupil-7";
constexpr const char* kPaper = "800001";

// A pupil's paper of three questions ("101", the compound "C1" with the parts "C1a" and "C1b", "103"),
// the answer-upload queue, a manual clock and the stand-in.
class AnswerUploadTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    Single::sharedSingle().createQueues();
    Single::sharedSingle().systemConfig()->setAccessToken(kToken);
    AnswerUploadBackoff::shared().cancelAll();
    storePaper(kPaper, "101,C1,103");
    auto compound = std::make_shared<Question>();
    compound->questionID = "C1";
    compound->parentID = "0";
    compound->parentTopic = Question::kCompound;
    compound->isDownLoad = "1";
    for (const char* id : {"C1a", "C1b"}) {
      auto part = std::make_shared<Question>();
      part->questionID = id;
      part->parentID = "C1";
      part->isDownLoad = "1";
      compound->smallQuestionArray.push_back(part);
    }
    Question::AddQuestionToSQLFormQuestion(*compound);
  }
  void TearDown() override {
    AnswerUploadBackoff::shared().cancelAll();
    ContentTest::TearDown();
  }

  std::shared_ptr<Paper> storePaper(const std::string& id, const std::string& questionIDs) {
    auto p = std::make_shared<Paper>();
    p->paperID = id;
    p->userID = "7";
    p->questionIDs = questionIDs;
    p->questionCount = std::to_string(platform::text::split(questionIDs, ",").size());
    p->isCommit = "0";
    p->isComplete = "0";
    p->paperName = "期中练习";
    p->hasQuestion = "1";
    Paper::AddPaperToSQLFormUserID("7", *p);
    return p;
  }
  // A marked, uncommitted answer record, stored, on an otherwise empty question.
  static std::shared_ptr<Question> answered(const std::string& questionID, const std::string& userResult,
                                            const std::string& parentID = "0",
                                            const std::string& paperID = kPaper) {
    auto r = QuestionUserAttributes::initWithCreatePaper(paperID, questionID, parentID);
    r->userResult = userResult;
    r->isRight = "1";
    QuestionUserAttributes::AddQuestionUserAttributes(*r);
    auto q = std::make_shared<Question>();
    q->questionID = questionID;
    q->userAttributes = r;
    return q;
  }
  UploadWorkItem item(const std::shared_ptr<Question>& q, bool finish) {
    auto p = Paper::GetPaperArrayFromSQLFrom({{"paperID", q->userAttributes->paperID}}, false).at(0);
    auto body = QuestionUserAttributes::uploadQuestionAnswer(*q, *p, kToken, finish ? 2 : 0);
    return {p, q, body};
  }
  static void queue(UploadWorkItem work, bool high = false) {
    QuestionUserAttributes().AddUploadUserAttributesOperationWithDictionary(std::move(work), high);
  }
  static void waitForQueue() {
    Single::sharedSingle().uploadQuestionUserAttributesQueue()->waitUntilAllOperationsAreFinished();
  }
  static std::string storedCommit(const std::string& questionID, const std::string& paperID = kPaper) {
    SqlStatement s(
        DataBase::openDB(),
        "select isCommit from QuestionUserAttributes where questionID=? and paperID=? and userID='7'");
    return s.bindAll({questionID, paperID}).next() ? s.text(0) : "none";
  }
  static std::string paperColumn(const std::string& column, const std::string& paperID = kPaper) {
    SqlStatement s(DataBase::openDB(), "select " + column + " from Paper where paperID=? and userID='7'");
    return s.bindAll({paperID}).next() ? s.text(0) : "none";
  }
  std::size_t sent() const { return standin_.requestsTo("/exam/answer").size(); }

  ManualTime time_;
  StandinFixture standin_;
};

// Each kind of reply and what it leaves: the answer record and the paper committed or not, and
// whether the answer waits to be sent again.
TEST_F(AnswerUploadTest, ReplyVariants) {
  struct Case {
    const char* name;
    StandinScript reply;
    bool finish;
    bool answerCommitted;
    bool paperCommitted;
    bool retried;
  };
  const auto json = [](const char* text) { return StandinScript::text(text); };
  const std::vector<Case> cases = {
      {"ok", json(R"({"msg":"ok"})"), false, true, false, false},
      {"ok finishing", json(R"({"msg":"ok"})"), true, true, true, false},
      {"question already submitted, finishing", json(R"({"msg":"此题已提交过"})"), true, true, true, false},
      {"paper already submitted", json(R"({"msg":"此试卷已提交"})"), false, true, false, false},
      {"other text", json(R"({"msg":"试卷不存在"})"), true, false, false, false},
      {"a word error inside a value", json(R"({"msg":"no error found"})"), false, false, false, false},
      {"object with error", json(R"({"error":"invalid_token","msg":"ok"})"), false, false, false, true},
      {"text with error", json("internal error"), false, false, false, true},
      {"empty", json(""), false, false, false, true},
      {"empty object", json("{}"), false, false, false, true},
      {"text that is no JSON", json("<html>busy</html>"), false, false, false, true},
      {"JSON list", json(R"([{"msg":"ok"}])"), true, false, false, false},
      {"empty JSON list", json("[]"), false, false, false, false},
      {"server failure", StandinScript::text(R"({"msg":"ok"})", 500), false, false, false, true},
      {"transport failure", StandinScript::dropped(), false, false, false, true},
      {"transport failure, finishing", StandinScript::dropped(), true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin_.server().clearScripts();
    standin_.server().clearRequests();
    AnswerUploadBackoff::shared().cancelAll();
    executeSql(DataBase::openDB(), "update QuestionUserAttributes set isCommit='0'");
    executeSql(DataBase::openDB(), "update Paper set isCommit='0'");
    auto q = answered("103", "A");
    standin_.script("/exam/answer", c.reply);
    queue(item(q, c.finish));
    waitForQueue();
    platform::RunLoop::main().runPending();
    EXPECT_EQ(sent(), 1u);
    EXPECT_EQ(storedCommit("103"), c.answerCommitted ? "1" : "0");
    EXPECT_EQ(q->userAttributes->isCommit, c.answerCommitted ? "1" : "0");
    EXPECT_EQ(paperColumn("isCommit"), c.paperCommitted ? "1" : "0");
    EXPECT_EQ(AnswerUploadBackoff::shared().waitingCount(), c.retried ? 1u : 0u);

    // A retried answer is sent again, the same body, once its pause has passed.
    standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"));
    time_.advance(AnswerUploadBackoff::kFirstPause);
    waitForQueue();
    const auto requests = standin_.requestsTo("/exam/answer");
    ASSERT_EQ(requests.size(), c.retried ? 2u : 1u);
    if (c.retried) {
      EXPECT_EQ(requests[1].json(), requests[0].json());
      EXPECT_EQ(storedCommit("103"), "1");
      EXPECT_EQ(paperColumn("isCommit"), c.finish ? "1" : "0");
    }
  }
}

// The body goes out as built, with the token it carries, and the log shows the reply, never the token.
TEST_F(AnswerUploadTest, TheBodyGoesOutAsBuiltAndTheTokenIsNotLogged) {
  platform::log::CapturedLines log;
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"));
  auto work = item(answered("101", "B"), false);
  work.postDic["accessToken"] = "token-when-answered";
  Single::sharedSingle().systemConfig()->setAccessToken("token-of-today");
  queue(work);
  waitForQueue();
  auto requests = standin_.requestsTo("/exam/answer");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].json(), work.postDic);
  EXPECT_EQ(requests[0].header("Content-type"), "application/json");
  EXPECT_TRUE(log.contains("\"msg\":\"ok\""));
  EXPECT_FALSE(log.contains("token-when-answered"));
}

// Only the commit columns are written: changes the screen made to its copies since stay out of the
// store.
TEST_F(AnswerUploadTest, OnlyTheCommitColumnsAreWritten) {
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"));
  auto work = item(answered("103", "A"), true);
  work.paperModel->paperName = "在屏幕上改过";
  work.paperModel->rightCount = "3";
  work.questionModel->userAttributes->userResult = "C";
  queue(work);
  waitForQueue();
  EXPECT_EQ(paperColumn("isCommit"), "1");
  EXPECT_EQ(paperColumn("PaperName"), "期中练习");
  EXPECT_EQ(paperColumn("rightCount"), "");
  EXPECT_EQ(QuestionUserAttributes::GetQuestionUserAttributesFromSQLFromPaperID(kPaper, "103", "7", "0")
                ->userResult,
            "A");
  // The screen's copies change on the main run loop.
  EXPECT_EQ(work.paperModel->isCommit, "0");
  platform::RunLoop::main().runPending();
  EXPECT_EQ(work.paperModel->isCommit, "1");
  EXPECT_EQ(work.questionModel->userAttributes->isCommit, "1");
}

// An answer that cannot be sent waits 1 s, then twice as long after each failure up to 5 minutes;
// a reply from the service starts the count again.
TEST_F(AnswerUploadTest, RetriesPauseLongerEachTimeAndAReplyResetsThePause) {
  standin_.script("/exam/answer", StandinScript::dropped(), true);
  queue(item(answered("101", "A"), false));
  waitForQueue();
  ASSERT_EQ(sent(), 1u);
  const std::vector<std::chrono::seconds> pauses = {1s, 2s, 4s, 8s, 16s, 32s, 64s, 128s, 256s, 300s, 300s};
  for (auto pause : pauses) {
    SCOPED_TRACE(pause.count());
    const auto before = sent();
    time_.advance(pause - 1ms);
    waitForQueue();
    EXPECT_EQ(sent(), before) << "sent before its pause had passed";
    time_.advance(1ms);
    waitForQueue();
    EXPECT_EQ(sent(), before + 1);
    EXPECT_EQ(AnswerUploadBackoff::shared().waitingCount(), 1u);
  }

  // The service answers: the answer is committed and the next failure waits 1 s again.
  standin_.server().clearScripts();
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"));
  time_.advance(300s);
  waitForQueue();
  EXPECT_EQ(storedCommit("101"), "1");
  EXPECT_EQ(AnswerUploadBackoff::shared().waitingCount(), 0u);
  EXPECT_EQ(AnswerUploadBackoff::shared().nextPause(), AnswerUploadBackoff::kFirstPause);

  standin_.script("/exam/answer", StandinScript::dropped());
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"));
  queue(item(answered("103", "B"), false));
  waitForQueue();
  const auto before = sent();
  time_.advance(1s);
  waitForQueue();
  EXPECT_EQ(sent(), before + 1);
  EXPECT_EQ(storedCommit("103"), "1");
}

// Answers queued or waiting for their retry when their pupil logs out and another signs in stay
// unsent: nothing goes out under the next pupil.
TEST_F(AnswerUploadTest, AnswersOfAPupilWhoIsNoLongerSignedInStayUnsent) {
  struct Row {
    const char* name;
    bool retried;  // the answer failed once and waits for its retry when the pupil changes
  };
  for (const Row& row : {Row{"queued", false}, Row{"retried", true}}) {
    SCOPED_TRACE(row.name);
    standin_.server().clearRequests();
    standin_.server().clearScripts();
    signIn("7", "7");
    if (row.retried) {
      standin_.script("/exam/answer", StandinScript::dropped());
      queue(item(answered("101", "A"), false));
      waitForQueue();
      ASSERT_EQ(sent(), 1u);
      signIn("8", "7");
      time_.advance(1s);
    } else {
      auto work = item(answered("101", "A"), false);
      signIn("8", "7");
      queue(std::move(work));
    }
    waitForQueue();
    EXPECT_EQ(sent(), row.retried ? 1u : 0u);
    EXPECT_EQ(storedCommit("101"), "0");
    AnswerUploadBackoff::shared().cancelAll();
  }
}

// An answer that keeps failing waits on the clock: answers given meanwhile are sent at once.
TEST_F(AnswerUploadTest, FreshAnswersAreNotHeldBehindARetry) {
  standin_.script("/exam/answer", StandinScript::dropped());
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"), true);
  queue(item(answered("101", "A"), false));
  waitForQueue();
  ASSERT_EQ(AnswerUploadBackoff::shared().waitingCount(), 1u);
  queue(item(answered("C1a", "B", "C1"), false));
  queue(item(answered("C1b", "C", "C1"), false));
  waitForQueue();
  EXPECT_EQ(storedCommit("C1a"), "1");
  EXPECT_EQ(storedCommit("C1b"), "1");
  EXPECT_EQ(storedCommit("101"), "0");
  time_.advance(1s);
  waitForQueue();
  EXPECT_EQ(storedCommit("101"), "1");
  EXPECT_EQ(sent(), 4u);
}

// The service closes a paper on its finishing answer: that answer waits while other answers of its
// paper wait for their retry, and goes once they have been answered. Other papers' retries do not
// hold it.
TEST_F(AnswerUploadTest, APapersFinishingAnswerWaitsForTheRetriesOfItsPaper) {
  storePaper("800002", "201");
  standin_.script("/exam/answer", StandinScript::dropped());
  standin_.script("/exam/answer", StandinScript::dropped());
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"), true);
  queue(item(answered("201", "A", "0", "800002"), false));
  queue(item(answered("101", "A"), false));
  waitForQueue();
  ASSERT_EQ(AnswerUploadBackoff::shared().waitingCount(), 2u);
  queue(item(answered("C1a", "B", "C1"), false));
  queue(item(answered("103", "C"), true));
  waitForQueue();
  EXPECT_EQ(sent(), 3u);
  EXPECT_EQ(AnswerUploadBackoff::shared().heldCount(), 1u);
  EXPECT_EQ(paperColumn("isCommit"), "0");

  time_.advance(1s);  // 800002's retry
  waitForQueue();
  EXPECT_EQ(AnswerUploadBackoff::shared().heldCount(), 1u);
  time_.advance(1s);  // 800001's retry, then its finishing answer
  waitForQueue();
  std::vector<std::string> order;
  for (const auto& r : standin_.requestsTo("/exam/answer")) order.push_back(r.json()["questionId"]);
  EXPECT_EQ(order, (std::vector<std::string>{"201", "101", "C1a", "201", "101", "103"}));
  EXPECT_EQ(AnswerUploadBackoff::shared().heldCount(), 0u);
  EXPECT_EQ(paperColumn("isCommit"), "1");
  EXPECT_EQ(storedCommit("101"), "1");
}

// The body from a stored record: a given-up answer goes out empty and unconfirmed; "finish" follows
// the position given.
TEST_F(AnswerUploadTest, BodyFromTheStoredRecord) {
  struct Case {
    const char* userResult;
    int index;
    const char* answer;
    const char* isConfirm;
    const char* finish;
  };
  const std::vector<Case> cases = {
      {"不会", 0, "", "0", "0"},
      {"A,C", 1, "A,C", "1", "0"},
      {"Y", 2, "Y", "1", "1"},
      {R"([{"num":"1","answer":"x"}])", 2, R"([{"num":"1","answer":"x"}])", "1", "1"},
  };
  auto paper = Paper::GetPaperArrayFromSQLFrom({{"paperID", kPaper}}, false).at(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.userResult);
    auto q = answered("101", c.userResult);
    q->userAttributes->isRight = "0";
    auto body = QuestionUserAttributes::uploadQuestionAnswer(*q, *paper, "t-1", c.index);
    const nlohmann::ordered_json expected = {
        {"questionId", "101"}, {"paperId", kPaper},  {"answer", c.answer},  {"isConfirm", c.isConfirm},
        {"thinksecond", "0"},  {"doingsecond", "0"}, {"examtime", "0"},     {"finish", c.finish},
        {"isright", "0"},      {"longanswer", ""},   {"accessToken", "t-1"}};
    EXPECT_EQ(body, expected);
  }
}

// The synchronisation gives each answer its question's place in the paper: the answer that finishes
// the paper (its last question, or the last part of a compound last question) says "finish" "1",
// goes after the paper's others and commits the paper.
TEST_F(AnswerUploadTest, TheSynchronisationSendsEachAnswerWithItsPlaceInThePaper) {
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"), true);
  answered("103", "A");
  answered("C1b", "B", "C1");
  answered("101", "C");
  answered("C1a", "D", "C1");
  // The compound question as the last of a paper.
  storePaper("800002", "101,C1");
  answered("C1b", "E", "C1", "800002");
  answered("C1a", "F", "C1", "800002");
  // A question that is not in the paper never finishes it.
  storePaper("800003", "101");
  answered("999", "G", "0", "800003");

  auto papers = Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID("7");
  ASSERT_EQ(papers.size(), 3u);
  QuestionUserAttributes::UploadAnswerFormAPIAtPaperArray(papers, kToken);

  std::vector<std::string> order;
  for (const auto& r : standin_.requestsTo("/exam/answer")) {
    auto body = r.json();
    order.push_back(body["paperId"].get<std::string>() + "/" + body["questionId"].get<std::string>() + "/" +
                    body["finish"].get<std::string>());
    EXPECT_EQ(body["accessToken"], kToken);
  }
  const std::vector<std::string> expected = {"800001/C1b/0", "800001/101/0", "800001/C1a/0", "800001/103/1",
                                             "800002/C1a/0", "800002/C1b/1", "800003/999/0"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(paperColumn("isCommit", "800001"), "1");
  EXPECT_EQ(paperColumn("isCommit", "800002"), "1");
  EXPECT_EQ(paperColumn("isCommit", "800003"), "0");
}

// A paper the paper list marked for a fresh download has no question ids until the download fetches
// them again: its answers wait for a synchronisation that knows their places, so that the answer
// that finishes the paper is never taken by the service as an ordinary one and the paper left open.
TEST_F(AnswerUploadTest, AnswersOfAPaperWithoutItsQuestionIdsWaitForThem) {
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"), true);
  answered("101", "A");
  answered("103", "C");
  Paper::UpdatePaperToSQLFormDictionary({{"questionIDs", ""}, {"hasQuestion", "0"}, {"hasAllQues", "0"}},
                                        kPaper, "7");
  QuestionUserAttributes::UploadAnswerFormAPIAtPaperArray(
      Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID("7"), kToken);
  EXPECT_EQ(sent(), 0u);
  EXPECT_EQ(storedCommit("103"), "0");

  // The download has fetched the ids again: the next synchronisation sends both and closes the paper.
  Paper::UpdatePaperQuestionIDs("101,C1,103", "7", kPaper);
  QuestionUserAttributes::UploadAnswerFormAPIAtPaperArray(
      Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID("7"), kToken);
  std::vector<std::string> finish;
  for (const auto& r : standin_.requestsTo("/exam/answer")) {
    finish.push_back(r.json()["questionId"].get<std::string>() + "/" + r.json()["finish"].get<std::string>());
  }
  EXPECT_EQ(finish, (std::vector<std::string>{"101/0", "103/1"}));
  EXPECT_EQ(storedCommit("103"), "1");
  EXPECT_EQ(paperColumn("isCommit"), "1");
}

// A direct send that fails waits for its retry on the clock; the synchronisation goes on.
TEST_F(AnswerUploadTest, TheSynchronisationDoesNotWaitForARetry) {
  standin_.script("/exam/answer", StandinScript::dropped());
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"ok"})"), true);
  answered("101", "A");
  answered("C1a", "B", "C1");
  QuestionUserAttributes::UploadAnswerFormAPIAtPaperArray(
      Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID("7"), kToken);
  EXPECT_EQ(storedCommit("101"), "0");
  EXPECT_EQ(storedCommit("C1a"), "1");
  EXPECT_EQ(AnswerUploadBackoff::shared().waitingCount(), 1u);
  time_.advance(1s);
  waitForQueue();
  EXPECT_EQ(storedCommit("101"), "1");
}

class AnswerUploadConcurrencyTest : public AnswerUploadTest {};

// The synchronisation's direct sends, the queue's sends and the retries of both run at once, half of
// the requests failing: in the end every answer and both papers are committed.
TEST_F(AnswerUploadConcurrencyTest, DirectQueuedAndRetriedSendsTogether) {
  for (int i = 0; i < 12; ++i) {
    standin_.script("/exam/answer",
                    i % 2 == 0 ? StandinScript::dropped() : StandinScript::text(R"({"msg":"ok"})"));
  }
  standin_.script("/exam/answer", StandinScript::text(R"({"msg":"此题已提交过"})"), true);
  std::vector<std::string> ids;
  for (int i = 0; i < 8; ++i) ids.push_back("30" + std::to_string(i));
  storePaper("800002", platform::text::join(ids, ","));
  for (const auto& id : ids) answered(id, "A", "0", "800002");
  std::vector<UploadWorkItem> screen;
  for (const auto& [id, parent] : std::vector<std::pair<const char*, const char*>>{
           {"101", "0"}, {"C1a", "C1"}, {"C1b", "C1"}, {"103", "0"}}) {
    screen.push_back(item(answered(id, "B", parent), std::string(id) == "103"));
  }

  std::thread synchronisation([] {
    QuestionUserAttributes::UploadAnswerFormAPIAtPaperArray(
        Paper::GetUnComitPaperArrayAndUnComitQuestionFromUserID("7"), kToken);
  });
  for (auto& work : screen) queue(work);
  synchronisation.join();
  for (int round = 0;
       round < 20 && count("select count(*) from QuestionUserAttributes where isCommit='0'") > 0; ++round) {
    time_.advance(AnswerUploadBackoff::kLongestPause);
    waitForQueue();
  }
  platform::RunLoop::main().runPending();
  EXPECT_EQ(count("select count(*) from QuestionUserAttributes where isCommit='0'"), 0);
  EXPECT_EQ(paperColumn("isCommit", "800001"), "1");
  EXPECT_EQ(paperColumn("isCommit", "800002"), "1");
  for (const auto& work : screen) EXPECT_EQ(work.questionModel->userAttributes->isCommit, "1");
}

}  // namespace
}  // namespace zorbe::test
