/*
 * Covers turning the province and city list from JSON into rows, and the selection that a
 * two-column picker works on. The selection keeps two pairs of rows: the ones in progress, which
 * turning a column changes, and the confirmed ones, whose names end in Ok. Confirming copies the
 * first pair to the second, cancelling goes the other way, and lookUp sets both.
 */
#include <gtest/gtest.h>

#include "accounts/ProvinceCityList.h"
#include "tests/support/TestSandbox.h"

namespace zorbe {
namespace {

// Mixes numeric and text ids, repeats city id 51, and ends with one province without cities and
// one without an ID. Those last two are dropped, so two of the four remain.
const char* kList = R"([
  {"ID": 3, "ProvinceName": "甲省", "city": [{"ID": 27, "CityName": "一市"}, {"ID": "28", "CityName": "二市"}]},
  {"ID": "5", "ProvinceName": "乙省", "city": [{"ID": 51, "CityName": "三市"}, {"ID": 52, "CityName": "四市"},
                                              {"ID": 51, "CityName": "重号市"}]},
  {"ID": 7, "ProvinceName": "无城省", "city": []},
  {"ProvinceName": "无号省", "city": [{"ID": 1, "CityName": "x"}]}
])";

TEST(ProvinceCityList, ParsesInFileOrderAndDropsUnusableEntries) {
  auto list = ProvinceCityList::parse(kList);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ID, "3");
  EXPECT_EQ(list[0].city[1].ID, "28");
  EXPECT_EQ(list[1].ProvinceName, "乙省");
  EXPECT_TRUE(ProvinceCityList::parse("{}").empty());
  EXPECT_TRUE(ProvinceCityList::parse("not json").empty());
}

TEST(ProvinceCityList, ShippedListLoadsAndHoldsTheFirstRunPair) {
  TestSandbox sandbox;
  // Default construction loads the shipped list rather than a list passed in.
  RegionSelection selection;
  ASSERT_FALSE(selection.provinceArray().empty());
  selection.lookUp("3", "27");
  auto ids = selection.confirmedIds();
  ASSERT_TRUE(ids);
  EXPECT_EQ(ids->first, "3");
  EXPECT_EQ(ids->second, "27");
}

TEST(RegionSelection, LookUpMatchesByIntegerValueAndLastMatchWins) {
  struct Case {
    std::string province, city;
    int provinceRow, cityRow;
  } cases[] = {
      {"3", "28", 0, 1},    // text id in the file
      {"03", "027", 0, 0},  // leading zeros
      {"5", "51", 1, 2},    // a repeated city id: the last one
      {"5", "99", 1, 0},    // province found, city not: city rows stay
      {"42", "27", 0, 0},   // province not found: nothing moves
      {"abc", "", 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh selection starts at row 0 in both columns, so an expected 0 after a failed match
    // means nothing moved.
    RegionSelection selection(ProvinceCityList::parse(kList));
    selection.lookUp(c.province, c.city);
    EXPECT_EQ(selection.selectProvinceIndexOk, c.provinceRow) << c.province << "/" << c.city;
    EXPECT_EQ(selection.selectCityIndexOk, c.cityRow) << c.province << "/" << c.city;
    EXPECT_EQ(selection.selectProvinceIndex, c.provinceRow);
    EXPECT_EQ(selection.selectCityIndex, c.cityRow);
  }
}

TEST(RegionSelection, PickerColumnsConfirmAndCancel) {
  RegionSelection selection(ProvinceCityList::parse(kList));
  EXPECT_EQ(selection.numberOfRowsInComponent(0), 2);
  EXPECT_EQ(selection.numberOfRowsInComponent(1), 2);
  // A column or row outside the list yields 0 rows or an empty title instead of failing.
  EXPECT_EQ(selection.numberOfRowsInComponent(2), 0);
  EXPECT_EQ(selection.titleForRow(1, 0), "乙省");
  EXPECT_EQ(selection.titleForRow(0, 2), "");

  // Moves the city off row 0 first, so that the reset caused by the next line can be seen.
  selection.didSelectRow(1, 1);
  selection.didSelectRow(1, 0);  // a new province brings back its first city
  EXPECT_EQ(selection.selectCityIndex, 0);
  EXPECT_EQ(selection.numberOfRowsInComponent(1), 3);
  EXPECT_EQ(selection.titleForRow(1, 1), "四市");
  selection.didSelectRow(1, 1);
  EXPECT_EQ(selection.inProgressText(), "乙省-四市");

  // Nothing has been confirmed yet, so this returns to the initial rows 0 and 0, which give city
  // id 27.
  selection.cancel();
  EXPECT_EQ(selection.selectProvinceIndex, 0);
  EXPECT_EQ(selection.selectCityIndex, 0);
  EXPECT_EQ(selection.confirmedIds()->second, "27");

  selection.didSelectRow(1, 0);
  selection.didSelectRow(1, 1);
  ASSERT_TRUE(selection.confirm());
  EXPECT_EQ(selection.confirmedIds()->first, "5");
  EXPECT_EQ(selection.confirmedIds()->second, "52");
  // Only the rows in progress move to the first province; the confirmed pair stays 1 and 1, and
  // cancel restores it.
  selection.didSelectRow(0, 0);
  selection.cancel();  // back to the last confirmation
  EXPECT_EQ(selection.inProgressText(), "乙省-四市");
}

TEST(RegionSelection, EmptyListConfirmsNothing) {
  RegionSelection selection(std::vector<Province>{});
  EXPECT_EQ(selection.numberOfRowsInComponent(0), 0);
  EXPECT_FALSE(selection.confirm());
  EXPECT_FALSE(selection.confirmedIds());
  EXPECT_EQ(selection.inProgressText(), "");
}

}  // namespace
}  // namespace zorbe
