// Ratings, error reports and the video share on the answering screen, against the stand-in.
#include "answering/QuestionFeedbackRequests.h"
#include "platform/ui/ProgressHUD.h"
#include "standin/StandinAccounts.h"
#include "tests/answering/AnsweringFixture.h"
#include "tests/support/StandinFixture.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;

class QuestionFeedbackTest : public AnsweringTest {
 protected:
  QuestionFeedbackTest() {
    database_.config()->setAccessToken(
        standin::StandinAccounts::issueToken(standin.server().store(), "10001"));
  }
  // The bodies the stand-in received on a path.
  std::vector<ordered_json> bodies(const std::string& path) const {
    std::vector<ordered_json> out;
    for (const auto& request : standin.requestsTo(path)) out.push_back(ordered_json::parse(request.body));
    return out;
  }
  // Runs the loop until the screen's overlay shows; its text ("" when none came).
  std::string overlayText(PaperViewController& screen) {
    platform::RunLoop::main().runUntil([&] {
      auto hud = platform::ProgressHUD::HUDForView(*screen.view());
      return hud && hud->isShowing();
    });
    auto hud = platform::ProgressHUD::HUDForView(*screen.view());
    return hud ? hud->labelText() : std::string("<none>");
  }
  void send(PaperViewController& screen, const std::string& name) {
    ASSERT_TRUE(screen.paperWebView->headlessPageHost()->sendToNative(name, ordered_json::object()));
    runPending();
  }
  // The last message of a name posted to the question page.
  static ordered_json lastPosted(PaperViewController& screen, const std::string& name) {
    ordered_json found;
    for (const auto& m : screen.paperWebView->headlessPageHost()->messages())
      if (m.name == name) found = m.value;
    return found;
  }

  StandinFixture standin;
};

// A thumbs-down on a sub-question rates its compound question: its count goes up at once in memory,
// in the database and in the page, its answer record is marked rated, and the service hears the
// compound question's id. The same paper opened again cannot be rated a second time.
TEST_F(QuestionFeedbackTest, ASubQuestionRatesItsCompoundQuestionOnce) {
  auto paper = storedPaper({kCompound, kSingle});
  paper->questionArray[0]->cai = "4";
  Question::UpdateQuestionToSQLFormQuestion(*paper->questionArray[0]);
  auto screen = open(paper, 1);
  send(*screen, "doCai");
  EXPECT_EQ(lastPosted(*screen, "showCai"),
            (ordered_json{{"num", "<img src=\"icon_cai.png\" WIDTH=\"15\" HEIGHT=\"15\"/> 5"},
                          {"isDingCai", "1"}}));
  EXPECT_EQ(paper->questionArray[0]->cai, "5");
  EXPECT_EQ(overlayText(*screen), "马上提交完成");
  const auto sent = bodies("/exam/questiongoodbad");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["questionid"], "900107");
  EXPECT_EQ(sent[0]["goodorbad"], "0");
  EXPECT_EQ(answerColumn("isDingCai", "900107"), "1");
  // The sub-question's own record is not the rated one.
  EXPECT_NE(answerColumn("isDingCai", paper->questionArray[0]->smallQuestionArray[0]->questionID), "1");

  nav->popViewControllerAnimated(false);
  screen.reset();
  auto again = open(loadedPaper("801"), 1);
  EXPECT_EQ(again->currentBigQuestion->cai, "5");
  send(*again, "doDing");
  runPending();
  EXPECT_EQ(bodies("/exam/questiongoodbad").size(), 1u);
  EXPECT_TRUE(lastPosted(*again, "showDing").value("isDingCai", "") == "1");
}

// In the wrong-question book (code 4) the rating is written alone: the answer the record holds in
// the database stays, whatever the drill's answer in memory.
TEST_F(QuestionFeedbackTest, TheWrongQuestionBookWritesTheRatingAlone) {
  auto paper = storedPaper({kSingle});
  paper->questionArray[0]->userAttributes->userResult = "A";
  QuestionUserAttributes::UpdateQuestionUserAttributesToSQLFormUserAttributes(
      *paper->questionArray[0]->userAttributes);
  auto screen = open(paper, 4);
  screen->currentBigQuestion->userAttributes->userResult = "B";
  const auto ding = platform::text::intValue(screen->currentBigQuestion->ding);
  send(*screen, "doDing");
  EXPECT_EQ(answerColumn("isDingCai", "900101"), "1");
  EXPECT_EQ(answerColumn("userResult", "900101"), "A");
  EXPECT_EQ(screen->currentBigQuestion->ding, std::to_string(ding + 1));
  EXPECT_EQ(overlayText(*screen), "马上提交完成");
  ASSERT_EQ(bodies("/exam/questiongoodbad").size(), 1u);
  EXPECT_EQ(bodies("/exam/questiongoodbad")[0]["goodorbad"], "1");
}

// What the overlay says for each reply of either request.
TEST_F(QuestionFeedbackTest, TheOverlayTellsHowEachReplyWent) {
  using standin::StandinScript;
  struct Row {
    const char* name;
    bool rating;
    StandinScript reply;
    const char* shown;
  };
  const Row rows[] = {
      {"rating accepted", true, StandinScript::json({{"msg", "你的评价已经发送成功"}}), "马上提交完成"},
      {"report accepted", false, StandinScript::json({{"msg", "纠错试题已经发送成功"}}), "提交成功"},
      {"another msg", true, StandinScript::json({{"msg", "你已经评价过这道题"}}), "你已经评价过这道题"},
      {"another msg of a report", false, StandinScript::json({{"msg", "试题不存在"}}), "试题不存在"},
      {"error object", true, StandinScript::json({{"error", "10002"}, {"msg", "token 无效"}}),
       "提交失败,请稍后再试"},
      {"error object of a report", false, StandinScript::json({{"error", "x"}}), "提交失败,请稍后再试"},
      {"HTML 500", true, StandinScript::text("<html><body>Internal Server Error</body></html>", 500),
       "提交失败,请稍后再试"},
      {"empty", false, StandinScript::text(""), "提交失败,请稍后再试"},
      {"msg not a text", true, StandinScript::json({{"msg", 1}}), "提交失败,请稍后再试"},
      {"array", true, StandinScript::json(ordered_json::array({"msg"})), "提交失败,请稍后再试"},
      {"dropped", false, StandinScript::dropped(), "网络异常,请检查网络"},
  };
  auto paper = storedPaper({kSingle});
  auto screen = open(paper, 1);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    platform::ProgressHUD::hideHUDForView(*screen->view(), false);
    standin.script(row.rating ? "/exam/questiongoodbad" : "/exam/errquestionback", row.reply);
    if (row.rating) {
      screen->currentBigQuestion->userAttributes->isDingCai = "0";
      send(*screen, "doDing");
    } else {
      screen->storeBtnClickedWithchosenResult("4,", "");
    }
    EXPECT_EQ(overlayText(*screen), row.shown);
  }
}

TEST_F(QuestionFeedbackTest, ATimedOutRequestTellsOfTheNetwork) {
  auto screen = open(storedPaper({kSingle}), 1);
  standin.script("/exam/errquestionback", standin::StandinScript::delayed(StandinFixture::pastTimeOut()));
  screen->storeBtnClickedWithchosenResult("0,", "x");
  EXPECT_EQ(overlayText(*screen), "网络异常,请检查网络");
}

// A reply that comes after the screen has gone reaches nobody; the request is cancelled with it.
TEST_F(QuestionFeedbackTest, AReplyAfterTheScreenClosedIsDropped) {
  auto screen = open(storedPaper({kSingle}), 1);
  standin.script("/exam/questiongoodbad", standin::StandinScript::delayed(std::chrono::milliseconds(300)));
  send(*screen, "doDing");
  ASSERT_EQ(screen->feedbackRequests()->inFlight(), 1u);
  std::weak_ptr<QuestionFeedbackRequests> requests = screen->feedbackRequests();
  std::weak_ptr<platform::View> view = screen->view();
  nav->popViewControllerAnimated(false);
  screen.reset();
  runPending();
  EXPECT_TRUE(requests.expired());
  platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_FALSE(platform::ProgressHUD::current());
}

// The report names the compound question whichever sub-question is shown, with the form's texts.
TEST_F(QuestionFeedbackTest, AReportNamesTheShownCompoundQuestion) {
  auto paper = storedPaper({kCompound});
  auto screen = open(paper, 1);
  screen->nextSmallQuestion();
  settle(*screen);
  ASSERT_EQ(screen->indexOfCurrentSmallQuestion, 1);
  screen->storeBtnClickedWithchosenResult("0,2,4,", "图看不清");
  EXPECT_EQ(overlayText(*screen), "提交成功");
  const auto sent = bodies("/exam/errquestionback");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["questionid"], "900107");
  EXPECT_EQ(sent[0]["errortype"], "0,2,4,");
  EXPECT_EQ(sent[0]["errorreason"], "图看不清");
  EXPECT_FALSE(sent[0].value("accessToken", "").empty());
}

// The video share adds the paper's subject and opens the friend list; without a friend list
// nothing opens.
TEST_F(QuestionFeedbackTest, TheVideoShareAddsTheSubjectAndOpensTheFriendList) {
  auto screen = open(storedPaper({kSingle}), 1);
  ordered_json payload{
      {"accessToken", "t"}, {"TargetResourceID", "0"}, {"ResourceID", "55"}, {"ResourceType", "3"}};
  screen->shareMovieToMyFriendWithDictionary(payload);
  EXPECT_EQ(payload["SubjectID"], "202");
  EXPECT_EQ(nav->topViewController(), screen);
  ordered_json given;
  bool fromShare = false;
  auto friends = std::make_shared<platform::ViewController>();
  screen->myFriendControllerFactory = [&](const ordered_json& postDic, bool share) {
    given = postDic;
    fromShare = share;
    return friends;
  };
  screen->shareMovieToMyFriendWithDictionary(payload);
  EXPECT_EQ(given, payload);
  EXPECT_TRUE(fromShare);
  advance(platform::ViewController::kTransitionDuration);
  EXPECT_EQ(nav->topViewController(), friends);
}

}  // namespace
}  // namespace zorbe::test
