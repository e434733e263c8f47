/*
 * Exercises the slider's value bubble and the reminder panel, first as plain arithmetic and then
 * on live views. The bubble's position comes from a static function, so its edge cases sit in a
 * table. The fixture tests build real objects, move the fades on with advance(), and find and tap
 * the reminder's texts through the driver.
 */
#include <gtest/gtest.h>

#include "app/RemindView.h"
#include "app/UISliderCustom.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using platform::Rect;

// The bubble's centre over a track of 200 points from x 20, for a range and a value.
TEST(SliderBubble, TheBubbleLeansInwardsAtTheEndsAndStandsOverTheValue) {
  // Each centre is the value's place on the track plus a lean of 11 at the ends that shrinks
  // evenly to 0 in the middle. For 0.25 that is 20 + 50 = 70, plus half the lean, 5.5.
  const Rect track{20, 100, 200, 30};
  constexpr double kBubble = 40;
  const struct {
    float minimum, maximum, value;
    double centre;
  } rows[] = {
      {0, 1, 0, 20 + 11},
      {0, 1, 0.5, 120},
      {0, 1, 1, 220 - 11},
      {-10, 10, 0, 120},
      {-10, 10, -10, 20 + 11},
      {-10, 10, 10, 220 - 11},
      {0, 1, 0.25, 70 + 5.5},
      // An empty range: over the track's start, no correction.
      {5, 5, 5, 20},
      {0, 0, 0, 20},
  };
  for (const auto& row : rows) {
    const double x = UISliderCustom::popoverX(track, row.minimum, row.maximum, row.value, kBubble);
    // popoverX gives the bubble's left edge, so half its width is added back before centres are
    // compared.
    EXPECT_DOUBLE_EQ(x + kBubble / 2, row.centre)
        << row.minimum << ".." << row.maximum << " at " << row.value;
  }
}

class ShellWidgetsTest : public test::UiTest {};

TEST_F(ShellWidgetsTest, TheSliderMovesAndFadesItsBubble) {
  auto slider = std::make_shared<UISliderCustom>(Rect{20, 100, 200, 30});
  slider->maximumValue = 10;
  slider->popover = std::make_shared<SliderTextShow>(Rect{0, 0, 40, 30});
  slider->setValue(5);
  EXPECT_DOUBLE_EQ(slider->popover->frame().x(), 100);
  // The bubble's bottom edge stays one point above the track: 100 - 30 - 1 = 69.
  EXPECT_DOUBLE_EQ(slider->popover->frame().y(), 100 - 30 - 1);
  slider->hidePopover();
  EXPECT_EQ(slider->popover->alpha(), 0);
  slider->touchesBegan();
  advance(0.3);
  EXPECT_EQ(slider->popover->alpha(), 1);
  slider->touchesEnded();
  advance(0.3);
  EXPECT_EQ(slider->popover->alpha(), 0);
  // Without a bubble nothing happens.
  UISliderCustom bare(Rect{0, 0, 100, 30});
  bare.setValue(0.5);
  bare.touchesBegan();
}

TEST_F(ShellWidgetsTest, TheBubblesLabelSitsAtTheTopOfASmallBubbleAndLowerInATallOne) {
  SliderTextShow small(Rect{0, 0, 40, 30});
  EXPECT_EQ(small.textLabel->frame(), (Rect{0, 0, 40, 26}));
  SliderTextShow tall(Rect{0, 0, 40, 50});
  EXPECT_EQ(tall.textLabel->frame(), (Rect{0, 8, 40, 26}));
}

TEST_F(ShellWidgetsTest, TheReminderPopsInOverItsViewAndItsButtonClosesIt) {
  auto window = std::make_shared<platform::Window>();
  window->makeKeyAndVisible();
  auto host = std::make_shared<platform::View>(Rect{0, 0, 320, 568});
  window->addSubview(host);
  auto panel = std::make_shared<RemindView>(Rect{0, 0, 320, 568}, host, "tip.png", "提醒", "今天还没有练习");
  panel->bookView = std::make_shared<BookView>(Rect{0, 0, 100, 100});
  panel->show();
  EXPECT_EQ(panel->superview(), host.get());
  // The host starts at 0,0, so its centre reads the same in its own coordinates and in its
  // parent's, and can be compared directly.
  EXPECT_EQ(panel->mainView->center(), host->center());
  EXPECT_EQ(panel->bookView->alpha(), 0);
  EXPECT_TRUE(driver.screenContains("今天还没有练习"));
  ASSERT_TRUE(driver.tap(*driver.find("确认")));
  EXPECT_EQ(panel->superview(), nullptr);
  EXPECT_FALSE(driver.screenContains("提醒"));
}

}  // namespace
}  // namespace zorbe
