// The answering screen's extras fed every bad reply: the note the pupil publishes from the note
// editor, the thumbs-up on the question page and the error report from its form. The demo pupil
// has a homework paper with a teacher's comment on its first question, opens it from the mission
// centre's tile and answers that question; each case then uses one extra on it.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "answering/CorrectViewController.h"
#include "answering/PaperViewController.h"
#include "answering/PartAnswerHtml.h"
#include "answering/QuestionFeedbackRequests.h"
#include "app/DataBase.h"
#include "app/Single.h"
#include "app/SqlStatement.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionExpand.h"
#include "content/QuestionExpandTool.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/text/Text.h"
#include "platform/time/Time.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "standin/StandinPapers.h"
#include "sync/DownLoadAndUpdateService.h"
#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* kPupil = "10001";  // the stand-in's demo pupil
constexpr long long kQuestion = 900101;  // a single choice of the bank
constexpr const char* kTyped = "记得画数轴";

// The homework paper prepare gave; the cases work on its first question.
std::string& paperID() {
  static std::string id;
  return id;
}

std::shared_ptr<PaperViewController> answeringScreen() {
  auto centre = Single::sharedSingle().missionCenterVC;
  auto* navigation = centre ? centre->navigationController() : nullptr;
  return navigation ? std::dynamic_pointer_cast<PaperViewController>(navigation->topViewController())
                    : nullptr;
}

// Runs the loop and the clock until `done` (the opener pauses, the pages load off the main thread).
bool runUntil(ScreenRepliesTest& test, const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) {
    platform::RunLoop::main().runUntil(done, 50ms);
    if (!done()) test.advance(0.1);
  }
  return done();
}

void settle(ScreenRepliesTest& test, PaperViewController& screen) {
  for (int round = 0; round < 3; ++round) {
    runUntil(test, [&] {
      return !(screen.paperWebView && screen.paperWebView->isLoading()) &&
             !(screen.bigQuestionBodyWebView && screen.bigQuestionBodyWebView->isLoading());
    });
    platform::waitForGlobalQueues();
    test.runPending();
  }
}

// The error-report form when it shows (presented by the root of the screen's containers).
std::shared_ptr<CorrectViewController> shownForm(ScreenRepliesTest& test) {
  for (auto shown = test.root(); shown; shown = shown->presentedViewController()) {
    if (auto form = std::dynamic_pointer_cast<CorrectViewController>(shown)) return form;
  }
  return nullptr;
}

// One stored text column of one row (nullopt for NULL or no row) and its write-back.
std::optional<std::string> column(const std::string& table, const std::string& name, const std::string& where,
                                  const std::vector<std::string>& values) {
  SqlStatement statement(DataBase::openDB(), "select " + name + " from " + table + " where " + where);
  for (std::size_t i = 0; i < values.size(); ++i) statement.bind(static_cast<int>(i + 1), values[i]);
  if (!statement.next() || statement.isNull(0)) return std::nullopt;
  return statement.text(0);
}
void setColumn(const std::string& table, const std::string& name, const std::optional<std::string>& value,
               const std::string& where, const std::vector<std::string>& values) {
  SqlStatement statement(DataBase::openDB(), "update " + table + " set " + name + "=? where " + where);
  if (value) {
    statement.bind(1, *value);
  } else {
    statement.bindNull(1);
  }
  for (std::size_t i = 0; i < values.size(); ++i) statement.bind(static_cast<int>(i + 2), values[i]);
  EXPECT_TRUE(statement.run()) << "put back " << table << "." << name;
}

const std::string kNoteRow = "currentPaperID=? and currentQuestionID=? and userID=?";
const std::string kRecordRow = "paperID=? and questionID=? and userID=?";
std::vector<std::string> rowOfTheQuestion() { return {paperID(), std::to_string(kQuestion), kPupil}; }

// The demo pupil signs in with homework waiting (a teacher's comment on its first question), opens
// it from its tile and answers the first question; the answer's upload ends before the cases.
void openAnsweredHomework(ScreenRepliesTest& test) {
  standin::StandinPapers::Homework homework;
  homework.userID = kPupil;
  homework.paperName = "作业一";
  homework.questionIDs = {kQuestion, 900112};
  homework.remarks = {{kQuestion, "注意数轴的方向"}};
  const auto given =
      standin::StandinPapers::giveHomework(test.standin.server().store(), homework, platform::time::now());
  ASSERT_TRUE(given);
  paperID() = std::to_string(*given);
  test.signInDemoPupil();
  ASSERT_TRUE(runUntil(test, [] { return !DownLoadAndUpdateService::isRunning(); }));
  ASSERT_TRUE(runUntil(test, [] {
    return !Paper::GetPaperArrayFromSQLFrom({{"paperID", paperID()}, {"userID", kPupil}}, false).empty();
  }));
  platform::waitForGlobalQueues();
  test.runPending();
  test.drive("tap 作业一");
  ASSERT_TRUE(runUntil(test, [] { return answeringScreen() != nullptr; }));
  auto screen = answeringScreen();
  settle(test, *screen);
  test.drive("page clickOptions {\"option\":\"1\"}");
  test.drive("tap dh_tijiao_jt.png");
  ASSERT_TRUE(runUntil(test, [&] { return !test.standin.requestsTo("/exam/answer").empty(); }));
  Single::sharedSingle().uploadQuestionUserAttributesQueue()->waitUntilAllOperationsAreFinished();
  settle(test, *screen);
  ASSERT_EQ(screen->currentBigQuestion->questionID, std::to_string(kQuestion));
  // The comment came with the synchronisation: the question's note row is there, without a note.
  ASSERT_EQ(column("t_question_expand", "beizhuContent", kNoteRow, rowOfTheQuestion()),
            std::optional<std::string>(QuestionExpand::kAbsent));
}

// Runs the loop until the screen's rating or report requests have ended after one went out, and
// returns the overlay's text then ("" when none shows).
std::string feedbackOverlay(ScreenRepliesTest& test, PaperViewController& screen,
                            const ServiceEndpoint& endpoint, std::size_t sentBefore) {
  EXPECT_TRUE(test.waitFor([&] {
    return test.standin.requestsTo(endpoint.path).size() > sentBefore &&
           screen.feedbackRequests()->inFlight() == 0;
  })) << "the request did not end";
  test.runPending();
  auto hud = platform::ProgressHUD::HUDForView(*screen.view());
  return hud && hud->isShowing() ? hud->labelText() : std::string();
}

// A reply the screen shows the fixed refusal for: every bad reply that arrives whole (none carries
// a text "msg"); the transport failures tell of the network.
std::string expectedFeedbackText(const BadReply& bad) {
  return bad.kind == Kind::transport ? QuestionFeedbackRequests::kNetworkFailureText
                                     : QuestionFeedbackRequests::kRefusedText;
}

// --- the note ---

// The pupil opens the menu, the note editor, types a note and publishes it. The note is stored
// as typed and stays unsent (to go with the next synchronisation) whatever the reply; nothing is
// shown. The stored text is then cleared again so that the next case can write a note.
std::optional<std::string> publishNote(ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
                                       const BadReply&) {
  auto screen = answeringScreen();
  EXPECT_TRUE(screen);
  if (!screen) return std::nullopt;
  const auto row = rowOfTheQuestion();
  const auto before = column("t_question_expand", "beizhuContent", kNoteRow, row);
  const auto sentBefore = test.standin.requestsTo(endpoint.path).size();
  test.drive("tap list_icon");
  test.advance(0.3);
  test.drive("tap beizhu_icon");
  test.drive(std::string("type #noteTextView ") + kTyped);
  test.drive("tap 发布");
  EXPECT_TRUE(test.waitFor([&] { return test.standin.requestsTo(endpoint.path).size() > sentBefore; }));
  Single::sharedSingle().uploadBeizhuQueue()->waitUntilAllOperationsAreFinished();
  platform::waitForGlobalQueues();
  test.runPending();
  EXPECT_EQ(QuestionExpandTool::notesBeingSent(), 0u);

  const auto note = QuestionExpandTool::getQuestionExpandWithPaperID(paperID(), std::to_string(kQuestion));
  EXPECT_EQ(note->beizhuContent, PartAnswerHtml::paragraph(kTyped));
  EXPECT_FALSE(note->commitBeizhu) << "a note marked sent on a bad reply";
  bool waiting = false;
  for (const auto& unsent : QuestionExpandTool::allNeedUplodQuestionExpands())
    waiting = waiting || unsent->currentQuestionID == std::to_string(kQuestion);
  EXPECT_TRUE(waiting) << "the note is not left to be sent again";
  EXPECT_EQ(test.shownAlertMessage(), "");
  EXPECT_EQ(test.overlayText(), "");
  EXPECT_FALSE(screen->inputBgView) << "the editor stayed open";

  test.drive("tap list_icon");
  test.advance(0.3);
  setColumn("t_question_expand", "beizhuContent", before, kNoteRow, row);
  return std::nullopt;
}

// --- the rating ---

// The pupil gives the question a thumbs-up on its page. The count goes up and the question is
// marked rated at once, and both stay whatever the reply (the rating is kept for good); the
// overlay tells of the failure. The count and the mark are then put back so that the next case
// can rate again.
std::optional<std::string> rateQuestion(ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
                                        const BadReply& bad) {
  auto screen = answeringScreen();
  EXPECT_TRUE(screen);
  if (!screen) return std::nullopt;
  auto question = screen->currentBigQuestion;
  const std::vector<std::string> questionRow = {std::to_string(kQuestion)};
  const auto row = rowOfTheQuestion();
  const auto ding = column("Question", "ding", "questionID=?", questionRow);
  const auto rated = column("QuestionUserAttributes", "isDingCai", kRecordRow, row);
  const std::string shownDing = question->ding, shownRated = question->userAttributes->isDingCai;
  const auto sentBefore = test.standin.requestsTo(endpoint.path).size();

  test.drive("page doDing {}");
  const auto shown = feedbackOverlay(test, *screen, endpoint, sentBefore);
  EXPECT_EQ(shown, expectedFeedbackText(bad));

  const auto raised = std::to_string(platform::text::intValue(ding.value_or("0")) + 1);
  EXPECT_EQ(question->ding, raised);
  EXPECT_EQ(column("Question", "ding", "questionID=?", questionRow), std::optional<std::string>(raised));
  EXPECT_EQ(column("QuestionUserAttributes", "isDingCai", kRecordRow, row), std::optional<std::string>("1"));
  EXPECT_EQ(answeringScreen(), screen);

  setColumn("Question", "ding", ding, "questionID=?", questionRow);
  setColumn("QuestionUserAttributes", "isDingCai", rated, kRecordRow, row);
  question->ding = shownDing;
  question->userAttributes->isDingCai = shownRated;
  return shown;
}

// --- the error report ---

// The pupil opens the error-report form from the question page, ticks "其他" and submits. The
// form closes, the overlay tells of the failure, and nothing is stored.
std::optional<std::string> reportError(ScreenRepliesTest& test, const ServiceEndpoint& endpoint,
                                       const BadReply& bad) {
  auto screen = answeringScreen();
  EXPECT_TRUE(screen);
  if (!screen) return std::nullopt;
  const auto sentBefore = test.standin.requestsTo(endpoint.path).size();
  test.drive("page jiuCuo {}");
  EXPECT_TRUE(runUntil(test, [&] { return shownForm(test) != nullptr; })) << "no form";
  test.advance(platform::ViewController::kTransitionDuration);
  test.drive("tap 其他");
  test.drive("tap 提交");
  const auto shown = feedbackOverlay(test, *screen, endpoint, sentBefore);
  EXPECT_EQ(shown, expectedFeedbackText(bad));
  test.advance(platform::ViewController::kTransitionDuration);
  EXPECT_FALSE(shownForm(test)) << "the form stayed open";
  EXPECT_EQ(answeringScreen(), screen);
  const auto sent = test.standin.requestsTo(endpoint.path);
  if (!sent.empty()) {
    EXPECT_EQ(platform::text::valueText(sent.back().json(), "errortype"), "4,");
  }
  return shown;
}

}  // namespace

const ScreenCallers& answeringScreenCallers() {
  static const ScreenCallers callers = {
      {"exam_updatelonganswer", {openAnsweredHomework, publishNote}},
      {"exam_questiongoodbad", {openAnsweredHomework, rateQuestion}},
      {"exam_errquestionback", {openAnsweredHomework, reportError}},
  };
  return callers;
}

}  // namespace zorbe::test
