/*
 * Runs a grid of cells through layout, scrolling, selection and pull to refresh, then checks how
 * sliders hold their value in a range and how text made of runs is shown and measured. The grid
 * asks its data source for a count and for cells; the data source takes cells back from the grid,
 * which makes new ones through the registered maker. A counter raised in that maker tells new
 * cells from reused ones. After a change of count the grid is reloaded before it is looked at.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

// A grid of `count` items, the last under its own identifier, each labelled with its number.
class Items : public CollectionViewDataSource, public CollectionViewDelegate {
 public:
  long count = 0;
  std::vector<IndexPath> selected, deselected;
  bool refuse = false;
  // Raised by the fixture's maker and not by the data source, so it counts cells built, not cells
  // asked for.
  int made = 0;
  long numberOfItemsInSection(CollectionView&, long) override { return count; }
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& grid, IndexPath path) override {
    // The last item has its own identifier, so it cannot take over a cell left by another item.
    // With a count of 12 that is row 11.
    auto cell = grid.dequeueReusableCellWithReuseIdentifier(path.row == count - 1 ? "last" : "item", path);
    if (cell && cell->subviews().empty() == false) {
      for (auto& view : cell->subviews())
        if (auto label = std::dynamic_pointer_cast<Label>(view))
          label->text = "item " + std::to_string(path.row);
    }
    return cell;
  }
  bool shouldSelectItemAtIndexPath(CollectionView&, IndexPath) override { return !refuse; }
  void didSelectItemAtIndexPath(CollectionView&, IndexPath path) override { selected.push_back(path); }
  void didDeselectItemAtIndexPath(CollectionView&, IndexPath path) override { deselected.push_back(path); }
};

class CollectionViewTest : public test::UiTest {
 protected:
  // Three items of 90 fit between the side insets: 320 - 15 - 15 = 290, and 3 × 90 = 270. The
  // minimum spacing of 0 leaves the rest to be shared out by the layout.
  CollectionViewTest() {
    CollectionViewFlowLayout layout;
    layout.itemSize = {90, 110};
    layout.sectionInset = {10, 15, 20, 15};
    layout.minimumLineSpacing = 20;
    layout.minimumInteritemSpacing = 0;
    grid = std::make_shared<CollectionView>(Rect{0, 0, 320, 400}, layout);
    // One maker serves both identifiers, so the counter covers both kinds of cell.
    auto maker = [this](const std::string& identifier) {
      ++items->made;
      auto cell = std::make_shared<CollectionViewCell>(identifier);
      cell->addSubview(std::make_shared<Label>());
      return cell;
    };
    grid->registerClass(maker, "item");
    grid->registerClass(maker, "last");
    grid->dataSource = items;
    grid->setDelegate(items);
    window->addSubview(grid);
    window->makeKeyAndVisible();
  }

  std::shared_ptr<Items> items = std::make_shared<Items>();
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::shared_ptr<CollectionView> grid;
};

TEST_F(CollectionViewTest, FlowLayoutSharesTheRoomOfALineAndCentresALoneItem) {
  struct Row {
    long count;
    long item;
    Rect frame;
  };
  // (320 - 30 - 270) / 2 = 10 between the items of a full line; lines 110 + 20 apart.
  const Row rows[] = {
      {1, 0, {115, 10, 90, 110}},  {2, 0, {15, 10, 90, 110}},   {2, 1, {215, 10, 90, 110}},
      {3, 1, {115, 10, 90, 110}},  {4, 3, {115, 140, 90, 110}}, {6, 5, {215, 140, 90, 110}},
      {7, 6, {115, 270, 90, 110}},
  };
  // A lone item is centred, (320 - 90) / 2 = 115, also on a later line, as items 3 of 4 and 6 of 7
  // show. Two items go to the two edges, 15 and 320 - 15 - 90 = 215. Line tops are 10, 140 and
  // 270.
  for (const auto& row : rows) {
    items->count = row.count;
    grid->reloadData();
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, row.item}), row.frame)
        << row.count << " items, item " << row.item;
    // Whole-number division rounds up to full lines before the cast: 7 items give 9 / 3 = 3 lines.
    // The height is then 10 + 330 + 40 + 20 = 400.
    const double lines = static_cast<double>((row.count + 2) / 3);
    EXPECT_DOUBLE_EQ(grid->contentSize().height, 10 + lines * 110 + (lines - 1) * 20 + 20) << row.count;
  }
  // The last row left the count at 7, so the valid items are 0 to 6.
  EXPECT_EQ(grid->frameForItemAtIndexPath({0, 7}), Rect{}) << "an item the grid does not have";
}

TEST_F(CollectionViewTest, CellsComeFromTheirClassAndAreReusedAsTheyLeaveTheView) {
  items->count = 12;  // four lines: 10 .. 530, the view shows 0 .. 400
  grid->reloadData();
  // The lines start at 10, 140, 270 and 400. The fourth begins just where the view ends, so it
  // does not count as visible.
  EXPECT_EQ(grid->visibleCells().size(), 9u) << "three lines in view";
  EXPECT_EQ(items->made, 9);
  EXPECT_EQ(grid->cellForItemAtIndexPath({0, 11}), nullptr);
  // This is beyond 530 - 400 = 130, the last offset that the content fills. The six cells counted
  // below come from the offset being used as given: at 130 the second line would be in view as
  // well.
  grid->setContentOffset({0, 300});  // lines 3 and 4 in view (270 .. 530)
  EXPECT_EQ(grid->visibleCells().size(), 6u);
  ASSERT_NE(grid->cellForItemAtIndexPath({0, 11}), nullptr);
  EXPECT_EQ(grid->cellForItemAtIndexPath({0, 11})->reuseIdentifier(), "last");
  // Items 9 and 10 take cells left by the lines that went out of view. Item 11 finds none under
  // "last", so 9 + 1 = 10 have been made.
  EXPECT_EQ(items->made, 10) << "the last item's own class; the other new cells are reused ones";
  EXPECT_EQ(grid->cellForItemAtIndexPath({0, 0}), nullptr);
  items->count = 0;
  grid->reloadData();
  EXPECT_TRUE(grid->visibleCells().empty());
}

TEST_F(CollectionViewTest, BackgroundsFillTheCellAndTheSelectedOneShowsOnlyWhileSelected) {
  auto cell = std::make_shared<CollectionViewCell>("item");
  cell->setFrame({0, 0, 90, 110});
  auto content = std::make_shared<Label>();
  cell->addSubview(content);
  auto background = std::make_shared<ImageView>();
  auto selectedBackground = std::make_shared<ImageView>();
  cell->setBackgroundView(background);
  cell->setSelectedBackgroundView(selectedBackground);
  // Just the content and the background: the selected background is not a subview until the cell
  // is selected.
  ASSERT_EQ(cell->subviews().size(), 2u);
  EXPECT_EQ(cell->subviews().front(), background) << "behind the content";
  EXPECT_EQ(background->frame(), (Rect{0, 0, 90, 110}));
  cell->setSelected(true);
  ASSERT_EQ(cell->subviews().size(), 3u);
  EXPECT_EQ(cell->subviews()[1], selectedBackground) << "over the background, under the content";
  EXPECT_EQ(selectedBackground->frame(), (Rect{0, 0, 90, 110}));
  cell->setSelected(false);
  EXPECT_EQ(selectedBackground->superview(), nullptr);
}

TEST_F(CollectionViewTest, ATapSelectsOneItemAndTellsTheDelegateUnlessItRefuses) {
  items->count = 5;
  grid->reloadData();
  grid->selectItemFromUser({0, 1});
  // One selection at a time: choosing item 3 drops item 1, which the delegate hears as a
  // deselection.
  grid->selectItemFromUser({0, 3});
  EXPECT_EQ(items->selected, (std::vector<IndexPath>{{0, 1}, {0, 3}}));
  EXPECT_EQ(items->deselected, (std::vector<IndexPath>{{0, 1}}));
  EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 3}}));
  EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 3})->isSelected());
  EXPECT_FALSE(grid->cellForItemAtIndexPath({0, 1})->isSelected());
  grid->deselectItemAtIndexPath({0, 3}, true);
  EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
  EXPECT_FALSE(grid->cellForItemAtIndexPath({0, 3})->isSelected());
  items->refuse = true;
  grid->selectItemFromUser({0, 2});
  // Still the two from before, so a refused tap neither reaches didSelect nor leaves a selection
  // behind.
  EXPECT_EQ(items->selected.size(), 2u);
  EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViewTest, TheDriverTapsAnItemByItsText) {
  items->count = 4;
  grid->reloadData();
  // The text belongs to a label inside the cell; a tap on it has to end up as a selection of the
  // cell's item.
  ASSERT_TRUE(driver.tap(*window->findByText("item 2")));
  EXPECT_EQ(items->selected, (std::vector<IndexPath>{{0, 2}}));
}

TEST_F(CollectionViewTest, APullPastTheThresholdOrBeginRefreshingSendsTheActionOnceUntilEnded) {
  int actions = 0;
  auto header = RefreshHeader::attach(*grid, [&] { ++actions; });
  // One line, 10 + 110 + 20 = 140 high in a view of 400, so nothing scrolls unless bouncing is
  // allowed.
  items->count = 2;  // shorter than the view
  grid->reloadData();
  struct Row {
    const char* what;
    bool alwaysBounce;
    double pull;
    bool refreshes;
  };
  const Row rows[] = {
      {"short content without bouncing", false, 100, false},
      {"below the threshold", true, RefreshHeader::kHeight - 1, false},
      {"at the threshold", true, RefreshHeader::kHeight, true},
      {"far past it", true, 300, true},
  };
  // The rows share one grid and one header, so a row that refreshes must end its refresh and leave
  // inset and offset at 0 for the next.
  for (const auto& row : rows) {
    actions = 0;
    grid->alwaysBounceVertical = row.alwaysBounce;
    EXPECT_TRUE(driver.pan(*grid, {0, row.pull})) << row.what;
    EXPECT_EQ(header->isRefreshing(), row.refreshes) << row.what;
    EXPECT_EQ(actions, row.refreshes ? 1 : 0) << row.what;
    if (row.refreshes) {
      // While refreshing, the top inset makes room for the header.
      EXPECT_DOUBLE_EQ(grid->contentInset.top, RefreshHeader::kHeight) << row.what;
      // Neither another long pull nor a direct call may send the action again before
      // endRefreshing.
      driver.pan(*grid, {0, 300});
      header->beginRefreshing();
      EXPECT_EQ(actions, 1) << row.what << ": refreshing already";
      header->endRefreshing();
      EXPECT_FALSE(header->isRefreshing());
      EXPECT_DOUBLE_EQ(grid->contentInset.top, 0) << row.what;
      EXPECT_DOUBLE_EQ(grid->contentOffset().y, 0) << row.what;
    }
  }
  actions = 0;
  // Without a pull the action is sent as well, so code can start a refresh by itself.
  header->beginRefreshing();
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(header->displayText(), RefreshHeader::kRefreshingText);
}

}  // namespace
}  // namespace zorbe::platform

namespace zorbe::platform {
namespace {

// The order of the setters decides the result. A value of 7 is first cut to 1 by the default
// range, and raising the maximum to 10 later does not bring it back. A value of 0 is lifted to 1
// by the new minimum, and 1 is lowered to 0.5 by the new maximum.
TEST(SliderRangeTest, RangeSettersHoldTheValueWithinTheNewRange) {
  struct Row {
    float start, minimum, maximum, value;
  };
  // The value first, in the default 0..1, then the range: as the settings panel does it.
  const Row rows[] = {{7, 1, 10, 1}, {0, 1, 10, 1}, {0.4f, 0, 1, 0.4f}, {1, 0, 0.5f, 0.5f}};
  for (const auto& row : rows) {
    Slider slider;
    slider.setValue(row.start);
    slider.setMinimumValue(row.minimum);
    slider.setMaximumValue(row.maximum);
    EXPECT_FLOAT_EQ(slider.value(), row.value) << row.start << " in " << row.minimum << ".." << row.maximum;
  }
}

TEST(LabelRunsTest, RunsMakeTheTextAndMeasureInTheirOwnFonts) {
  Label label;
  label.setAttributedRuns(
      {{"有理数", Font::system(18), Color::black()}, {"(12题)", Font::system(14), Color::white()}});
  EXPECT_EQ(label.text, "有理数(12题)");
  // 3 × 18 + (0.5 + 0.5 + 0.5 + 1 + 0.5) × 14, one line as high as the larger font's.
  const Size size = label.textSize({0, 0});
  EXPECT_DOUBLE_EQ(size.width, 54 + 42);
  EXPECT_DOUBLE_EQ(size.height, TextMetrics::lineHeight(Font::system(18)));
  // The text is set without touching the runs, which now spell something else. Measuring goes back
  // to the label's own font: two characters at 17 make 34.
  label.text = "别的";
  EXPECT_DOUBLE_EQ(label.textSize({0, 0}).width, 2 * 17)
      << "runs that no longer make up the text are not used";
}

TEST(LabelRunsTest, AButtonTitleInRunsServesItsStateAndTheOthersWithoutTheirOwn) {
  Button button(Rect{0, 0, 200, 50});
  button.setTitle("普通");
  button.setAttributedTitle(
      {{"扫一扫", Font::system(18), Color::black()}, {" 扫描", Font::system(13), Color::white()}});
  // The runs win over the plain title given before them, and the current title is their joined
  // text.
  EXPECT_EQ(button.currentTitle(), "扫一扫 扫描");
  EXPECT_EQ(button.titleLabel()->attributedRuns().size(), 2u);
  EXPECT_EQ(button.titleLabel()->text, "扫一扫 扫描");
  // As on the phone, the normal state's runs serve the other states too, unless a state has its own.
  button.setTitle("选中", ControlStateSelected);
  button.setSelected(true);
  EXPECT_EQ(button.titleLabel()->text, "扫一扫 扫描");
  // An empty list counts as the selected state's own runs. It stops the fall back to the normal
  // state's runs, and the plain title set for the selected state shows at last.
  button.setAttributedTitle({}, ControlStateSelected);
  EXPECT_EQ(button.titleLabel()->text, "选中");
  EXPECT_TRUE(button.titleLabel()->attributedRuns().empty());
  button.setSelected(false);
  // The empty list held for the selected state alone; the normal state still has its runs.
  EXPECT_EQ(button.titleLabel()->attributedRuns().front().font.size, 18);
}

}  // namespace
}  // namespace zorbe::platform
