/*
 * Exercises the settings screen from its code tables up to taps on its rows and switches. The
 * static helpers are tested alone first: switch pairs to codes, font names and the matching of
 * subjects. The fixture then opens the screen over a sandboxed database and compares what lands in
 * the user defaults after each tap. Section 0 holds the voice, shake and font rows, section 1 the
 * loading range and section 2 the subjects. Steps within a test build on one another, since each
 * tap starts from the value the last one stored.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "settings/NewSettingViewController.h"
#include "tests/support/DatabaseSandbox.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using platform::IndexPath;
using platform::Switch;

// The settings screen over the shipped database with a pupil of grade 7, pushed on a stack.
class NewSettingViewControllerTest : public test::UiTest {
 protected:
  // The sign-in comes before a screen is created, so that the screen finds the pupil's settings.
  NewSettingViewControllerTest() { database.signInAs("7", "7"); }
  ~NewSettingViewControllerTest() override { platform::ButtonPopup::dismissAllForTesting(); }

  // showVoice must be set before the push, as it decides which rows and buttons the view gets.
  std::shared_ptr<NewSettingViewController> open(bool showVoice) {
    auto screen = std::make_shared<NewSettingViewController>();
    screen->showVoice = showVoice;
    nav->pushViewController(screen, false);
    runPending();
    return screen;
  }
  std::shared_ptr<SystemConfig> config() const { return database.config(); }
  // A key that was never stored reads "(none)", which keeps it apart from a stored empty text.
  static std::string stored(const std::string& key) {
    return platform::UserDefaults::standard().stringForKey(key).value_or("(none)");
  }
  // Asks the table for the cell on each call, so the state is read from the cell the table has
  // now. Null when there is no cell or the tagged view is no switch.
  static std::shared_ptr<Switch> switchAt(NewSettingViewController& screen, IndexPath path, long tag) {
    auto cell = screen.tableView->cellForRowAtIndexPath(path);
    return cell ? std::dynamic_pointer_cast<Switch>(cell->viewWithTag(tag)) : nullptr;
  }
  // Whether the row of section 1 shows the check mark.
  static bool checked(NewSettingViewController& screen, long row) {
    // The mark is told by structure: the first view in the cell's content has two subviews when
    // the row is checked. A change to the cell's layout must be followed here.
    auto cell = screen.tableView->cellForRowAtIndexPath({1, row});
    return cell && cell->contentView()->subviews().at(0)->subviews().size() == 2;
  }

  // The window's initialiser uses the navigation controller, so the controller has to be declared
  // first.
  DatabaseSandbox database;
  std::shared_ptr<platform::NavigationController> nav =
      std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
  std::shared_ptr<platform::Window> window = [this] {
    auto w = std::make_shared<platform::Window>();
    nav->setNavigationBarHidden(true);
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    return w;
  }();
};

TEST(SettingCodes, EachSwitchPairHasItsCodeAndBack) {
  const struct {
    bool voice, shake;
    const char* code;
  } rows[] = {{true, false, "1"}, {false, true, "2"}, {true, true, "3"}, {false, false, "4"}};
  // Each row is checked in both directions, so the two functions must stay inverse to each other.
  for (const auto& row : rows) {
    EXPECT_EQ(NewSettingViewController::voiceOrShakeCode(row.voice, row.shake), row.code);
    EXPECT_EQ(NewSettingViewController::voiceAndShakeOf(row.code), std::make_pair(row.voice, row.shake));
  }
  // Unknown codes give both switches off, the same pair as "4".
  for (const char* unknown : {"0", "5", "", "x"})
    EXPECT_EQ(NewSettingViewController::voiceAndShakeOf(unknown), std::make_pair(false, false)) << unknown;
  // With nothing stored the hand-drawn font's name is given; a number outside the known ones gets
  // the name for other fonts.
  EXPECT_EQ(NewSettingViewController::fontName(""), "手绘字体");
  EXPECT_EQ(NewSettingViewController::fontName("1"), "系统字体");
  EXPECT_EQ(NewSettingViewController::fontName("2"), "其他字体");
}

// The chosen subjects keep the stored text's key order; a text that is no JSON object has none.
TEST(SettingCodes, ChosenSubjectsKeepTheirOrderAndMatchTheFirstContainedKey) {
  auto chosen = NewSettingViewController::chosenSubjectsOf(R"({"英语":"1","数学":"0","学":"1"})");
  std::vector<std::string> keys;
  for (const auto& [key, value] : chosen.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"英语", "数学", "学"}));
  EXPECT_EQ(NewSettingViewController::matchingKey(chosen, "数学"), "数学");
  // The subject has to contain the key, not equal it: "化学" contains "学". For "数学" two keys would
  // fit, and the one stored first wins, which is why the order must be kept.
  EXPECT_EQ(NewSettingViewController::matchingKey(chosen, "化学"), "学");
  EXPECT_EQ(NewSettingViewController::matchingKey(chosen, "语文"), std::nullopt);
  // The array and the quoted string are valid JSON but no objects, so they yield no subjects
  // either.
  for (const char* text : {"", "[\"数学\"]", "not json", "\"数学\""})
    EXPECT_TRUE(NewSettingViewController::chosenSubjectsOf(text).empty()) << text;
}

TEST_F(NewSettingViewControllerTest, ShowVoiceDecidesTheFirstSectionAndTheLogoutButton) {
  for (bool showVoice : {true, false}) {
    SCOPED_TRACE(showVoice);
    auto screen = open(showVoice);
    // Without voice the first section stays in place with 0 rows, so the range rows keep section
    // number 1.
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), showVoice ? 3 : 0);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(1), 3);
    EXPECT_EQ(driver.screenContains("退出登录"), showVoice);
    EXPECT_EQ(driver.screenContains("声音"), showVoice);
    EXPECT_TRUE(driver.screenContains("近1个月"));
    EXPECT_TRUE(driver.screenContains("数据加载范围"));
    nav->popViewControllerAnimated(false);
    runPending();
  }
}

// A missing code becomes "4"; the switches and their rows store the code of the pair.
TEST_F(NewSettingViewControllerTest, SwitchesAndTheirRowsStoreTheCodeOfThePair) {
  auto screen = open(true);
  // Opening the screen is enough to store the default; no switch has been touched yet.
  EXPECT_EQ(stored("voiceOrShake"), "4");
  auto voice = switchAt(*screen, {0, 0}, 1);
  auto shake = switchAt(*screen, {0, 1}, 2);
  ASSERT_TRUE(voice && shake);
  // From both off, shake alone gives "2", and voice added to it gives "3".
  ASSERT_TRUE(driver.tap(*shake));
  EXPECT_EQ(stored("voiceOrShake"), "2");
  ASSERT_TRUE(driver.tap(*voice));
  EXPECT_EQ(stored("voiceOrShake"), "3");
  // A tap on the row flips its switch as a tap on the switch does.
  screen->tableView->selectRowFromUser({0, 0});
  EXPECT_FALSE(switchAt(*screen, {0, 0}, 1)->isOn());
  // Voice went off and shake stayed on, so "3" becomes "2"; the shake row then makes it "4".
  EXPECT_EQ(stored("voiceOrShake"), "2");
  screen->tableView->selectRowFromUser({0, 1});
  EXPECT_EQ(stored("voiceOrShake"), "4");

  // A new screen reads the stored pair.
  config()->setVoiceOrShake("1");
  config()->saveVoiceOrShake();
  // This screen is never pushed: the pair is already there after construction.
  auto again = std::make_shared<NewSettingViewController>();
  EXPECT_TRUE(again->voice);
  EXPECT_FALSE(again->shake);
}

TEST_F(NewSettingViewControllerTest, ARangeOutsideTheThreeIsStoredAsThirtyAndARowStoresItsDays) {
  // Set before opening, because the correction from 15 to 30 happens while the screen opens.
  platform::UserDefaults::standard().setInteger("loadDateTime", 15);
  auto screen = open(false);
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("loadDateTime"), 30);
  EXPECT_FALSE(checked(*screen, 0));
  EXPECT_TRUE(checked(*screen, 1));
  // The third row stands for 90 days. The choice must reach the stored value and the configuration
  // alike, and the mark must move with it.
  screen->tableView->selectRowFromUser({1, 2});
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("loadDateTime"), 90);
  EXPECT_EQ(config()->loadDateTime(), 90);
  EXPECT_TRUE(checked(*screen, 2));
  EXPECT_FALSE(checked(*screen, 1));
}

// Subjects with a matching key switch their value (in the key order stored); without one, the
// switch shows off and nothing is stored.
TEST_F(NewSettingViewControllerTest, SubjectsWithAndWithoutKeys) {
  // "数学" has a key with the value off, while "语文" has no key at all. Both switches therefore start
  // off but behave differently when tapped.
  config()->setChosenSubjects(R"({"英语":"1","数学":"0"})");
  auto screen = open(false);
  const auto& subjects = screen->subjects;
  // The rows are found by name, so the test does not depend on the order of the subject list.
  const auto math = std::find(subjects.begin(), subjects.end(), "数学");
  const auto chinese = std::find(subjects.begin(), subjects.end(), "语文");
  ASSERT_NE(math, subjects.end());
  ASSERT_NE(chinese, subjects.end());
  const long mathRow = math - subjects.begin(), chineseRow = chinese - subjects.begin();
  // A subject's switch carries the first subject tag plus its row number.
  auto mathSwitch = switchAt(*screen, {2, mathRow}, NewSettingViewController::kFirstSubjectTag + mathRow);
  ASSERT_TRUE(mathSwitch);
  EXPECT_FALSE(mathSwitch->isOn());
  ASSERT_TRUE(driver.tap(*mathSwitch));
  // Only the value of "数学" changes; "英语" keeps its value and its first place.
  EXPECT_EQ(stored("chosenSubjects"), R"({"英语":"1","数学":"1"})");
  screen->tableView->selectRowFromUser({2, mathRow});
  EXPECT_EQ(stored("chosenSubjects"), R"({"英语":"1","数学":"0"})");

  auto chineseSwitch =
      switchAt(*screen, {2, chineseRow}, NewSettingViewController::kFirstSubjectTag + chineseRow);
  ASSERT_TRUE(chineseSwitch);
  EXPECT_FALSE(chineseSwitch->isOn());
  ASSERT_TRUE(driver.tap(*chineseSwitch));
  // Neither the switch nor the row may add a key for this subject, so the text stays as the steps
  // on "数学" left it.
  screen->tableView->selectRowFromUser({2, chineseRow});
  EXPECT_EQ(stored("chosenSubjects"), R"({"英语":"1","数学":"0"})");

  // No JSON object: no keys, nothing stored.
  config()->setChosenSubjects("[1,2]");
  // Saved outright, so that the stored text is known and a write by the row would show.
  config()->saveChosenSubjects();
  screen->tableView->selectRowFromUser({2, mathRow});
  EXPECT_EQ(stored("chosenSubjects"), "[1,2]");
}

TEST_F(NewSettingViewControllerTest, TheFontSheetStoresItsChoiceAndCancelStoresNothing) {
  // Opened with voice, because the font row is in the section that is empty without it.
  auto screen = open(true);
  const struct {
    const char* button;
    const char* stored;
    bool overlay;
  } rows[] = {
      {"取消", "(none)", false}, {"系统字体", "1", true}, {"取消", "1", false}, {"手绘字体", "0", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.button);
    // Clears the overlay of the former row, which would otherwise be taken for this row's.
    platform::ProgressHUD::dismiss();
    screen->tableView->selectRowFromUser({0, 2});
    auto popups = platform::ButtonPopup::shownPopups();
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_EQ(popups[0]->numberOfButtons(), 3);
    // The button is found by its title, so the sheet may order its buttons freely. An unknown
    // title leaves -1 and stops the test before the click.
    long index = -1;
    for (long i = 0; i < popups[0]->numberOfButtons(); ++i)
      if (popups[0]->buttonTitleAtIndex(i) == row.button) index = i;
    ASSERT_GE(index, 0);
    popups[0]->clickButtonFromUser(index);
    runPending();
    EXPECT_EQ(stored("fontChoose"), row.stored);
    auto hud = platform::ProgressHUD::current();
    // No overlay at all counts as false, which is what the cancel rows expect.
    EXPECT_EQ(hud && hud->labelText() == "字体切换成功,请重新打开应用", row.overlay);
  }
  // The last choice was the hand-drawn font, and the open screen must show its name.
  EXPECT_TRUE(driver.screenContains("手绘字体"));
}

}  // namespace
}  // namespace zorbe
