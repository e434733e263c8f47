/*
 * Drives the answering screen through page turns, swipes and divider drags, and checks which page
 * lies on top, where the views end up and what the title says. Each test opens a stored paper,
 * starts a move on the screen and, where the finished turn matters, calls advance with the turn's
 * duration before it looks. Checks placed before that call describe the screen while the turn is
 * still running. The rows of the swipe test share one screen and one paper, so their order counts;
 * the divider rows open a fresh screen each time.
 */
#include "app/NavHeaderView.h"
#include "tests/answering/AnsweringFixture.h"

namespace zorbe::test {
namespace {

using platform::Rect;

class PaperViewControllerTurnsTest : public AnsweringTest {
 protected:
  // Writes straight into the question the screen holds, without going through the page. A mark of
  // "0" or "1" lets a left swipe pass, while "-1" on a written answer holds it back.
  static void answer(const std::shared_ptr<Question>& question, const char* result, const char* mark) {
    question->userAttributes->userResult = result;
    question->userAttributes->isRight = mark;
  }
  // Where the screen is: question index, sub-question index.
  static std::pair<long long, long long> at(const PaperViewController& screen) {
    return {screen.indexOfCurrentBigQuestion, screen.indexOfCurrentSmallQuestion};
  }
};

TEST_F(PaperViewControllerTurnsTest, ATurnPutsTheNewPageOverTheOldOneUntilItEnds) {
  auto screen = open(storedPaper({kSingle, kMultiple, kTrueFalse}), 1);
  auto first = screen->paperWebView;
  screen->nextBigQuestion();
  auto second = screen->paperWebView;
  // A turn brings in a web view of its own; were the old one reused, the order checks below would
  // mean nothing.
  ASSERT_NE(first, second);
  // The new page went in beneath every view; the turn exchanged the first two.
  const auto& subviews = screen->view()->subviews();
  EXPECT_EQ(subviews[0], first);
  EXPECT_EQ(subviews[1], second);
  EXPECT_FALSE(screen->nextOrDoneButton->isUserInteractionEnabled());
  EXPECT_FALSE(screen->lastButton->isUserInteractionEnabled());
  // The title still names the old question here, and changes to "2/3" only once the turn has
  // ended.
  EXPECT_EQ(screen->navView->titleLabel->text, "1/3");
  // A later page is as high as the screen less the header and the answer bar.
  EXPECT_EQ(second->frame(), (Rect{0, 59, 320, 465}));
  advance(PaperViewController::kTurnDuration);
  EXPECT_EQ(screen->navView->titleLabel->text, "2/3");
  EXPECT_FALSE(first->superview());
  EXPECT_EQ(screen->view()->subviews()[0], second);
  EXPECT_TRUE(screen->nextOrDoneButton->isUserInteractionEnabled());
  EXPECT_TRUE(screen->lastButton->isUserInteractionEnabled());
  settle(*screen);
  EXPECT_EQ(names(*second).front(), "init");

  // A move during a turn first takes away the page the running turn still shows; the new turn
  // replaces the running one, so only the page of the last move stays.
  screen->nextBigQuestion();
  // Starts from question 1 with its turn to question 2 still running, so no advance may come
  // between these two calls. The second move leads back to question 1, on a page other than
  // `second`, which has already been taken away.
  screen->lastBigQuestion();
  EXPECT_FALSE(second->superview());
  advance(PaperViewController::kTurnDuration);
  std::size_t pages = 0;
  // Adds one for each web view among the direct subviews, so a page left behind by the replaced
  // turn would make the count 2.
  for (const auto& v : screen->view()->subviews()) pages += v->typeName() == "WebView";
  EXPECT_EQ(pages, 1u);
  EXPECT_TRUE(screen->paperWebView->superview());
  EXPECT_EQ(at(*screen), (std::pair<long long, long long>{1, 0}));
  EXPECT_EQ(screen->navView->titleLabel->text, "2/3");
}

TEST_F(PaperViewControllerTurnsTest, SwipesMoveOnlyPastAnsweredAndMarkedItems) {
  auto paper = storedPaper({kSingle, kSubjective, kCompound, kMultiple});
  auto screen = open(paper, 1);
  // The rows form one walk through the paper: each starts where the row before it ended, and
  // answers written by one row stay for the later ones. Moving or removing a row breaks the `from`
  // of those after it. The last row first steps to the second part itself, which is why it starts
  // at {2, 1} after a row that ended at {2, 0}.
  struct Case {
    const char* about;
    std::function<void()> prepare;
    platform::SwipeDirection direction;
    std::pair<long long, long long> from, to;
  } cases[] = {
      {"right on the first question", [] {}, platform::SwipeRight, {0, 0}, {0, 0}},
      {"left on an unanswered question", [] {}, platform::SwipeLeft, {0, 0}, {0, 0}},
      {"left on an answered choice",
       [&] { answer(paper->questionArray[0], "B", "0"); },
       platform::SwipeLeft,
       {0, 0},
       {1, 0}},
      {"left on a written answer not marked yet",
       [&] { answer(paper->questionArray[1], "[]", "-1"); },
       platform::SwipeLeft,
       {1, 0},
       {1, 0}},
      {"left on a written answer marked",
       [&] { paper->questionArray[1]->userAttributes->isRight = "1"; },
       platform::SwipeLeft,
       {1, 0},
       {2, 0}},
      {"left on an answered first part",
       [&] { answer(paper->questionArray[2]->smallQuestionArray[0], "A", "1"); },
       platform::SwipeLeft,
       {2, 0},
       {2, 1}},
      {"left on an answered last part",
       [&] { answer(paper->questionArray[2]->smallQuestionArray[1], "Y", "0"); },
       platform::SwipeLeft,
       {2, 1},
       {3, 0}},
      {"left on the paper's last question",
       [&] { answer(paper->questionArray[3], "A", "0"); },
       platform::SwipeLeft,
       {3, 0},
       {3, 0}},
      {"right from the question after a compound one", [] {}, platform::SwipeRight, {3, 0}, {2, 0}},
      {"right from a later part", [&] { screen->nextSmallQuestion(); }, platform::SwipeRight, {2, 1}, {2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    c.prepare();
    // Lets a turn begun by `prepare` finish, as in the last row, so that the swipe meets a screen
    // at rest.
    advance(PaperViewController::kTurnDuration);
    // Stops the test here, since every later row depends on the place this one starts from.
    ASSERT_EQ(at(*screen), c.from);
    auto& recognizer = c.direction == platform::SwipeLeft ? *screen->pageSwipeLeft : *screen->pageSwipeRight;
    recognizer.swipe(c.direction);
    advance(PaperViewController::kTurnDuration);
    EXPECT_EQ(at(*screen), c.to);
  }
  // The body page's swipes move the same way.
  screen->bodySwipeLeft->swipe(platform::SwipeLeft);
  advance(PaperViewController::kTurnDuration);
  // The table ended at {2, 0}, and that first part was answered in an earlier row, so the swipe
  // may pass to {2, 1}.
  EXPECT_EQ(at(*screen), (std::pair<long long, long long>{2, 1}));
}

TEST_F(PaperViewControllerTurnsTest,
       PreviousFromACompoundQuestionsFirstPartShowsTheQuestionBeforeFromItsFirstPart) {
  // The last argument opens the paper at question 1, the compound one. Its two parts make the walk
  // {1, 0}, {1, 1}, {2, 0}; going back then lands on {1, 0} and not on the part last seen, {1, 1}.
  auto screen = open(storedPaper({kSingle, kCompound, kMultiple}), 1, 1);
  screen->nextSmallQuestion();
  advance(PaperViewController::kTurnDuration);
  screen->nextSmallQuestion();  // past the last part: the next question, from its first part
  advance(PaperViewController::kTurnDuration);
  EXPECT_EQ(at(*screen), (std::pair<long long, long long>{2, 0}));
  screen->lastQuestion();
  advance(PaperViewController::kTurnDuration);
  EXPECT_EQ(at(*screen), (std::pair<long long, long long>{1, 0}));
}

TEST_F(PaperViewControllerTurnsTest, TheWrongQuestionReviewTitlesByThePositionInTheOriginalPaper) {
  auto paper = storedPaper({kSingle, kMultiple});
  paper->questionCount = "10";
  // The stored index counts from 0 and the title from 1, so "2" shows as 3 and "6" as 7. The total
  // comes from questionCount, 10, though only two questions are loaded.
  paper->questionArray[0]->userAttributes->indexOfWrongQuestion = "2";
  paper->questionArray[1]->userAttributes->indexOfWrongQuestion = "6";
  auto screen = open(paper, 7);
  EXPECT_EQ(screen->navView->titleLabel->text, "3/10");
  screen->nextBigQuestion();
  advance(PaperViewController::kTurnDuration);
  EXPECT_EQ(screen->navView->titleLabel->text, "7/10");
}

TEST_F(PaperViewControllerTurnsTest, TheDividerSnapsOpenOrClosedWhenAPageGetsTooSmall) {
  // 568 high: A = 153; the question page starts at y 353, 223 high; the body page 276 high.
  struct Case {
    const char* about;
    double drag;
    // The pane is the body page plus the 30 high divider. Dragging by 144 would leave the question
    // page 223 - 144 = 79, so it snaps to 150 and the body gets 350. Dragging by -50.4 stays
    // between the limits and gives whole numbers: body 225.6 becomes 226, page top 302.6 becomes
    // 303, page height 273.4 becomes 273.
    Rect pane, divider, body, page;
  } cases[] = {
      {"question page 79 high: the body opens",
       144,
       {0, 64, 320, 380},
       {0, 350, 320, 30},
       {0, 0, 320, 350},
       {0, 424, 320, 150}},
      {"body page 70 high: the body closes",
       -206,
       {0, 64, 320, 100},
       {0, 70, 320, 30},
       {0, 0, 320, 70},
       {0, 147, 320, 443}},
      {"between: as dragged",
       -50.4,
       {0, 64, 320, 256},
       {0, 226, 320, 30},
       {0, 0, 320, 226},
       {0, 303, 320, 273}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    auto screen = open(storedPaper({kCompound, kSingle}, "84" + std::to_string(int(c.drag))), 1);
    screen->downPan->pan(platform::GestureState::Changed, {}, {0, c.drag});
    // Ends with no translation of its own, so the result must come from where the Changed step
    // left the divider.
    screen->downPan->pan(platform::GestureState::Ended, {}, {0, 0});
    advance(1);
    EXPECT_EQ(screen->BigQuestionBodyView->frame(), c.pane);
    EXPECT_EQ(screen->downButton->frame(), c.divider);
    EXPECT_EQ(screen->bigQuestionBodyWebView->frame(), c.body);
    EXPECT_EQ(screen->paperWebView->frame(), c.page);
    // Takes this row's screen off the stack before the next row opens another.
    nav->popViewControllerAnimated(false);
  }
}

TEST_F(PaperViewControllerTurnsTest, ADraggedDividerCarriesOverToTheNextPartAndResetsOnTheFirstPart) {
  auto screen = open(storedPaper({kCompound, kSingle}), 1);
  screen->downPan->pan(platform::GestureState::Changed, {}, {0, -50});
  screen->downPan->pan(platform::GestureState::Ended, {}, {0, 0});
  const Rect dragged = screen->paperWebView->frame();
  screen->nextSmallQuestion();
  // Read while the turn is still running: the new page has the dragged frame from the start, not
  // only once it has settled.
  EXPECT_EQ(screen->paperWebView->frame(), dragged);
  advance(PaperViewController::kTurnDuration);
  screen->nextSmallQuestion();  // the plain question after it
  advance(PaperViewController::kTurnDuration);
  screen->lastBigQuestion();  // back to the compound question's first part: laid out afresh
  EXPECT_EQ(screen->paperWebView->frame(), (Rect{0, 353, 320, 223}));
  EXPECT_EQ(screen->BigQuestionBodyView->frame(), (Rect{0, 64, 320, 306}));
}

}  // namespace
}  // namespace zorbe::test
