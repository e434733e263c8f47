/*
 * Checks the screen that lists a pupil's wrong answers by outline and the two ways on from it:
 * reviewing them or drilling them. Tests store answer records through the fixture, then either
 * call the screen's static steps (rows, temporary paper, draw) or tap a row and follow the dialog
 * to the paper screen. A tapped row builds its paper in the background, so reads must be settled
 * before the dialog is looked for. Review shows the stored records, while a drill gets fresh ones
 * of paper "0". Several tests therefore compare the stored answers before and after.
 */
#include <set>

#include "answering/PaperViewController.h"
#include "content/OutLineInfo.h"
#include "content/Paper.h"
#include "content/Subject.h"
#include "practice/NewErrorQuestionViewController.h"
#include "tests/practice/PracticeFixture.h"

namespace zorbe::test {
namespace {

using Screen = NewErrorQuestionViewController;

// Gives the numbers it is told, in turn (then 0).
class ScriptedRandom : public platform::RandomSource {
 public:
  // The base class is given a seed only because it needs one; below is overridden and takes its
  // numbers from the list.
  explicit ScriptedRandom(std::vector<std::uint32_t> values) : RandomSource(0), values_(std::move(values)) {}
  std::uint32_t below(std::uint32_t bound) override {
    // The bounds are kept so that a test can see how large the pool was at each draw, and that no
    // draw was made where none is needed.
    bounds.push_back(bound);
    return next_ < values_.size() ? values_[next_++] : 0;
  }
  std::vector<std::uint32_t> bounds;

 private:
  std::vector<std::uint32_t> values_;
  std::size_t next_ = 0;
};

// An ID is enough here, as the draw is judged only by which questions come out and in what order.
std::shared_ptr<Question> questionWithID(const std::string& id) {
  auto q = std::make_shared<Question>();
  q->questionID = id;
  return q;
}

std::vector<std::string> idsOf(const std::vector<std::shared_ptr<Question>>& list) {
  std::vector<std::string> ids;
  for (const auto& q : list) ids.push_back(q->questionID);
  return ids;
}

// Fixture for the outline list of subject 202. Its helpers open the screen, turn rows into
// comparable text, and build the two kinds of row the temporary paper can be asked for.
class WrongOutlinesTest : public PracticeTest {
 protected:
  std::shared_ptr<Screen> openOutlines() {
    auto screen = std::make_shared<Screen>();
    // The subject is set before the push, because the screen reads its rows for that subject when
    // it is shown.
    screen->currentSubject = std::make_shared<Subject>();
    screen->currentSubject->SubjectID = "202";
    push(screen);
    return screen;
  }
  // Puts ID, name and count into one string. The compound row has no ID, so its text begins with a
  // space, as in " 复合题 2".
  static std::vector<std::string> rowsOf(const std::vector<std::shared_ptr<OutLineInfo>>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows)
      out.push_back(row->OutLineID + " " + row->OutLineName + " " + row->errorOutlineQuestionCount);
    return out;
  }
  static OutLineInfo outline(const std::string& id) {
    OutLineInfo row;
    row.OutLineID = id;
    return row;
  }
  // The compound row is known by its name alone; its outline ID stays empty.
  static OutLineInfo compoundRow() {
    OutLineInfo row;
    row.OutLineName = Screen::kCompoundRowName;
    return row;
  }
  // Taps a row and lets its paper be built.
  void tapRow(Screen& screen, long row) {
    screen.listTableView->selectRowFromUser({0, row});
    settleReads();
    advance(1);
  }
};

// A row counts wrong records, not questions: 900101 wrong in both P1 and P2 gives 有理数 a count of
// 2. The compound row likewise counts wrong parts, so 900108 in P1 and 900109 in P2 also give 2.
// In the third case 900104 is answered first, yet its outline 720202 comes second, which shows the
// order by ID.
TEST_F(WrongOutlinesTest, RowsPerOutlineInIdOrderWithTheCompoundRowLast) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> answers;  // paper, question, parent
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"nothing wrong", {}, {}},
      {"only compound parts wrong", {{"P1", "900108", "900107"}, {"P2", "900109", "900107"}}, {" 复合题 2"}},
      {"no wrong part: no compound row",
       {{"P1", "900104", "0"}, {"P1", "900101", "0"}, {"P2", "900101", "0"}},
       {"720201 有理数 2", "720202 一元一次方程 1"}},
      {"both", {{"P1", "900104", "0"}, {"P1", "900109", "900107"}}, {"720202 一元一次方程 1", " 复合题 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataBase::openDB();
    // The records of the case before would otherwise be added to this one's counts.
    ASSERT_TRUE(SqlStatement(DataBase::openDB(), "delete from QuestionUserAttributes").run());
    for (const auto& a : c.answers) answer(a[0], a[1], "0", a[2]);
    EXPECT_EQ(rowsOf(Screen::outlineRows("202")), c.rows);
  }
  // The screen shows them with their counts.
  auto screen = openOutlines();
  // The last case's records are still stored when the screen opens, so the screen must show that
  // case's rows.
  EXPECT_EQ(rowsOf(screen->outlineArray), cases.back().rows);
  EXPECT_TRUE(driver.screenContains("一元一次方程"));
  EXPECT_TRUE(driver.screenContains("1 道"));
  EXPECT_TRUE(driver.screenContains("复合题"));
}

// Covers both ways of building a paper from the same records: by outline, and for the compound
// row. P1's right answer to 900112 must not appear in either.
TEST_F(WrongOutlinesTest, TheTemporaryPaperHoldsOneEntryPerWrongRecord) {
  answer("P1", "900101", "0");
  answer("P2", "900101", "0");
  answer("P1", "900112", "1");
  answer("P1", "900108", "0", "900107");
  answer("P2", "900109", "0", "900107");
  answer("P2", "900108", "1", "900107");
  // A wrong part whose compound question the store lacks.
  ASSERT_TRUE(SqlStatement(DataBase::openDB(),
                           "insert into Question(questionID, parentID, subjectID, isDownLoad) values "
                           "('990001', '990000', '202', '1')")
                  .run());
  answer("P3", "990001", "0", "990000");

  auto byOutline = Screen::buildTemporaryPaper(outline("720201"), "202");
  ASSERT_EQ(byOutline->questionArray.size(), 2u);
  // The same question stands twice, once for P1's wrong record and once for P2's, each with its
  // own answers attached.
  EXPECT_EQ(idsOf(byOutline->questionArray), (std::vector<std::string>{"900101", "900101"}));
  EXPECT_EQ(byOutline->questionArray[0]->userAttributes->paperID, "P2");  // newest first
  EXPECT_EQ(byOutline->questionArray[1]->userAttributes->paperID, "P1");
  EXPECT_EQ(byOutline->questionCount, "2");
  EXPECT_EQ(byOutline->allQuestionCount, "2");
  EXPECT_EQ(byOutline->subjectID, "202");
  EXPECT_EQ(byOutline->gradeID, "7");
  // The paper is put together for this visit only and has no ID of its own.
  EXPECT_EQ(byOutline->paperID, "");

  // P1 got part 900108 wrong and P2 part 900109, so compound question 900107 comes once for each
  // paper. P3's part belongs to 990000, which is not stored, so that entry is left out and 2
  // remain.
  auto compound = Screen::buildTemporaryPaper(compoundRow(), "202");
  ASSERT_EQ(compound->questionArray.size(), 2u);  // once per paper; the missing one skipped
  EXPECT_EQ(idsOf(compound->questionArray), (std::vector<std::string>{"900107", "900107"}));
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string paper = i == 0 ? "P1" : "P2";
    const auto& parts = compound->questionArray[i]->smallQuestionArray;
    ASSERT_EQ(parts.size(), 2u);
    // Both parts carry a record of their entry's paper, even 900109 in P1, for which no answer was
    // stored. Code that walks the parts can rely on a record being there.
    for (const auto& part : parts) {
      ASSERT_TRUE(part->userAttributes);
      EXPECT_EQ(part->userAttributes->paperID, paper);
    }
  }
  EXPECT_EQ(compound->questionArray[0]->smallQuestionArray[0]->userAttributes->isRight, "0");  // P1 900108
  EXPECT_EQ(compound->questionArray[1]->smallQuestionArray[0]->userAttributes->isRight, "1");  // P2 900108
  EXPECT_EQ(compound->questionCount, "2");
  // questionCount counts the compound questions, allQuestionCount their parts: 2 entries with 2
  // parts each make 4.
  EXPECT_EQ(compound->allQuestionCount, "4");

  auto empty = Screen::buildTemporaryPaper(outline("720299"), "202");
  EXPECT_TRUE(empty->questionArray.empty());
  EXPECT_EQ(empty->questionCount, "0");
  EXPECT_EQ(empty->allQuestionCount, "0");
  // With no entries the paper is left bare, so even the subject that was passed in is not set on
  // it.
  EXPECT_EQ(empty->subjectID, "");
}

// The list and the paper can disagree: the row counts the wrong part, but its compound question is
// not stored, so the paper built for it is empty. The user then gets a short notice instead of the
// dialog, and the list stays on top.
TEST_F(WrongOutlinesTest, APaperWithoutQuestionsOpensNothingAndSaysSo) {
  ASSERT_TRUE(SqlStatement(DataBase::openDB(),
                           "insert into Question(questionID, parentID, subjectID, isDownLoad) values "
                           "('990001', '990000', '202', '1')")
                  .run());
  answer("P3", "990001", "0", "990000");
  auto screen = openOutlines();
  ASSERT_EQ(rowsOf(screen->outlineArray), (std::vector<std::string>{" 复合题 1"}));
  screen->listTableView->selectRowFromUser({0, 0});
  settleReads();
  EXPECT_FALSE(screen->shownAlert);
  auto hud = platform::ProgressHUD::current();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->labelText(), "暂无数据");
  // The notice goes away by itself, and no tap is needed.
  advance(1.5);
  EXPECT_FALSE(platform::ProgressHUD::current());
  EXPECT_EQ(nav->topViewController(), screen);
}

// isBuildingPaper holds from the first tap until the reads have settled. A second tap in between
// must be ignored, or each would bring up its own dialog.
TEST_F(WrongOutlinesTest, ATapWhileAPaperIsBuiltDoesNothing) {
  answer("P1", "900101", "0");
  auto screen = openOutlines();
  screen->listTableView->selectRowFromUser({0, 0});
  EXPECT_TRUE(screen->isBuildingPaper());
  screen->listTableView->selectRowFromUser({0, 0});
  settleReads();
  EXPECT_FALSE(screen->isBuildingPaper());
  EXPECT_EQ(SIAlertView::sharedQueue().size(), 1u);  // one dialog, not two
}

// Row 0 is outline 720201, so the review holds 900101 only, with the record and result stored for
// P1. The wrong answer to 900104 belongs to another row.
TEST_F(WrongOutlinesTest, ReviewOpensTheStoredAnswersAsTheWrongQuestionBook) {
  answer("P1", "900101", "0");
  answer("P2", "900104", "0");
  auto screen = openOutlines();
  tapRow(*screen, 0);
  ASSERT_TRUE(screen->shownAlert);
  EXPECT_EQ(screen->shownAlert->message(), "请选择您要进行的操作");
  // Taken before the paper opens and compared at the end, so any write made while reviewing would
  // show.
  const auto before = storedAnswers();
  ASSERT_TRUE(driver.tap(*driver.find("查看错题")));
  advance(1);
  auto paper = std::dynamic_pointer_cast<PaperViewController>(nav->topViewController());
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->lastPageType, 4);
  EXPECT_EQ(paper->indexOfCurrentBigQuestion, 0);
  ASSERT_EQ(paper->currentPaper->questionArray.size(), 1u);
  EXPECT_EQ(paper->currentPaper->questionArray[0]->questionID, "900101");
  EXPECT_EQ(paper->currentPaper->questionArray[0]->userAttributes->paperID, "P1");
  EXPECT_EQ(paper->currentPaper->questionArray[0]->userAttributes->userResult, "A");
  settleReads();
  EXPECT_EQ(storedAnswers(), before);
}

// Five or fewer entries are handed back as they are, in their order and without asking for a
// random number. Only a larger pool is drawn from.
TEST_F(WrongOutlinesTest, DrillDrawsAtMostFiveWithoutPuttingBack) {
  std::vector<std::shared_ptr<Question>> three = {questionWithID("a"), questionWithID("b"),
                                                  questionWithID("c")};
  ScriptedRandom unused({});
  EXPECT_EQ(idsOf(Screen::drawDrill(three, unused)), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(unused.bounds.empty());

  std::vector<std::shared_ptr<Question>> seven;
  for (const char* id : {"a", "b", "c", "d", "e", "f", "g"}) seven.push_back(questionWithID(id));
  // Each draw is an index into what is left: g (6 of 7), a (0 of 6), d (2 of 5), f (3 of 4), b (0 of 3).
  ScriptedRandom scripted({6, 0, 2, 3, 0});
  // Traced through: index 6 takes g, 0 takes a and leaves b c d e f, 2 takes d and leaves b c e f,
  // 3 takes f and leaves b c e, and 0 takes b.
  EXPECT_EQ(idsOf(Screen::drawDrill(seven, scripted)), (std::vector<std::string>{"g", "a", "d", "f", "b"}));
  // Each bound is the number of entries still left, so the last one can be drawn as well; a bound
  // one too small would show here.
  EXPECT_EQ(scripted.bounds, (std::vector<std::uint32_t>{7, 6, 5, 4, 3}));

  // Over seeds, every entry comes, the last one included, and never twice in one drill.
  std::set<std::string> drawn;
  // The seeds are fixed, so the result is the same on each run. Forty drills of five are plenty
  // for all seven entries to turn up.
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    platform::RandomSource random(seed);
    auto drill = Screen::drawDrill(seven, random);
    ASSERT_EQ(drill.size(), 5u);
    auto ids = idsOf(drill);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 5u);
    drawn.insert(ids.begin(), ids.end());
  }
  EXPECT_EQ(drawn.size(), 7u);
}

// A drill must look unanswered to the paper screen and must leave both the stored answers and the
// list's counts alone.
TEST_F(WrongOutlinesTest, ADrillOpensFreshAnswersAndStoresNothing) {
  struct Case {
    const char* what;
    int wrongRecords;  // of 900101, one per paper
    std::size_t drilled;
  };
  for (const Case& c : {Case{"three entries: all of them", 3, 3}, Case{"six entries: five", 6, 5}}) {
    SCOPED_TRACE(c.what);
    nav->popToRootViewControllerAnimated(false);
    ASSERT_TRUE(SqlStatement(DataBase::openDB(), "delete from QuestionUserAttributes").run());
    // All the wrong records are of one question, each in a different paper, so 6 records make 6
    // entries and the drill takes 5 of them.
    for (int i = 1; i <= c.wrongRecords; ++i) answer("P" + std::to_string(i), "900101", "0");
    // This adds the compound row to the list. It does not change row 0, and the last case's copy
    // of it serves the compound check after the loop.
    answer("P1", "900108", "0", "900107");
    const auto rowsBefore = Screen::outlineRows("202");
    const auto before = storedAnswers();

    auto screen = openOutlines();
    screen->randomSource = std::make_shared<platform::RandomSource>(7);
    tapRow(*screen, 0);
    ASSERT_TRUE(driver.tap(*driver.find("错题强化")));
    advance(1);
    auto paper = std::dynamic_pointer_cast<PaperViewController>(nav->topViewController());
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->lastPageType, 4);
    EXPECT_EQ(paper->indexOfCurrentBigQuestion, 0);
    const auto& drill = paper->currentPaper->questionArray;
    ASSERT_EQ(drill.size(), c.drilled);
    std::set<std::string> sources;
    for (const auto& q : drill) {
      ASSERT_TRUE(q->userAttributes);
      // A fresh record belongs to paper "0", has no result, and has isRight "-1", so the question
      // reads as not yet answered.
      EXPECT_EQ(q->userAttributes->paperID, "0");
      EXPECT_EQ(q->userAttributes->isRight, "-1");
      EXPECT_EQ(q->userAttributes->userResult, "");
      EXPECT_EQ(q->userAttributes->questionID, q->questionID);
    }
    EXPECT_EQ(paper->currentPaper->questionCount, std::to_string(c.drilled));
    EXPECT_EQ(paper->currentPaper->allQuestionCount, std::to_string(c.drilled));
    settleReads();
    EXPECT_EQ(storedAnswers(), before);
    EXPECT_EQ(rowsOf(Screen::outlineRows("202")), rowsOf(rowsBefore));
    // Clears the dialog so the next case does not find this one's buttons.
    SIAlertView::resetForTesting();
  }

  // The compound row's drill gives each part a fresh record too.
  nav->popToRootViewControllerAnimated(false);
  auto screen = openOutlines();
  ASSERT_EQ(screen->outlineArray.back()->OutLineName, "复合题");
  // The compound row is the last in the list, so its index is one less than the row count.
  tapRow(*screen, static_cast<long>(screen->outlineArray.size()) - 1);
  ASSERT_TRUE(driver.tap(*driver.find("错题强化")));
  advance(1);
  auto paper = std::dynamic_pointer_cast<PaperViewController>(nav->topViewController());
  ASSERT_TRUE(paper);
  ASSERT_EQ(paper->currentPaper->questionArray.size(), 1u);
  const auto& compound = paper->currentPaper->questionArray[0];
  EXPECT_EQ(compound->userAttributes->paperID, "0");
  ASSERT_EQ(compound->smallQuestionArray.size(), 2u);
  // Answers are given to the parts, so each needs its own fresh record, still tied to its compound
  // question through parentID.
  for (const auto& part : compound->smallQuestionArray) {
    EXPECT_EQ(part->userAttributes->paperID, "0");
    EXPECT_EQ(part->userAttributes->isRight, "-1");
    EXPECT_EQ(part->userAttributes->parentID, "900107");
  }
  EXPECT_EQ(paper->currentPaper->allQuestionCount, "2");
}

// A written answer self-marked in a drill reaches no stored record: its fresh record is of paper "0".
TEST_F(WrongOutlinesTest, SelfMarkingInADrillWritesNothing) {
  // Moves the written question 900105 into outline 720201, so that it is drilled together with
  // 900101.
  ASSERT_TRUE(
      SqlStatement(DataBase::openDB(), "update Question set outLineID='720201' where questionID='900105'")
          .run());
  answer("P1", "900101", "0");
  answer("P1", "900105", "0");  // newer: first in the drill
  const auto before = storedAnswers();
  auto screen = openOutlines();
  tapRow(*screen, 0);
  ASSERT_TRUE(driver.tap(*driver.find("错题强化")));
  advance(1);
  settleReads();
  auto paper = std::dynamic_pointer_cast<PaperViewController>(nav->topViewController());
  ASSERT_TRUE(paper);
  // With two entries nothing is drawn at random, so the newest record's question is sure to be
  // first.
  ASSERT_EQ(paper->currentPaper->questionArray.front()->questionID, "900105");
  // The pupil writes an answer and submits it, then goes on: the screen asks for the self-marking.
  paper->GetTextAndImageUrls("<p>50 克</p>", {}, "1");
  paper->submit();
  settleReads();
  // Self-marking is asked for on moving on, not on submitting, so the button has to be pressed
  // after the reads have settled.
  paper->nextOrDoneButton->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  advance(1);
  settleReads();
  auto* alert = SIAlertView::currentAlertView();
  ASSERT_TRUE(alert);  // the self-marking question
  ASSERT_FALSE(alert->buttons.empty());
  alert->buttons.front()->tapFromUser();
  advance(1);
  settleReads();
  // The marking changed only the record in hand, which still belongs to paper "0". The stored
  // answers are as before, and the outline still counts two wrong records.
  EXPECT_EQ(paper->currentPaper->questionArray.front()->userAttributes->paperID, "0");
  EXPECT_EQ(storedAnswers(), before);
  EXPECT_EQ(rowsOf(Screen::outlineRows("202")), (std::vector<std::string>{"720201 有理数 2"}));
}

// Pushing the screen must report its start and popping it its end, once each and in that order, to
// both statistics receivers.
TEST_F(WrongOutlinesTest, PageViewsStartAndEnd) {
  openOutlines();
  nav->popViewControllerAnimated(true);
  advance(1);
  using Event = platform::UsageStatistics::PageEvent;
  using Kind = platform::UsageStatistics::PageEventKind;
  const std::vector<Event> expected = {{Kind::Start, "大纲错题数量页面"}, {Kind::End, "大纲错题数量页面"}};
  EXPECT_EQ(platform::UsageStatistics::first().pageEvents(), expected);
  EXPECT_EQ(platform::UsageStatistics::second().pageEvents(), expected);
}

}  // namespace
}  // namespace zorbe::test
