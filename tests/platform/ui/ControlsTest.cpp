/*
 * Exercises buttons, text fields, tables, progress bars, alerts, sheets and overlays through the
 * calls and taps a user would cause, and reads back what they show and what they tell their
 * delegates. Small delegates here record the callbacks in order, so the tests can compare whole
 * logs. Windows, the notification center and the current overlay are shared between controls, so
 * some tests clear them before going on. Time moves just when a test advances it.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

using ControlsTest = test::UiTest;

TEST_F(ControlsTest, ButtonStatesFallBackToNormalAndTapsRunTargets) {
  auto button = std::make_shared<Button>(Rect{0, 0, 100, 44});
  button->setTitle("确定");
  button->setTitleColor(Color::rgb255(249, 171, 60));
  button->setTitleColor(Color::white(), ControlStateHighlighted);
  button->setTitle("已选", ControlStateSelected);
  EXPECT_EQ(button->currentTitle(), "确定");
  EXPECT_EQ(button->titleColorForState(ControlStateHighlighted), Color::white());
  // The highlighted state has a colour of its own but no title, and each falls back to the normal
  // state separately.
  EXPECT_EQ(button->titleForState(ControlStateHighlighted), "确定");
  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "已选");
  int taps = 0;
  button->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
  button->tapFromUser();
  button->setEnabled(false);
  // A disabled button ignores the tap, so the count stays at 1.
  button->tapFromUser();
  EXPECT_EQ(taps, 1);
}

TEST_F(ControlsTest, ButtonPictureViewJoinsOnlyWhenThereIsAPicture) {
  auto button = std::make_shared<Button>(Rect{0, 0, 80, 49});
  EXPECT_TRUE(button->subviews().empty());
  auto extra = std::make_shared<ImageView>(Rect{0, 0, 80, 49});
  button->addSubview(extra);
  EXPECT_EQ(button->subviews().front(), extra);
  button->setImage(Picture::placeholder("close.png", {20, 20}));
  // The picture must not slip in behind the view that was added first.
  EXPECT_EQ(button->subviews().front(), extra);
  button->layoutIfNeeded();
  // Centred at its own size: (80 - 20) / 2 = 30 and (49 - 20) / 2 = 14.5.
  EXPECT_EQ(button->imageView()->frame(), (Rect{30, 14.5, 20, 20}));
}

class Refuser : public TextFieldDelegate {
 public:
  bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& text) override {
    // Noted before the decision, so refused changes are in the list too.
    ranges.push_back(range.location);
    // Counts UTF-8 bytes, not characters: the first two characters take 6 and just fit, and two
    // more would make 12.
    return field.text().size() + text.size() <= 6;
  }
  std::vector<std::size_t> ranges;
};

TEST_F(ControlsTest, TypingAsksTheDelegateAndShowsTheKeyboard) {
  auto field = std::make_shared<TextField>(Rect{0, 0, 100, 30});
  auto delegate = std::make_shared<Refuser>();
  field->delegate = delegate;
  std::vector<std::string> keyboard;
  auto& center = NotificationCenter::defaultCenter();
  std::vector<double> endTops;
  // The handlers write to local lists by reference, so they must be removed before this test
  // returns; they are registered under this, which removeObserver takes below.
  for (auto name : {kKeyboardWillShowNotification, kKeyboardWillHideNotification})
    center.addObserver(this, name, nullptr, [&](const Notification& n) { keyboard.push_back(n.name); });
  center.addObserver(this, kKeyboardWillChangeFrameNotification, nullptr, [&](const Notification& n) {
    keyboard.push_back(n.name);
    if (auto end = n.get<Rect>(kKeyboardFrameEndUserInfoKey)) endTops.push_back(end->y());
  });
  EXPECT_TRUE(field->typeText("数学"));
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_FALSE(field->typeText("语文"));  // 12 bytes: refused
  EXPECT_EQ(field->text(), "数学");
  // The refused text would have gone in at 2, after two characters, although the field then holds
  // 6 bytes.
  EXPECT_EQ(delegate->ranges, (std::vector<std::size_t>{0, 2}));  // UTF-16 positions
  field->resignFirstResponder();
  // Showing and hiding each send the frame change first and their own notification second.
  EXPECT_EQ(keyboard,
            (std::vector<std::string>{kKeyboardWillChangeFrameNotification, kKeyboardWillShowNotification,
                                      kKeyboardWillChangeFrameNotification, kKeyboardWillHideNotification}));
  const double screenHeight = Screen::mainScreen().bounds().height();
  // Stops the test before the indexing below if a notification came without its end frame.
  ASSERT_EQ(endTops.size(), 2u);
  EXPECT_LT(endTops[0], screenHeight);  // shown: above the bottom edge
  EXPECT_EQ(endTops[1], screenHeight);  // hidden: below it
  center.removeObserver(this);
  field->secureTextEntry = true;
  // One dot for each character, not for each byte.
  EXPECT_EQ(field->displayText(), "••");
}

class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  long numberOfRowsInSection(TableView&, long) override { return count; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override {
    // A cell that has gone out of view is used again if there is one; made counts those that had
    // to be built.
    auto cell = table.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
      ++made;
    }
    // Set for new and reused cells alike, since a reused one still shows its former row.
    cell->textLabel()->text = "row " + std::to_string(path.row);
    return cell;
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath path) override { selected.push_back(path.row); }
  bool canEditRowAtIndexPath(TableView&, IndexPath) override { return true; }
  void commitEditingStyle(TableView& table, TableViewCellEditingStyle, IndexPath) override {
    // The count goes down before the reload, because the reload asks for it again.
    --count;
    table.reloadData();
  }
  long count = 100;
  int made = 0;
  std::vector<long> selected;
};

TEST_F(ControlsTest, TableAsksForVisibleRowsAndReusesCells) {
  auto rows = std::make_shared<Rows>();
  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 440});
  table->dataSource = rows;
  table->setDelegate(rows);
  table->reloadData();
  // 100 rows in 4400 make 44 a row, and 440 / 44 = 10 fit in the view.
  EXPECT_EQ(table->visibleCells().size(), 10u);
  EXPECT_EQ(table->contentSize().height, 4400);
  // 2200 / 44 = 50, so row 50 is now at the top and row 0 is far out of view.
  table->setContentOffset({0, 2200});
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
  ASSERT_NE(table->cellForRowAtIndexPath({0, 50}), nullptr);
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 50})->textLabel()->text, "row 50");
  // Two views of ten rows at the most; the 100 rows do not get a cell each.
  EXPECT_LE(rows->made, 20);
  table->selectRowFromUser({0, 51});
  EXPECT_EQ(rows->selected, (std::vector<long>{51}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 51})->isSelected());
  EXPECT_TRUE(table->deleteRowFromUser({0, 3}));
  // Shows that the deletion went through the delegate's commit, which took one off the 100.
  EXPECT_EQ(table->numberOfRowsInSection(0), 99);
}

TEST_F(ControlsTest, SelectedBackgroundLiesBehindTheContentWhileSelected) {
  const struct {
    TableViewCellSelectionStyle style;
    bool shown;
  } rows[] = {{TableViewCellSelectionStyle::Default, true},
              {TableViewCellSelectionStyle::Gray, true},
              {TableViewCellSelectionStyle::None, false}};
  for (const auto& row : rows) {
    auto cell = std::make_shared<TableViewCell>();
    cell->selectionStyle = row.style;
    cell->setFrame({0, 0, 320, 50});
    auto background = std::make_shared<View>();
    cell->setSelectedBackgroundView(background);
    // Giving the background does not put it in the cell; selection does.
    EXPECT_EQ(background->superview(), nullptr);
    cell->setSelected(true);
    if (row.shown) {
      ASSERT_EQ(background->superview(), cell.get());
      EXPECT_EQ(cell->subviews().front(), background);  // behind the content
      EXPECT_EQ(background->frame(), (Rect{0, 0, 320, 50}));
      // Another view given while selected takes the place of the first.
      auto other = std::make_shared<View>();
      cell->setSelectedBackgroundView(other);
      EXPECT_EQ(background->superview(), nullptr);
      EXPECT_EQ(other->superview(), cell.get());
      // The checks after this branch then look at the view that is really in the cell.
      background = other;
    } else {
      EXPECT_EQ(background->superview(), nullptr);
    }
    cell->setSelected(false);
    EXPECT_EQ(background->superview(), nullptr);
  }
}

TEST_F(ControlsTest, ProgressIsAFractionWithinZeroAndOne) {
  ProgressView bar(Rect{30, 70, 190, 10});
  // NAN has a row of its own because it compares false with every number, so plain limit checks
  // would let it through; it has to end as 0.
  for (auto [given, shown] : std::vector<std::pair<double, double>>{{0.5, 0.5}, {2, 1}, {-1, 0}, {NAN, 0}}) {
    bar.setProgress(given, true);
    EXPECT_EQ(bar.progress(), shown) << given;
  }
}

// Serves alerts and sheets with one log, so the order between a click and the dismissal can be
// seen.
class Clicks : public AlertViewDelegate, public ActionSheetDelegate {
 public:
  void clickedButtonAtIndex(AlertView&, long index) override {
    log.push_back("alert " + std::to_string(index));
  }
  void didDismissWithButtonIndex(AlertView&, long index) override {
    log.push_back("gone " + std::to_string(index));
  }
  void actionSheetClickedButtonAtIndex(ActionSheet&, long index) override {
    log.push_back("sheet " + std::to_string(index));
  }
  std::vector<std::string> log;
};

TEST_F(ControlsTest, AlertsAndSheetsNumberTheirButtonsAsThePlatformDoes) {
  auto clicks = std::make_shared<Clicks>();
  auto alert = std::make_shared<AlertView>("温馨提示", "网络异常,请检查网络", "取消",
                                           std::vector<std::string>{"好的"});
  alert->delegate = clicks;
  alert->show();
  EXPECT_EQ(Application::shared().windows().back()->windowLevel, WindowLevelAlert);
  EXPECT_TRUE(driver.screenContains("网络异常,请检查网络"));
  ASSERT_TRUE(driver.run("tap 好的").ok);
  // The cancel button is 0, so the other one is 1. The click is told before the dismissal, with
  // the same index.
  EXPECT_EQ(clicks->log, (std::vector<std::string>{"alert 1", "gone 1"}));
  EXPECT_FALSE(alert->isVisible());
  // No other window was opened here, so an empty list means the alert took its own window away.
  EXPECT_TRUE(Application::shared().windows().empty());

  auto sheet = std::make_shared<ActionSheet>("", clicks, "取消", "清除文字",
                                             std::vector<std::string>{"拍照", "从相册选取"});
  // Sheets count differently from alerts: the destructive button comes first as 0, the others
  // follow as 1 and 2, and cancel is last as 3.
  EXPECT_EQ(sheet->destructiveButtonIndex, 0);
  EXPECT_EQ(sheet->cancelButtonIndex, 3);
  sheet->show();
  ASSERT_TRUE(driver.run("tap 从相册选取").ok);
  EXPECT_EQ(clicks->log.back(), "sheet 2");
}

TEST_F(ControlsTest, OverlaysAndAlertsCutAHugeMessageBeforeLayout) {
  // 998 units, a surrogate pair across the cut, then 8 MB more: only the whole characters within
  // the limit are laid out, and the pair is not split.
  const std::string huge = std::string(998, 'x') + "\xF0\x9F\x98\x80" + std::string(8 << 20, 'y');
  // The pair takes two units: 998 + 2 would fill the limit of 1000 and leave no room for the
  // closing mark, so the text ends before the pair.
  const std::string shown = std::string(998, 'x') + "\xE2\x80\xA6";
  // The 998 above is chosen for this limit. If the limit changes, this stops the test before the
  // comparisons mislead.
  ASSERT_EQ(TextMetrics::kShownMessageLimit, 1000u);
  auto window = std::make_shared<Window>();
  window->makeKeyAndVisible();
  EXPECT_EQ(ProgressHUD::showError(huge)->labelText(), shown);
  auto view = std::make_shared<View>(Rect{0, 0, 320, 568});
  auto hud = ProgressHUD::showHUDAddedTo(*view, false);
  hud->setLabelText(huge);
  EXPECT_EQ(hud->labelText(), shown);
  hud->setLabelText("提交数据中...");  // short texts stay as they are
  EXPECT_EQ(hud->labelText(), "提交数据中...");

  ProgressHUD::dismiss();
  auto alert = std::make_shared<AlertView>("温馨提示", huge, "确定");
  alert->show();
  // Matches labels by their exact text, so a label with the uncut message would not be counted.
  auto labels = Application::shared().windows().back()->findAll(
      [&](const View& v) { return v.typeName() == "Label" && v.displayText() == shown; });
  EXPECT_EQ(labels.size(), 1u);
}

TEST_F(ControlsTest, ShortOverlaysHideThemselvesAfterTheirDuration) {
  auto window = std::make_shared<Window>();
  window->makeKeyAndVisible();
  // Shown without a duration, so it would stay until something replaces or dismisses it; the next
  // call replaces it.
  ProgressHUD::showStatus("发送中");
  EXPECT_TRUE(ProgressHUD::current()->isUserInteractionEnabled());  // blocks touches
  auto hud = ProgressHUD::showSuccess("字体切换成功,请重新打开应用", 1.5);
  EXPECT_EQ(ProgressHUD::current(), hud);
  EXPECT_EQ(hud->superview(), window.get());
  EXPECT_EQ(window->subviews().size(), 1u);  // the status overlay went
  advance(1.5);
  // The overlay stops being the current one when its 1.5 s are up, and its view has left the
  // window after a further 0.3 s.
  EXPECT_EQ(ProgressHUD::current(), nullptr);
  advance(0.3);
  EXPECT_EQ(hud->superview(), nullptr);

  auto view = std::make_shared<View>(Rect{0, 0, 320, 568});
  ProgressHUD::showHUDAddedTo(*view, true)->setLabelText("载入中...");
  EXPECT_EQ(ProgressHUD::HUDForView(*view)->labelText(), "载入中...");
  // An overlay put on a view is found and hidden through that view. Without animation it is gone
  // at once, so no time is stepped.
  EXPECT_TRUE(ProgressHUD::hideHUDForView(*view, false));
  EXPECT_EQ(ProgressHUD::HUDForView(*view), nullptr);
}

}  // namespace
}  // namespace zorbe::platform
