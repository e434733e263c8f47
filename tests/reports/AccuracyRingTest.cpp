/*
 * Checks the accuracy display from the inside out: single digit columns, the number built from
 * them, the ring that owns a number and a growing arc, and the arc's drawn points. The digit and
 * number tests call the views directly and read label text and frames, so they need no clock. The
 * ring tests move time with advance and compare progress with the elapsed 0.02 s steps. They also
 * share the Single object, where the ring helper puts the stop value, so the fixture resets it
 * around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Single.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "reports/ReportResultPercentView.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {
namespace {

using platform::RandomSource;

// A digit view prepared as the ring prepares its own (50-point digits).
std::shared_ptr<KWDScrollDigitView> digitView(std::uint64_t shown) {
  auto view = std::make_shared<KWDScrollDigitView>(platform::Rect{0, 5, 35, 50});
  view->digitFont = {"HiraKakuProN-W3", 50, false};
  view->didConfigFinish();
  view->setDigitAndCommit(shown);
  return view;
}

// The columns a roll writes, and where commitChange leaves them.
TEST(ScrollDigitTest, ColumnsRunFromTheShownDigitToTheTarget) {
  struct Case {
    std::uint64_t from, to;
    const char* column;
    int lines;
  };
  // Digits only count upwards and wrap after 9, so the column has (to - from + 10) % 10 + 1 lines:
  // 7 to 2 gives 5 + 1 = 6, 9 to 0 gives 2, and an unchanged 4 gives 1.
  for (const Case& c : {Case{7, 2, "7\n8\n9\n0\n1\n2", 6}, Case{2, 7, "2\n3\n4\n5\n6\n7", 6},
                        Case{9, 0, "9\n0", 2}, Case{4, 4, "4", 1}}) {
    SCOPED_TRACE(c.column);
    auto view = digitView(c.from);
    const double h = view->digitHeight();
    ASSERT_GT(h, 0);
    view->setDigitFromLast(c.to);
    EXPECT_EQ(view->label()->text, c.column);
    EXPECT_EQ(view->label()->frame().height(), c.lines * h);
    EXPECT_EQ(view->label()->frame().y(), 0);
    EXPECT_EQ(view->digit(), c.to);
    view->commitChange();
    // The column ends shifted up by all lines but the last, which leaves the target in view: six
    // lines end at -5h, a single line stays at 0.
    EXPECT_EQ(view->label()->frame().y(), h - c.lines * h);
  }
  auto fast = digitView(6);
  // The fast roll goes straight from the old digit to the new one, without 7, 8, 9 and 0 between.
  fast->setDigitFast(1);
  EXPECT_EQ(fast->label()->text, "6\n1");
  RandomSource random(5);
  auto rolled = digitView(3);
  rolled->setRandomScrollDigit(8, 10, random);
  const auto& column = rolled->label()->text;
  // Nine line breaks mean ten lines, the count passed in. Only the ends are fixed, the shown 3 and
  // the target 8; the digits between them are left unchecked.
  EXPECT_EQ(std::count(column.begin(), column.end(), '\n'), 9);
  EXPECT_EQ(column.front(), '3');
  EXPECT_EQ(column.back(), '8');
}

// The number view: digit views for a score, and which digits a new number rolls.
TEST(ScrollNumberTest, DigitViewsAndRolls) {
  struct Case {
    float score;
    std::size_t views;
  };
  // The whole part of the score decides the count, so the values sit around the steps at 10 and
  // 100: 9.09 still has one view and 99.9 still has two.
  for (const Case& c :
       {Case{0, 1}, Case{9.09f, 1}, Case{10, 2}, Case{70.5f, 2}, Case{99.9f, 2}, Case{100, 3}}) {
    SCOPED_TRACE(c.score);
    KWDScrollNumView number(platform::Rect{30, 40, 85, 55});
    number.setNumber(345, KWDScrollNumView::Random, 0.3);  // no digit views yet: only the value
    EXPECT_EQ(number.numberValue(), 345u);
    number.didConfigFinishWithReport(c.score);
    ASSERT_EQ(number.numberViews.size(), c.views);
    // Index 0 is the units digit and stands rightmost. With 345 and a single view, only the 5 is
    // shown.
    const double xs[] = {41, 13, -8};
    for (std::size_t i = 0; i < c.views; ++i) {
      EXPECT_EQ(number.numberViews[i]->frame().x(), xs[i]);
      EXPECT_EQ(number.numberViews[i]->digit(), KWDScrollNumView::digitFromNum(345, i));
    }
  }

  KWDScrollNumView number(platform::Rect{30, 40, 85, 55});
  number.setNumber(72, KWDScrollNumView::Random, 0.3);
  number.didConfigFinishWithReport(70);
  number.setNumber(70, KWDScrollNumView::FromLast, 2.0);
  // Units go from 2 to 0 by way of 9, which takes nine lines.
  EXPECT_EQ(number.numberViews[0]->label()->text, "2\n3\n4\n5\n6\n7\n8\n9\n0");
  EXPECT_EQ(number.numberViews[1]->label()->text, "7");  // unchanged: not prepared again
  number.setNumber(73, KWDScrollNumView::FromZero, 1);
  EXPECT_EQ(number.numberViews[0]->label()->text, "0\n1\n2\n3");
  number.setNumber(70, KWDScrollNumView::FromZero, 1);
  EXPECT_EQ(number.numberViews[0]->label()->text, "0");  // to 0: set at once
  // A number with more digits than views touches only the views there are.
  number.setNumber(123, KWDScrollNumView::Fast, 1);
  // The views show 23, while the value keeps the hundreds.
  EXPECT_EQ(number.numberViews.size(), 2u);
  EXPECT_EQ(number.numberValue(), 123u);
}

class AccuracyRingTest : public UiTest {
 protected:
  void SetUp() override { Single::sharedSingle().resetForTesting(); }
  void TearDown() override { Single::sharedSingle().resetForTesting(); }
  static std::shared_ptr<ReportResultPercentView> ring(float accuracy, std::uint64_t seed = 11) {
    // The stop value is a fraction, so 70.5 is stored as 0.705, whereas make takes the percentage
    // itself. It is written first so that it is in place while the view is built.
    Single::sharedSingle().circleStop = accuracy / 100;
    return ReportResultPercentView::make({0, 0, 320, 300}, accuracy, std::make_shared<RandomSource>(seed));
  }
};

// The ring grows 1 % every 0.02 s up to the accuracy and its timer ends there.
TEST_F(AccuracyRingTest, GrowsToTheAccuracyAndStops) {
  auto view = ring(70.5f);
  auto window = std::make_shared<platform::Window>();
  window->addSubview(view);
  // One second is 50 steps of 1 %, hence 0.5. The next second would allow 100 steps, but growth
  // ends at 0.705, which is no whole number of steps, so the last one must be cut short.
  advance(1.0);
  EXPECT_NEAR(view->largestProgressView->progress(), 0.5, 1e-6);
  EXPECT_TRUE(view->isGrowing());
  advance(1.0);
  EXPECT_NEAR(view->largestProgressView->progress(), 0.705, 1e-6);
  EXPECT_FALSE(view->isGrowing());

  // This ring is never put in a window and still grows. Two seconds are exactly the 100 steps it
  // needs, so a timer that ended one step late would fail here.
  auto full = ring(100);
  advance(2.0);
  EXPECT_NEAR(full->largestProgressView->progress(), 1.0, 1e-6);
  EXPECT_FALSE(full->isGrowing());
  auto empty = ring(0);
  advance(0.02);
  EXPECT_EQ(empty->largestProgressView->progress(), 0);
  EXPECT_FALSE(empty->isGrowing());
}

// Leaving the window ends the timer; a ring nobody holds any more is gone, timer and all.
TEST_F(AccuracyRingTest, LeavingTheWindowEndsTheTimer) {
  auto view = ring(100);
  {
    auto window = std::make_shared<platform::Window>();
    window->addSubview(view);
    advance(0.5);
    view->removeFromSuperview();
  }
  EXPECT_FALSE(view->isGrowing());
  // After 0.5 s a ring bound for 100 is only about a quarter full, so it was the removal that
  // stopped it and not the end of growth.
  const double progress = view->largestProgressView->progress();
  advance(0.5);
  EXPECT_EQ(view->largestProgressView->progress(), progress);

  // The temporary shared_ptr dies with this statement, so the pointer expires only if the running
  // timer holds no owning reference to the view.
  std::weak_ptr<ReportResultPercentView> released = ring(100);
  EXPECT_TRUE(released.expired());
  // Lets time pass after the release, so that a leftover tick would get its chance to run.
  advance(0.1);
}

// The start number: seeded, below 599 at 100, below 99 over 9, else 0, shown by the digit views.
TEST_F(AccuracyRingTest, StartNumbersComeFromTheRandomSource) {
  struct Case {
    float accuracy;
    std::uint32_t bound;
    std::size_t views;
  };
  // 9 and 9.09 lie on either side of the limit. At 9.09 the start number may have two digits
  // although there is one view, which then shows just the units.
  for (const Case& c :
       {Case{100, 599, 3}, Case{70.5f, 99, 2}, Case{9.09f, 99, 1}, Case{9, 0, 1}, Case{0, 0, 1}}) {
    SCOPED_TRACE(c.accuracy);
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      // A second source with the same seed repeats the sequence, so the values agree only if the
      // start number is the first draw the view makes from its own.
      RandomSource same(seed);
      const std::uint64_t start = c.bound ? same.below(c.bound) : 0;
      auto view = ring(c.accuracy, seed);
      EXPECT_EQ(view->percentNumber->numberValue(), start);
      ASSERT_EQ(view->percentNumber->numberViews.size(), c.views);
      for (std::size_t i = 0; i < c.views; ++i)
        EXPECT_EQ(view->percentNumber->numberViews[i]->digit(), KWDScrollNumView::digitFromNum(start, i));
    }
  }
}

// The ring's texts: "正确率" with a black shadow, "%" beside the digits.
TEST_F(AccuracyRingTest, TheRingsTexts) {
  auto view = ring(70.5f);
  auto title = std::dynamic_pointer_cast<platform::Label>(view->findByText("正确率"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->shadowColor, platform::Color::black());
  EXPECT_EQ(title->textColor, platform::Color::white());
  EXPECT_EQ(title->font.size, 13);
  EXPECT_EQ(title->describe()["shadowColor"], "#000000FF");
  auto percent = std::dynamic_pointer_cast<platform::Label>(view->findByText("%"));
  ASSERT_TRUE(percent);
  // A fully transparent shadow counts as none, and describe leaves its key out.
  EXPECT_EQ(percent->shadowColor.alpha, 0);
  EXPECT_FALSE(percent->describe().contains("shadowColor"));
}

// The ring's arc: from the top, clockwise over progress x 360 degrees.
TEST(CircularProgressTest, ArcRunsClockwiseFromTheTop) {
  // Since y grows downwards, a rising angle runs clockwise: 0.25 gives angle 0, the rightmost
  // point, and 0.5 gives a quarter turn below it, the bottom.
  for (double progress : {0.25, 0.5, 0.705}) {
    SCOPED_TRACE(progress);
    platform::CircularProgressView ring(platform::Rect{0, 0, 150, 150});
    ring.setProgress(progress);
    const auto& commands = ring.displayedCanvas().commands();
    // The first command is the track and the second the arc, which is why the points are taken
    // from index 1.
    ASSERT_EQ(commands.size(), 2u);
    const auto& arc = commands[1].points;
    ASSERT_FALSE(arc.empty());
    // Half the 150-point box less half the line width, which keeps the outer edge of the stroke
    // inside the box.
    const double r = 75 - ring.lineWidth / 2;
    EXPECT_NEAR(arc.front().x, 75, 1e-6);
    EXPECT_NEAR(arc.front().y, 75 - r, 1e-6);
    const double angle = -M_PI / 2 + progress * 2 * M_PI;
    EXPECT_NEAR(arc.back().x, 75 + r * std::cos(angle), 1e-6);
    EXPECT_NEAR(arc.back().y, 75 + r * std::sin(angle), 1e-6);
  }
  platform::CircularProgressView empty(platform::Rect{0, 0, 150, 150});
  EXPECT_EQ(empty.displayedCanvas().commands().size(), 1u);  // the track only
}

}  // namespace
}  // namespace zorbe::test
