/*
 * Drives the screen shown after a paper is finished, from the accuracy header down to the grid,
 * the wrong-question list and sharing. Builders make questions and papers, and the fixture signs a
 * pupil in and pushes the screen in a real window, so the labels and buttons checked are those the
 * screen built itself. The paper and the shared singleton's state have to be in place before the
 * push. Screens that would be opened next are replaced through static hooks, which record what
 * they are given.
 */
#include <gtest/gtest.h>

#include "app/NavHeaderView.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/User.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "reports/ReportResultPercentView.h"
#include "reports/ReportResultViewController.h"
#include "reports/StudyReportViewController.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;

// The defaults give a stand-alone question that was answered with "A". A parent id other than "0"
// makes it a part of a compound question.
std::shared_ptr<Question> question(const std::string& id, const std::string& isRight,
                                   const std::string& parentID = "0", const std::string& userResult = "A") {
  auto q = std::make_shared<Question>();
  q->questionID = id;
  q->parentID = parentID;
  q->parentTopic = "普通题";
  q->userAttributes = std::make_shared<QuestionUserAttributes>();
  q->userAttributes->isRight = isRight;
  q->userAttributes->userResult = userResult;
  return q;
}

// The compound itself is marked wrong whatever its parts are, so a test passes just when the code
// judges by the parts. The parts are named after their parent: "C" with three marks has "C-0",
// "C-1" and "C-2".
std::shared_ptr<Question> compound(const std::string& id, const std::vector<std::string>& marks) {
  auto q = question(id, "0");
  q->parentTopic = Question::kCompound;
  for (std::size_t i = 0; i < marks.size(); ++i)
    q->smallQuestionArray.push_back(question(id + "-" + std::to_string(i), marks[i], id));
  return q;
}

// A paper of `all` questions of which the first `right` are right.
std::shared_ptr<Paper> paperOf(int right, int all) {
  // The count fields are texts kept apart from the question list, so a test can overwrite one of
  // them and make the two disagree on purpose.
  auto paper = std::make_shared<Paper>();
  paper->paperID = "830001";
  paper->subjectID = "202";
  paper->paperName = "练习";
  paper->rightCount = std::to_string(right);
  paper->allQuestionCount = std::to_string(all);
  paper->questionCount = std::to_string(all);
  for (int i = 0; i < all; ++i)
    paper->questionArray.push_back(question(std::to_string(900 + i), i < right ? "1" : "0"));
  return paper;
}

// Pupil 7 signed in with a token; the result screen pushed above a root screen in a window.
class ReportResultTest : public UiTest {
 protected:
  // The order matters: the singleton is reset first, and the new configuration must be set before
  // the token can be written into it. The pupil's id "7" is what the cache owner is later compared
  // with.
  void SetUp() override {
    auto& single = Single::sharedSingle();
    single.resetForTesting();
    single.setSystemConfig(std::make_shared<SystemConfig>());
    single.systemConfig()->setAccessToken("result-token");
    auto user = std::make_shared<User>();
    user->userID = "7";
    user->gradeID = "7";
    single.setUserInfo(user);
  }
  // Clearing the hooks is necessary because the lambdas capture local variables of the test by
  // reference and would outlive them. An alert still open would be found by the next test. The
  // singleton is reset last, after the background work that may read it has ended.
  void TearDown() override {
    // The study report's requests run in the background; they end before the next test or the exit.
    platform::waitForGlobalQueues();
    ReportResultViewController::wrongQuestionsScreen = nullptr;
    ReportResultViewController::friendShareScreen = nullptr;
    if (auto* alert = SIAlertView::currentAlertView()) alert->dismissAnimated(false);
    Single::sharedSingle().resetForTesting();
  }
  // Each call builds a new root, navigation stack and window, so one test can open several screens
  // without them stacking up. The paper and page type are assigned before the push, since the
  // screen works from them once it is shown.
  std::shared_ptr<ReportResultViewController> open(std::shared_ptr<Paper> paper, int lastPageType = 0) {
    root_ = std::make_shared<platform::ViewController>();
    nav_ = std::make_shared<platform::NavigationController>(root_);
    window_ = std::make_shared<platform::Window>();
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    auto screen = std::make_shared<ReportResultViewController>();
    screen->currentPaper = std::move(paper);
    screen->lastPageType = lastPageType;
    nav_->pushViewController(screen, false);
    return screen;
  }

  // Held as members so that they live as long as the test uses the screen; the root is also the
  // target when going back home.
  std::shared_ptr<platform::ViewController> root_;
  std::shared_ptr<platform::NavigationController> nav_;
  std::shared_ptr<platform::Window> window_;
};

// Accuracy, its band colour and the summary line.
TEST_F(ReportResultTest, AccuracyAndBand) {
  struct Case {
    int right, all;
    float accuracy;
    platform::Color band;
  };
  // The edges are inclusive: 60 already has the middle colour and 80 the best one. A paper with 0
  // of 0 must give accuracy 0 and the lowest band instead of dividing by zero.
  const std::vector<Case> cases = {
      {7, 10, 70, {0.98, 0.67, 0.25, 0.8}},   {6, 10, 60, {0.98, 0.67, 0.25, 0.8}},
      {8, 10, 80, {0.53, 0.77, 0.29, 0.8}},   {5, 10, 50, {0.98, 0.45, 0.37, 0.8}},
      {10, 10, 100, {0.53, 0.77, 0.29, 0.8}}, {0, 0, 0, {0.98, 0.45, 0.37, 0.8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.right) + "/" + std::to_string(c.all));
    auto screen = open(paperOf(c.right, c.all));
    EXPECT_FLOAT_EQ(screen->accuracy(), c.accuracy);
    // The accuracy is also published on the singleton as a fraction, 70 becoming 0.7.
    EXPECT_FLOAT_EQ(Single::sharedSingle().circleStop, c.accuracy / 100);
    EXPECT_EQ(screen->percentView->backgroundColor(), c.band);
    EXPECT_EQ(screen->navView->backgroundColor(), c.band);
    EXPECT_EQ(screen->summaryLabel->text,
              "共" + std::to_string(c.all) + "题,答对" + std::to_string(c.right) + "题");
    EXPECT_EQ(screen->questionCountLabel->text, std::to_string(c.all));
  }
  EXPECT_EQ(ReportResultViewController::accuracyOf(nullptr), 0);
  // One of two with a right count of -1 would come to -50 percent; it is held at 0.
  auto negative = paperOf(1, 2);
  negative->rightCount = "-1";
  EXPECT_EQ(ReportResultViewController::accuracyOf(negative.get()), 0);
}

// The pupils overtaken, from the cache held for the pupil.
TEST_F(ReportResultTest, BeatenCountFromTheRankCache) {
  // The entries are ranks by questions done today: 470 after 20, 440 after 30, with 500 as the
  // rank to start from.
  const ordered_json rank = {{"MyRanking", 500},
                             {"MyDayQuestionCount", 30},
                             {"DoQuestionCountUserRanks", {{"30", 440}, {"20", 470}}}};
  struct Case {
    const char* name;
    ordered_json held;
    const char* owner;
    int all;
    int onePaper;
    int lastPageType;
    const char* beaten;
  };
  // Ten questions out of the day's 30 leave 20 done before, so 470 - 440 = 30 are beaten. When the
  // paper makes up the whole 30, nothing was done before and MyRanking serves as the starting
  // rank, 500 - 440 = 60. Page type 2, a missing cache or an owner other than pupil 7 gives 0, so
  // nobody is credited twice or with another pupil's ranks.
  const std::vector<Case> cases = {
      {"ten here after twenty", rank, "7", 10, 10, 0, "30"},
      {"the day's first paper of thirty", rank, "7", 30, 30, 0, "60"},
      {"a finished paper opened again", rank, "7", 10, 10, 2, "0"},
      {"no cache held", nullptr, "", 10, 10, 0, "0"},
      {"another pupil's cache", rank, "8", 10, 10, 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both values live on the singleton and are replaced in every round, before the screen is
    // opened.
    Single::sharedSingle().setMyRankDic(c.held, c.owner);
    Single::sharedSingle().onePaperDoQuestionCount = c.onePaper;
    auto screen = open(paperOf(c.all / 2, c.all), c.lastPageType);
    EXPECT_EQ(screen->beatenLabel->text, c.beaten);
    EXPECT_EQ(screen->shareResutltReportStr,
              "我今天做了" + std::to_string(c.all) + "题，打败了" + std::string(c.beaten) + "人！");
  }
}

// The grid: compound questions by their parts, titled n and n-k, coloured by outcome, five a row.
TEST_F(ReportResultTest, GridTitlesColoursAndRows) {
  auto paper = paperOf(0, 0);
  // The third question is marked wrong but carries the answer "不会", which must get a colour of its
  // own instead of the wrong one.
  paper->questionArray = {question("1", "1"), compound("C", {"1", "0", "1"}),
                          question("3", "0", "0", "不会")};
  auto screen = open(paper);
  std::vector<std::string> titles;
  for (const auto& button : screen->gridButtons) titles.push_back(button->titleForState(0));
  // A compound uses up one number however many parts it has, so the question after "2-3" is "3".
  EXPECT_EQ(titles, (std::vector<std::string>{"1", "2-1", "2-2", "2-3", "3"}));
  EXPECT_EQ(screen->gridButtons[0]->backgroundColor(), (platform::Color{0.53, 0.77, 0.29, 0.8}));
  EXPECT_EQ(screen->gridButtons[2]->backgroundColor(), (platform::Color{0.98, 0.45, 0.37, 0.8}));
  EXPECT_EQ(screen->gridButtons[4]->backgroundColor(), (platform::Color{0.36, 0.71, 0.95, 0.8}));
  EXPECT_EQ(screen->gridButtons[4]->tag, 205);

  // The paper is a temporary that is released at the end of this statement, so the items must hold
  // on to whatever the titles need. It also tests a compound in first place.
  auto first = ReportResultViewController::gridItems(*[&] {
    auto p = paperOf(0, 0);
    p->questionArray = {compound("A", {"1", "1"}), question("2", "1")};
    return p;
  }());
  EXPECT_EQ(ReportResultViewController::gridTitles(first), (std::vector<std::string>{"1-1", "1-2", "2"}));

  // Ten items fill two rows exactly, and the eleventh starts a third. The last button is at column
  // 4, x = 15 + 59 * 4 = 251, in the second row for ten items, and at x = 15 in the third row for
  // eleven. The content height is three row steps in both cases.
  for (int items : {10, 11}) {
    SCOPED_TRACE(items);
    auto shown = open(paperOf(items, items));
    const double top = shown->percentView->frame().height() + 30;
    EXPECT_EQ(shown->scrollView->contentSize().height, top + 31 * 3);
    EXPECT_EQ(shown->gridButtons.back()->frame().y(), top + 31 * ((items - 1) / 5));
    EXPECT_EQ(shown->gridButtons.back()->frame().x(), 15 + 59 * ((items - 1) % 5));
  }
}

// "查看错题": the questions not all right, marked with their places, in a paper that names the
// finished one; the alert when none is left.
TEST_F(ReportResultTest, WrongQuestionsOpenInTheAnsweringScreen) {
  std::shared_ptr<Paper> opened;
  // The hook keeps the paper it is handed and returns an empty controller, so the real answering
  // screen is not needed.
  ReportResultViewController::wrongQuestionsScreen = [&](std::shared_ptr<Paper> paper) {
    opened = paper;
    return std::make_shared<platform::ViewController>();
  };
  auto paper = paperOf(0, 0);
  paper->rightCount = "2";
  paper->allQuestionCount = "5";
  // Two entries qualify: C with one wrong part, and question 3. D has two right parts and must be
  // left out although its own mark is "0".
  paper->questionArray = {question("1", "1"), compound("C", {"1", "0"}), question("3", "0"),
                          compound("D", {"1", "1"})};
  auto screen = open(paper);
  screen->lookWrongQuestion();
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->questionArray.size(), 2u);
  // The comparison is of pointers: the new paper shares the question objects with the finished
  // one, so the index written on them is visible from both.
  EXPECT_EQ(opened->questionArray[0], paper->questionArray[1]);
  EXPECT_EQ(opened->questionArray[1], paper->questionArray[2]);
  EXPECT_EQ(paper->questionArray[1]->userAttributes->indexOfWrongQuestion, "1");
  EXPECT_EQ(paper->questionArray[2]->userAttributes->indexOfWrongQuestion, "2");
  EXPECT_EQ(paper->questionArray[1]->smallQuestionArray[0]->userAttributes->isRight, "1");
  EXPECT_EQ(opened->paperID, "830001");
  EXPECT_EQ(opened->subjectID, "202");
  // The builder sets no grade on a paper; the value expected here equals the grade given to the
  // pupil in the setup.
  EXPECT_EQ(opened->gradeID, "7");
  // The count is 4, as many as the finished paper has entries, not the 2 that were opened.
  EXPECT_EQ(opened->questionCount, "4");
  EXPECT_EQ(paper->questionCount, "0");  // the finished paper is left as it was
  EXPECT_EQ(paper->questionArray.size(), 4u);
  EXPECT_EQ(SIAlertView::currentAlertView(), nullptr);

  // With 10 of 10 the counts already say that nothing is wrong. With 3 of 4 they suggest one wrong
  // question, but the list holds none, so an empty answering screen must not be opened.
  for (auto [right, all] : {std::pair{10, 10}, std::pair{3, 4}}) {
    SCOPED_TRACE(right);
    opened.reset();
    auto none = paperOf(right, right);
    none->allQuestionCount = std::to_string(all);  // 3 of 4 by the counts, but every question right
    auto shown = open(none);
    shown->lookWrongQuestion();
    EXPECT_FALSE(opened);
    auto* alert = SIAlertView::currentAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "暂无错题");
    // Closed here so that the next round cannot pass on the alert of this one.
    alert->dismissAnimated(false);
  }
}

// The study report opens with the paper's id; a friend share sends the paper's fields.
TEST_F(ReportResultTest, StudyReportAndFriendShare) {
  auto screen = open(paperOf(7, 10));
  screen->niuBtnClick();
  // The cast gives null if another kind of screen is on top, and the assertion then stops the test
  // before the pointer is used.
  auto report = std::dynamic_pointer_cast<StudyReportViewController>(nav_->topViewController());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->paperID, "830001");

  ordered_json shared;
  ReportResultViewController::friendShareScreen = [&](const ordered_json& postDic) {
    shared = postDic;
    return std::make_shared<platform::ViewController>();
  };
  // Opened afresh because the study report now covers the first screen in its own stack.
  auto again = open(paperOf(7, 10));
  again->shareToMyFriend();
  // The token comes from the configuration set up for the test, and the resource and subject ids
  // from the paper.
  EXPECT_EQ(shared, (ordered_json{{"accessToken", "result-token"},
                                  {"TargetResourceID", "0"},
                                  {"ResourceID", "830001"},
                                  {"SubjectID", "202"},
                                  {"ResourceType", "2"}}));
  again->popViewToHomeController();
  // Time is moved on before the top controller is read, so that the return to the root can
  // complete.
  advance(1);
  EXPECT_EQ(nav_->topViewController(), root_);
}

}  // namespace
}  // namespace zorbe::test
