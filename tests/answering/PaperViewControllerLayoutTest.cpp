#include "app/NavHeaderView.h"
#include "platform/kits/UsageStatistics.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/answering/AnsweringFixture.h"

namespace zorbe::test {
namespace {

using platform::Rect;

class PaperViewControllerLayoutTest : public AnsweringTest {
 protected:
  static std::string normalPicture(const platform::Button& button) {
    return button.imageForState(platform::ControlStateNormal).name();
  }
  void tapAlertButton(std::size_t index) {
    auto* alert = SIAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    alert->buttons.at(index)->tapFromUser();
    advance(1);
  }
};

TEST_F(PaperViewControllerLayoutTest, BackAsksBeforeLeavingForCodesThatAnswerAPaper) {
  for (int code = 0; code <= 8; ++code) {
    SCOPED_TRACE(code);
    const bool asks = code == 0 || code == 1 || code == 6 || code == 8;
    auto screen = open(storedPaper({kSingle, kMultiple}, "80" + std::to_string(code)), code);
    screen->currentPaperRightCount = 2;
    screen->back();
    advance(1);
    if (!asks) {
      EXPECT_FALSE(SIAlertView::currentAlertView());
      EXPECT_NE(nav->topViewController(), screen);
      EXPECT_EQ(paperColumn("rightCount", "80" + std::to_string(code)), "0");
      continue;
    }
    auto* alert = SIAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "                   退出本次答题?");
    ASSERT_EQ(alert->items.size(), 2u);
    EXPECT_EQ(alert->items[0].title, "是");
    EXPECT_EQ(alert->items[1].title, "否");
    tapAlertButton(1);  // 否
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_EQ(paperColumn("rightCount", "80" + std::to_string(code)), "0");
    screen->back();
    advance(1);
    tapAlertButton(0);  // 是
    EXPECT_NE(nav->topViewController(), screen);
    EXPECT_EQ(paperColumn("rightCount", "80" + std::to_string(code)), "2");
    SIAlertView::resetForTesting();
  }
}

TEST_F(PaperViewControllerLayoutTest, OpeningRecountsThePaperAndResetsThePaperCounter) {
  auto paper = storedPaper({kSingle, kCompound, kTrueFalse});
  // Answers already given: the single choice right, the first part of the compound question right.
  paper->questionArray[0]->userAttributes->userResult = "A";
  paper->questionArray[0]->userAttributes->isRight = "1";
  paper->questionArray[1]->smallQuestionArray[0]->userAttributes->userResult = "A";
  paper->questionArray[1]->smallQuestionArray[0]->userAttributes->isRight = "1";
  paper->questionArray[2]->userAttributes->isRight = "0";
  Single::sharedSingle().onePaperDoQuestionCount = 5;
  auto screen = open(paper, 1);
  EXPECT_EQ(paper->rightCount, "2");
  EXPECT_EQ(paper->allQuestionCount, "4");  // two plain questions and the two parts
  EXPECT_EQ(screen->currentPaperRightCount, 2);
  EXPECT_EQ(Single::sharedSingle().onePaperDoQuestionCount, 0);
  EXPECT_EQ(screen->navView->titleLabel->text, "1/3");
  // The first page reaches behind the answer bar; the body pane is hidden for a plain question.
  EXPECT_EQ(screen->paperWebView->frame(), (Rect{0, 59, 320, 519}));
  EXPECT_TRUE(screen->BigQuestionBodyView->isHidden());
  EXPECT_EQ(screen->view()->subviews().front(), screen->paperWebView);
  EXPECT_EQ(screen->bottomViewOne->frame(), (Rect{0, 524, 320, 44}));
  EXPECT_EQ(screen->bottomViewTwo->frame(), (Rect{0, 59, 320, 44}));
  EXPECT_EQ(screen->bottomViewTwo->alpha(), 0);
}

TEST_F(PaperViewControllerLayoutTest, ACompoundQuestionSplitsTheScreenIntoThirds) {
  struct Case {
    double height;
    Rect pane, divider, body, page;
  } cases[] = {
      {568, {0, 64, 320, 306}, {0, 276, 320, 30}, {0, 0, 320, 276}, {0, 353, 320, 223}},  // A = 153
      {480, {0, 64, 320, 248}, {0, 218, 320, 30}, {0, 0, 320, 218}, {0, 295, 320, 194}},  // A = 124
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    platform::Screen::mainScreen().setSize({320, c.height});
    auto screen = open(storedPaper({kSingle, kCompound}, "81" + std::to_string(int(c.height))), 1, 1);
    EXPECT_FALSE(screen->BigQuestionBodyView->isHidden());
    EXPECT_EQ(screen->BigQuestionBodyView->frame(), c.pane);
    EXPECT_EQ(screen->downButton->frame(), c.divider);
    EXPECT_EQ(screen->bigQuestionBodyWebView->frame(), c.body);
    EXPECT_EQ(screen->paperWebView->frame(), c.page);
    nav->popViewControllerAnimated(false);
  }
}

TEST_F(PaperViewControllerLayoutTest, TheAnswerBarFollowsTheItemsStateAndPlace) {
  struct Case {
    const char* about;
    int code;
    bool answered;
    bool lookEnabledWhenAnswered;
  } cases[] = {
      {"unanswered", 1, false, false},
      {"answered", 1, true, false},
      {"answered in the wrong-question book", 4, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.about);
    auto paper =
        storedPaper({kSingle}, std::string("82") + std::to_string(c.code) + (c.answered ? "1" : "0"));
    if (c.answered) paper->questionArray[0]->userAttributes->userResult = "B";
    auto screen = open(paper, c.code);
    // One question: the first item, so previous is selected and takes no touches; the last, so
    // next shows the done pictures.
    EXPECT_TRUE(screen->lastButton->isSelected());
    EXPECT_FALSE(screen->lastButton->isUserInteractionEnabled());
    EXPECT_EQ(normalPicture(*screen->nextOrDoneButton), "d_dtok.png");
    EXPECT_EQ(screen->submitButton->isHidden(), c.answered);
    EXPECT_EQ(screen->lianOrLookContentButton->isHidden(), c.answered);
    EXPECT_EQ(screen->lastButton->isHidden(), !c.answered);
    EXPECT_EQ(screen->nextOrDoneButton->isHidden(), !c.answered);
    const bool lookEnabled = !c.answered || c.lookEnabledWhenAnswered;
    EXPECT_EQ(screen->lianOrLookContentButton->isUserInteractionEnabled(), lookEnabled);
    EXPECT_EQ(screen->lianOrLookContentButton->isSelected(), !lookEnabled);
    nav->popViewControllerAnimated(false);
  }
  auto screen = open(storedPaper({kSingle, kMultiple}, "829"), 1);
  EXPECT_EQ(normalPicture(*screen->nextOrDoneButton), "d_next_jt.png");
}

TEST_F(PaperViewControllerLayoutTest, TheWrongQuestionReviewCountsWrongQuestions) {
  auto paper = storedPaper({kSingle, kMultiple});
  paper->questionCount = "10";
  paper->questionArray[0]->userAttributes->indexOfWrongQuestion = "1";
  auto screen = open(paper, 7);
  EXPECT_EQ(screen->navView->titleLabel->text, "2/10");
}

TEST_F(PaperViewControllerLayoutTest, SkippingACompoundQuestionGivesUpEveryPartAndCountsOnce) {
  for (long long from : {0, 1}) {
    SCOPED_TRACE(from);
    posted.clear();
    const std::string paperID = "83" + std::to_string(from);
    auto paper = storedPaper({kCompound, kSingle}, paperID);
    auto screen = open(paper, 1);
    if (from == 1) {
      screen->nextSmallQuestion();
      advance(2);
    }
    screen->jumpQuestion();
    advance(2);
    auto& parts = paper->questionArray[0]->smallQuestionArray;
    ASSERT_EQ(parts.size(), 2u);
    for (const auto& part : parts) {
      EXPECT_EQ(part->userAttributes->userResult, "不会");
      EXPECT_EQ(answerColumn("userResult", part->questionID, paperID), "不会");
      EXPECT_EQ(answerColumn("isRight", part->questionID, paperID), "0");
    }
    EXPECT_EQ(answerColumn("userResult", "900107", paperID), "完成");
    EXPECT_EQ(paperColumn("unFinishCount", paperID), "1");
    ASSERT_EQ(posted.size(), 2u);
    for (const auto& body : posted) {
      EXPECT_EQ(body["answer"], "");
      EXPECT_EQ(body["isConfirm"], "0");
    }
    EXPECT_EQ(screen->indexOfCurrentBigQuestion, 1);
    nav->popViewControllerAnimated(false);
  }
}

TEST_F(PaperViewControllerLayoutTest, SkippingAnAnsweredQuestionMarksNothingAndSkippingTheLastIsRefused) {
  auto paper = storedPaper({kSingle, kMultiple});
  paper->questionArray[0]->userAttributes->userResult = "B";
  auto screen = open(paper, 1);
  screen->jumpQuestion();
  advance(2);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(paperColumn("unFinishCount"), "2");
  EXPECT_EQ(screen->indexOfCurrentBigQuestion, 1);
  screen->jumpQuestion();
  advance(1);
  auto* alert = SIAlertView::currentAlertView();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "已经到最后一题，无法再跳了");
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(screen->indexOfCurrentBigQuestion, 1);
  EXPECT_EQ(paper->questionArray[1]->userAttributes->userResult, "");
}

TEST_F(PaperViewControllerLayoutTest, TheToolBarAndTheFloatingMenuToggle) {
  auto screen = open(storedPaper({kSingle, kMultiple}), 1);
  auto& more = *screen->navView->rightButon;
  more.tapFromUser();
  advance(1);
  EXPECT_EQ(screen->bottomViewTwo->alpha(), 1);
  EXPECT_TRUE(more.isSelected());
  screen->lastQuestion();  // on the first question: hides the bar
  advance(1);
  EXPECT_EQ(screen->bottomViewTwo->alpha(), 0);
  EXPECT_FALSE(more.isSelected());
  more.tapFromUser();
  advance(1);
  EXPECT_EQ(screen->bottomViewTwo->alpha(), 1);

  EXPECT_TRUE(screen->tipBtn->isHidden());
  screen->menuBtn->tapFromUser();
  EXPECT_FALSE(screen->menuClosed);
  EXPECT_FALSE(screen->tipBtn->isHidden());
  EXPECT_FALSE(screen->shareBtn->isHidden());
  screen->menuBtn->tapFromUser();
  EXPECT_TRUE(screen->menuClosed);
  EXPECT_TRUE(screen->tipBtn->isHidden());
}

TEST_F(PaperViewControllerLayoutTest, PageViewsAreLoggedUnderTheCodesPageName) {
  using Event = platform::UsageStatistics::PageEvent;
  using Kind = platform::UsageStatistics::PageEventKind;
  const char* names[] = {"作业做题页面",     "未完成做题页面",   "历史做题页面",
                         "摇一摇做题页面",   "错题本做题页面",   "练一练做题页面",
                         "生成试卷做题页面", "查看错题做题页面", nullptr};
  for (int code = 0; code <= 8; ++code) {
    SCOPED_TRACE(code);
    platform::UsageStatistics::first().reset();
    open(storedPaper({kSingle}, "88" + std::to_string(code)), code);
    advance(1);
    nav->popViewControllerAnimated(false);
    std::vector<Event> expected;
    if (names[code]) expected = {{Kind::Start, names[code]}, {Kind::End, names[code]}};
    EXPECT_EQ(platform::UsageStatistics::first().pageEvents(), expected);
  }
}

TEST_F(PaperViewControllerLayoutTest, SkippingTheLastOpenQuestionCompletesThePaper) {
  auto paper = storedPaper({kSingle, kCompound, kMultiple});
  paper->questionArray[0]->userAttributes->userResult = "A";
  paper->questionArray[0]->userAttributes->isRight = "1";
  paper->questionArray[2]->userAttributes->userResult = "B";
  auto screen = open(paper, 1, 1);
  screen->jumpQuestion();
  EXPECT_EQ(paperColumn("isComplete"), "1");
  EXPECT_EQ(paperColumn("rightCount"), "1");
  EXPECT_EQ(paperColumn("unFinishCount"), "0");
}

// A paper without questions (its questions not yet downloaded, or all removed) opens to nothing to
// answer: the screen says so and closes, whatever opened it, and nothing is written or handed on.
TEST_F(PaperViewControllerLayoutTest, APaperWithoutQuestionsSaysSoAndCloses) {
  for (int code : {0, 2, 4}) {
    SCOPED_TRACE(code);
    auto paper = storedPaper({}, "87" + std::to_string(code));
    ASSERT_TRUE(paper);
    ASSERT_TRUE(paper->questionArray.empty());
    auto screen = std::make_shared<PaperViewController>();
    screen->currentPaper = paper;
    screen->lastPageType = code;
    nav->pushViewController(screen, true);
    advance(0.1);
    EXPECT_TRUE(screen->bottomViewOne->isHidden());
    EXPECT_TRUE(screen->menuBtn->isHidden());
    EXPECT_FALSE(screen->paperWebView);
    advance(1);
    auto hud = platform::ProgressHUD::current();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), kNoQuestionsText);
    EXPECT_NE(nav->topViewController(), screen);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(paperColumn("unFinishCount", "87" + std::to_string(code)), "0");
    platform::ProgressHUD::dismiss();
    advance(2);
  }
}

}  // namespace
}  // namespace zorbe::test
