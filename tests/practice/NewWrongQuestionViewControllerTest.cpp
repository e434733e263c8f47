/*
 * Stores answer records in a fresh database, opens the wrong-question book on a navigation stack
 * and compares its rows, icons, dialogs and follow-up screens with what those records imply. The
 * counts are read when the screen appears, so answers have to be stored before it is pushed or
 * returned to. Those reads run in the background, which is why navigation is followed by settling
 * before a row is looked at. The icon lookup is a static function and is also checked without a
 * screen.
 */
#include <map>

#include "app/SystemConfig.h"
#include "content/Subject.h"
#include "practice/NewErrorQuestionViewController.h"
#include "practice/NewHomeWorkTableViewCell.h"
#include "practice/NewWrongQuestionViewController.h"
#include "tests/practice/PracticeFixture.h"

namespace zorbe::test {
namespace {

using platform::IndexPath;

// Adds ways to open the book and read its table by subject instead of by position, so the tests do
// not depend on the order of the rows.
class WrongQuestionBookTest : public PracticeTest {
 protected:
  std::shared_ptr<NewWrongQuestionViewController> openBook() {
    auto book = std::make_shared<NewWrongQuestionViewController>();
    push(book);
    return book;
  }
  // The count text of each row, by subject name.
  static std::map<std::string, std::string> countsOf(NewWrongQuestionViewController& book) {
    std::map<std::string, std::string> counts;
    for (long row = 0; row < book.listTableView->numberOfRowsInSection(0); ++row) {
      // A table may hold no cell for a row outside the visible area, so the row is scrolled into
      // view before its cell is asked for.
      book.listTableView->scrollToRowAtIndexPath({0, row});
      auto cell = std::dynamic_pointer_cast<NewHomeWorkTableViewCell>(
          book.listTableView->cellForRowAtIndexPath({0, row}));
      // A skipped row leaves the map smaller than the subject list, which the size comparison in
      // the counting test then reports.
      if (!cell) continue;
      counts[cell->tittleLabel.lock()->text] = cell->timeLabel.lock()->text;
    }
    return counts;
  }
  // Does not scroll, so the row has to be visible already. A missing cell gives a text that
  // matches no icon name, and the comparison fails instead of following a null pointer.
  static std::string iconOf(NewWrongQuestionViewController& book, long row) {
    auto cell = std::dynamic_pointer_cast<NewHomeWorkTableViewCell>(
        book.listTableView->cellForRowAtIndexPath({0, row}));
    return cell ? cell->subectIV.lock()->image().name() : "<no cell>";
  }
  // The position in subjectArray is used as the row number in section 0. An unknown subject gives
  // -1, which is no valid row.
  static long rowOf(NewWrongQuestionViewController& book, const std::string& subjectID) {
    for (std::size_t i = 0; i < book.subjectArray.size(); ++i)
      if (book.subjectArray[i]->SubjectID == subjectID) return static_cast<long>(i);
    return -1;
  }
};

// Mathematics reaches 3 because the same question counts once per paper (P1 and P2) and the part
// 900108 counts by itself. The right answer to 900112 and the record of pupil 8 add nothing. One
// more wrong answer, in P3, makes it 4 on return.
TEST_F(WrongQuestionBookTest, RowsCountWrongAnswersPerSubjectAndAreReadAgainOnEveryAppearance) {
  answer("P1", "900101", "0");
  answer("P2", "900101", "0");  // the same question wrong in a second paper
  answer("P1", "900108", "0", "900107");
  answer("P1", "900112", "1");
  answer("P1", "900110", "0");            // subject 203
  answer("P1", "900104", "0", "0", "8");  // another pupil
  auto book = openBook();
  auto counts = countsOf(*book);
  EXPECT_EQ(counts["初中数学"], "3道");
  EXPECT_EQ(counts["初中英语"], "1道");
  EXPECT_EQ(counts["初中语文"], "0道");
  EXPECT_EQ(counts["初中综合"], "0道");
  EXPECT_EQ(counts.size(), book->subjectArray.size());
  EXPECT_TRUE(driver.screenContains("错题本"));

  // Back from the outlines after answers changed elsewhere: the counts are read again.
  book->listTableView->selectRowFromUser({0, rowOf(*book, "202")});
  advance(1);
  settleReads();
  // Makes sure the book was really left; otherwise the pop below would not bring it back and no
  // second appearance would follow.
  ASSERT_EQ(nav->topViewController()->typeName(), "NewErrorQuestionViewController");
  answer("P3", "900104", "0");
  nav->popViewControllerAnimated(true);
  advance(1);
  settleReads();
  EXPECT_EQ(countsOf(*book)["初中数学"], "4道");
}

TEST_F(WrongQuestionBookTest, IconsComeFromTheLastMatchingEntry) {
  struct Case {
    std::string name;
    std::optional<std::string> icon;
  };
  // A key matches when it occurs anywhere in the name as a whole. "初中综合" shares two characters
  // with "文科综合" and "理科综合" but contains neither, so it has no icon, and the empty name contains no
  // key.
  const std::vector<Case> cases = {
      {"数学", "xk_math@2x.png"},
      {"语文", "xk_ch@2x.png"},
      {"英语", "xk_en@2x.png"},
      {"物理", "xk_physics@2x.png"},
      {"化学", "xk_chemistry@2x.png"},
      {"历史", "xk_history@2x.png"},
      {"地理", "xk_geography@2x.png"},
      {"政治", "xk_politics@2x.png"},
      {"生物", "xk_biology@2x.png"},
      {"小数竞赛", "xk_as.png"},
      {"科学", "xk_science@2x.png"},
      {"文科综合", "xk_wz@2x"},
      {"理科综合", "xk_lz@2x"},
      {"托福", "xk_tf.png"},
      {"雅思", "xk_ys.png"},
      {"初中数学", "xk_math@2x.png"},       // a stage prefix
      {"物理化学", "xk_chemistry@2x.png"},  // two entries: the later one wins
      {"小学数学竞赛", "xk_math@2x.png"},   // "小数竞赛" does not occur in it
      {"初中综合", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NewWrongQuestionViewController::iconForSubjectName(c.name), c.icon) << c.name;
}

// A reused cell still carries the icon of its former subject. The first subject therefore has an
// icon and the second has none, so a missing reset would show as a leftover mathematics icon.
TEST_F(WrongQuestionBookTest, ARowWithoutIconEntryShowsTheDefaultIconOnAReusedCell) {
  auto book = openBook();
  auto subject = [](const std::string& id, const std::string& name) {
    auto s = std::make_shared<Subject>();
    s->SubjectID = id;
    s->SubjectName = name;
    s->errorSubjectQuestionCount = "0";
    return s;
  };
  // Replaces the list directly and reloads, so the row comes from this subject and not from the
  // stored answers.
  book->subjectArray = {subject("202", "初中数学")};
  book->listTableView->reloadData();
  auto first = book->listTableView->cellForRowAtIndexPath({0, 0});
  EXPECT_EQ(iconOf(*book, 0), "xk_math@2x.png");
  book->subjectArray = {subject("211", "初中综合")};
  book->listTableView->reloadData();
  EXPECT_EQ(book->listTableView->cellForRowAtIndexPath({0, 0}), first);  // the same cell, reused
  EXPECT_EQ(iconOf(*book, 0), NewHomeWorkTableViewCell::kDefaultIcon);
  // The layout's cell: its selected background, the separator inset, the count's colour.
  auto cell = std::dynamic_pointer_cast<NewHomeWorkTableViewCell>(first);
  ASSERT_TRUE(cell && cell->selectedBackgroundView());
  EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(),
            NewHomeWorkTableViewCell::selectedBackgroundColor());
  EXPECT_EQ(book->listTableView->separatorInset.left, 70);
  EXPECT_EQ(cell->tittleLabel.lock()->frame(), (platform::Rect{75, 15, 170, 30}));
  EXPECT_EQ(cell->timeLabel.lock()->text, "0道");
}

// Subject 202 has one wrong answer and 201 has none, so a tap on 202 opens the outlines and a tap
// on 201 brings up the dialog.
TEST_F(WrongQuestionBookTest, TapsOpenOutlinesOrOfferPractice) {
  answer("P1", "900101", "0");
  struct Case {
    const char* what;
    std::string subjectID;
    const char* button;  // in the dialog; null when none shows
    const char* top;     // the screen on top afterwards
    long long savedTag;  // the saved subject afterwards
  };
  const std::vector<Case> cases = {
      {"wrong answers: the outlines", "202", nullptr, "NewErrorQuestionViewController", -1},
      {"none, 知道了: nothing", "201", "知道了", "NewWrongQuestionViewController", -1},
      {"none, 练几个: new practice", "201", "练几个", "NewExamViewController", 201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    nav->popToRootViewControllerAnimated(false);
    // -1 marks the setting as untouched, so the later check can tell whether the tap saved a
    // subject. It is set again for each case.
    database_.config()->saveOldselectedBtnTagWithSubject(-1);
    auto book = std::make_shared<NewWrongQuestionViewController>();
    std::vector<long long> opened;
    // Puts a bare screen in place of the practice screen and records the subject id it was asked
    // for. Its typeName matches the real one, so the check of the top screen works the same way
    // for each case.
    book->newExamViewControllerFactory = [&opened](long long subjectID) {
      opened.push_back(subjectID);
      struct Exam : platform::ViewController {
        std::string typeName() const override { return "NewExamViewController"; }
      };
      return std::make_shared<Exam>();
    };
    push(book);
    book->listTableView->selectRowFromUser({0, rowOf(*book, c.subjectID)});
    advance(1);
    settleReads();
    if (c.button) {
      ASSERT_TRUE(book->shownAlert);
      EXPECT_EQ(book->shownAlert->message(), "该学科下没有错题");
      ASSERT_TRUE(driver.tap(*driver.find(c.button)));
      advance(1);
    } else {
      EXPECT_FALSE(book->shownAlert);
    }
    EXPECT_EQ(nav->topViewController()->typeName(), c.top);
    EXPECT_EQ(database_.config()->getOldselectedBtnTagWithSubject(), c.savedTag);
    // The factory must run exactly once with the saved subject, or not at all where the tag stayed
    // -1.
    EXPECT_EQ(opened, c.savedTag > 0 ? std::vector<long long>{c.savedTag} : std::vector<long long>{});
    if (auto outlines = std::dynamic_pointer_cast<NewErrorQuestionViewController>(nav->topViewController())) {
      EXPECT_EQ(outlines->currentSubject->SubjectID, "202");
    }
    // Clears the dialog so that the next case starts without one.
    SIAlertView::resetForTesting();
  }
}

// One visit gives one start and one end, in that order, in both statistics collectors. The whole
// lists are compared, so a repeated or missing event fails too.
TEST_F(WrongQuestionBookTest, PageViewsStartAndEnd) {
  auto book = openBook();
  nav->popViewControllerAnimated(true);
  advance(1);
  using Event = platform::UsageStatistics::PageEvent;
  using Kind = platform::UsageStatistics::PageEventKind;
  const std::vector<Event> expected = {{Kind::Start, "科目错题数量页面"}, {Kind::End, "科目错题数量页面"}};
  EXPECT_EQ(platform::UsageStatistics::first().pageEvents(), expected);
  EXPECT_EQ(platform::UsageStatistics::second().pageEvents(), expected);
}

}  // namespace
}  // namespace zorbe::test
