/*
 * Runs the region picker panel through taps, as a user would. The panel is opened over a host view
 * and works on a selection that the fixture also holds, so rows confirmed in one panel are still
 * there for the next. The panel's two end buttons are found by their image names:
 * rightBirthday.png confirms and errorBirthday.png cancels.
 */
#include <gtest/gtest.h>

#include "accounts/RegionPickerPanel.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

std::vector<Province> twoProvinces() {
  return ProvinceCityList::parse(R"([
    {"ID": 3, "ProvinceName": "甲省", "city": [{"ID": 27, "CityName": "一市"}, {"ID": 28, "CityName": "二市"}]},
    {"ID": 5, "ProvinceName": "乙省", "city": [{"ID": 51, "CityName": "三市"}, {"ID": 52, "CityName": "四市"}]}
  ])");
}

class RegionPickerPanelTest : public test::UiTest {
 protected:
  void SetUp() override {
    window = std::make_shared<platform::Window>();
    window->makeKeyAndVisible();
    host = std::make_shared<platform::View>(window->bounds());
    window->addSubview(host);
    selection = std::make_shared<RegionSelection>(twoProvinces());
  }
  // Each call opens a new panel on the same selection. The callbacks only count, so a test can
  // tell which way a panel was closed.
  std::shared_ptr<RegionPickerPanel> open() {
    return RegionPickerPanel::openOver(
        *host, selection, [this] { ++confirms; }, [this] { ++cancels; });
  }

  std::shared_ptr<platform::Window> window;
  std::shared_ptr<platform::View> host;
  std::shared_ptr<RegionSelection> selection;
  int confirms = 0, cancels = 0;
};

TEST_F(RegionPickerPanelTest, TurningTheProvinceBringsBackTheFirstCityAndConfirmTakesTheRows) {
  auto panel = open();
  EXPECT_EQ(host->viewWithTag(RegionPickerPanel::kTag), panel);
  ASSERT_TRUE(driver.find("乙省"));
  // Picks the second city first; otherwise the return to row 0 after changing province would prove
  // nothing.
  driver.tap(*driver.find("二市"));
  driver.tap(*driver.find("乙省"));
  EXPECT_EQ(panel->picker()->selectedRowInComponent(1), 0);
  EXPECT_EQ(panel->picker()->titleForRow(1, 1), "四市");
  driver.tap(*driver.find("四市"));
  driver.tap(*driver.find("rightBirthday.png"));
  EXPECT_EQ(confirms, 1);
  EXPECT_FALSE(host->viewWithTag(RegionPickerPanel::kTag));
  EXPECT_EQ(selection->confirmedIds()->second, "52");
}

TEST_F(RegionPickerPanelTest, CancelKeepsTheConfirmedRowsAndTheNextOpeningStartsThere) {
  open();
  driver.tap(*driver.find("乙省"));
  // Confirms province row 1, the state that the cancelled change below has to fall back to.
  driver.tap(*driver.find("rightBirthday.png"));
  auto panel = open();
  driver.tap(*driver.find("甲省"));
  driver.tap(*driver.find("errorBirthday.png"));
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(selection->selectProvinceIndex, 1);
  panel = open();
  EXPECT_EQ(panel->picker()->selectedRowInComponent(0), 1);
  EXPECT_EQ(panel->picker()->selectedRowInComponent(1), 0);
}

}  // namespace
}  // namespace zorbe
