#pragma once

#include <memory>
#include <vector>

#include "reports/MonthPointsModel.h"
#include "reports/ReportPager.h"
#include "reports/ReportTabStrip.h"

namespace zorbe {

// The report tab's bar of the six months ("7月"), one shared instance for the process. Its buttons
// are built at the first fill (the current month selected); later fills select the page on show.
class MonthTopScrollView : public ReportTabStrip {
 public:
  using ReportTabStrip::ReportTabStrip;
  std::string typeName() const override { return "MonthTopScrollView"; }
  static std::shared_ptr<MonthTopScrollView> shareInstance();
  // Drops the shared instance (tests).
  static void resetForTesting();

  std::vector<MonthPointsModel> nameArray;
  void setNameArray(std::vector<MonthPointsModel> months) { nameArray = std::move(months); }
  void initWithNameButtons();
};

// The report tab's month pages: a table per month of at most two rows, the better and the weaker
// subjects, or the empty state. One shared instance for the process; pages made at the first fill.
class PointsRootScrollView : public ReportPager {
 public:
  using ReportPager::ReportPager;
  std::string typeName() const override { return "PointsRootScrollView"; }
  static std::shared_ptr<PointsRootScrollView> shareInstance();
  static void resetForTesting();

  void initWithViewsWithSVTopScrollView(const std::shared_ptr<MonthTopScrollView>& top);
  void reloadDataToTableViewPointsPr();

  long numberOfRowsInSection(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&,
                                                                 platform::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;

 private:
  const MonthPointsModel* monthOf(const platform::TableView& table) const;
  // The row's title and list.
  std::pair<std::string, const std::vector<SubjectPrEntry>*> rowOf(const MonthPointsModel& month,
                                                                   long row) const;
  void showEmptyState(platform::TableView& table, bool shown);
};

// One row of a month page: its title and the subjects' bars, three to a line.
class SubjectPrTableViewCell : public platform::TableViewCell {
 public:
  SubjectPrTableViewCell(const std::string& reuseIdentifier, const std::string& title);
  std::string typeName() const override { return "SubjectPrTableViewCell"; }
  void setTitleLabel(const std::string& title);
  void addUIWithPrArray(const std::vector<SubjectPrEntry>& entries, bool isLine);

  std::shared_ptr<platform::Label> titleLabel;
  std::shared_ptr<platform::View> divider;
};

}  // namespace zorbe
