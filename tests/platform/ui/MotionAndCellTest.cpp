// Shake motions reach the visible screen's controller; table cells made from a registered class,
// with their background views; the random source replays from a seed.
#include <gtest/gtest.h>

#include "platform/foundation/RandomSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

// Writes down each motion it hears as phase and kind, such as "began shake", so a test can compare
// whole histories. The name goes into title, which a failed comparison prints.
class MotionRecorder : public ViewController {
 public:
  explicit MotionRecorder(std::string name) { title = std::move(name); }
  void motionBegan(EventSubtype subtype) override { record("began", subtype); }
  void motionEnded(EventSubtype subtype) override { record("ended", subtype); }
  void motionCancelled(EventSubtype subtype) override { record("cancelled", subtype); }
  std::vector<std::string> seen;

 private:
  void record(const char* phase, EventSubtype subtype) {
    seen.push_back(std::string(phase) + (subtype == EventSubtype::MotionShake ? " shake" : " none"));
  }
};

class MotionTest : public test::UiTest {};

TEST_F(MotionTest, MotionsGoToTheVisibleScreensController) {
  // Before this test shows a window there is no controller to take the motion, and sendMotion
  // answers false.
  EXPECT_FALSE(Application::shared().sendMotion(MotionPhase::Began, EventSubtype::MotionShake));
  auto firstRoot = std::make_shared<MotionRecorder>("first");
  auto pushed = std::make_shared<MotionRecorder>("pushed");
  auto secondRoot = std::make_shared<MotionRecorder>("second");
  auto presented = std::make_shared<MotionRecorder>("presented");
  auto firstStack = std::make_shared<NavigationController>(firstRoot);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({firstStack, std::make_shared<NavigationController>(secondRoot)});
  auto window = std::make_shared<Window>();
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();

  struct Step {
    const char* what;
    std::function<void()> change;
    MotionRecorder* receiver;
  };
  // The steps build on each other: each change starts from the screen the step before it left. The
  // receivers are plain pointers, valid because the shared pointers above outlive the list.
  const std::vector<Step> steps = {
      {"the chosen tab's root", [] {}, firstRoot.get()},
      {"the top of its stack", [&] { firstStack->pushViewController(pushed, false); }, pushed.get()},
      {"another tab", [&] { tabs->selectTabFromUser(1); }, secondRoot.get()},
      {"what that tab presents", [&] { secondRoot->presentViewController(presented, false); },
       presented.get()},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    advance(1);
    // All four recorders are emptied first, so that only this step's motions count; the loop below
    // then also shows that the other three heard nothing.
    for (auto* r : {firstRoot.get(), pushed.get(), secondRoot.get(), presented.get()}) r->seen.clear();
    // The shake supplies the began and ended phases; cancelled is sent by hand to cover the third.
    ASSERT_TRUE(driver.shake());
    ASSERT_TRUE(Application::shared().sendMotion(MotionPhase::Cancelled, EventSubtype::MotionShake));
    for (auto* r : {firstRoot.get(), pushed.get(), secondRoot.get(), presented.get()}) {
      EXPECT_EQ(r->seen, r == step.receiver
                             ? (std::vector<std::string>{"began shake", "ended shake", "cancelled shake"})
                             : std::vector<std::string>{})
          << r->title;
    }
  }
  EXPECT_TRUE(driver.run("shake").ok);
  EXPECT_FALSE(driver.run("shake now").ok);
}

// Takes each cell from the table's queue and never builds one itself, so the cells on show come
// from the registered maker alone.
class Rows : public TableViewDataSource {
 public:
  long numberOfRowsInSection(TableView&, long) override { return count; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override {
    return table.dequeueReusableCellWithIdentifier("Cell", path);
  }
  long count = 3;
};

// Differs from a plain cell only in its type name, by which the test knows that the registered
// maker was used.
class Made : public TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  std::string typeName() const override { return "Made"; }
};

TEST_F(MotionTest, CellsComeFromTheClassRegisteredForTheirIdentifierAndAreReused) {
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 88});
  auto rows = std::make_shared<Rows>();
  table->dataSource = rows;
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Cell", {0, 0}), nullptr);  // none registered
  int made = 0;
  // The maker runs only when the queue has no cell to give back, so its counter tells new cells
  // from reused ones.
  table->registerCellForReuseIdentifier(
      [&made](const std::string& identifier) {
        ++made;
        return std::make_shared<Made>(TableViewCellStyle::Default, identifier);
      },
      "Cell");
  table->reloadData();
  ASSERT_EQ(table->visibleCells().size(), 2u);  // two rows of 44 in view
  EXPECT_EQ(made, 2);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->typeName(), "Made");
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->reuseIdentifier(), "Cell");
  table->reloadData();  // the shown cells come back from the queue
  EXPECT_EQ(made, 2);
  // Scrolling by one row puts rows 1 and 2 in the 88-point view; row 0 gives up its cell to row 2.
  table->setContentOffset({0, 44});
  EXPECT_EQ(made, 2);  // the row that left is reused for the one that came
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2}));
}

TEST_F(MotionTest, BackgroundViewsLieBehindTheContentAndTheSelection) {
  auto shared = std::make_shared<TableViewCell>();
  TableViewCell& cell = *shared;
  cell.setFrame({0, 0, 300, 60});
  auto background = std::make_shared<View>();
  auto selected = std::make_shared<View>();
  cell.setBackgroundView(background);
  cell.setSelectedBackgroundView(selected);
  EXPECT_EQ(background->frame(), (Rect{0, 0, 300, 60}));
  EXPECT_EQ(cell.subviews().front(), background);
  // Selecting slips the selected background in between: subviews run from back to front, so the
  // content stays on top.
  cell.setSelected(true);
  ASSERT_EQ(cell.subviews().size(), 3u);
  EXPECT_EQ(cell.subviews()[0], background);
  EXPECT_EQ(cell.subviews()[1], selected);
  EXPECT_EQ(cell.subviews()[2], cell.contentView());
  // Setting null takes the old background out of the cell, not just out of the property.
  cell.setBackgroundView(nullptr);
  EXPECT_EQ(background->superview(), nullptr);
  TableView table;
  EXPECT_EQ(table.separatorInset, (EdgeInsets{0, 15, 0, 0}));
}

TEST(RandomSourceTest, ASeedReplaysTheSequence) {
  RandomSource source(1);
  // Eight draws below 1000 make an accidental match between two seeds very unlikely, so the last
  // check can ask for a difference.
  auto draw = [&] {
    std::vector<std::uint32_t> values;
    for (int i = 0; i < 8; ++i) values.push_back(source.below(1000));
    return values;
  };
  source.seed(42);
  auto first = draw();
  source.seed(42);
  EXPECT_EQ(draw(), first);
  source.seed(43);
  EXPECT_NE(draw(), first);
}

}  // namespace
}  // namespace zorbe::platform
