#pragma once

#include <memory>
#include <vector>

#include "reports/PrValueModel.h"
#include "reports/ReportPager.h"
#include "reports/ReportTabStrip.h"

namespace zorbe {

// The subject report's bar of subject tabs, one shared instance for the process; every rebuild
// selects the first subject.
class SVTopScrollView : public ReportTabStrip {
 public:
  using ReportTabStrip::ReportTabStrip;
  std::string typeName() const override { return "SVTopScrollView"; }
  static std::shared_ptr<SVTopScrollView> shareInstance();
  static void resetForTesting();

  std::vector<PrValueModel> nameArray;
  void setNameArray(std::vector<PrValueModel> subjects) { nameArray = std::move(subjects); }
  void initWithNameButtons();
  // Selects the tab of the first record of that subject id (as integers), else the first tab.
  void selectNameButtonWithSubjectID(const std::string& subjectID);
  // Counts every rebuild, so that a reply for the views as they were can tell.
  unsigned long generation = 0;
};

// The subject report's pages: per subject the six-month chart, then the better and the weaker
// outlines when there are any. One shared instance for the process; every rebuild makes new pages.
class SVRootScrollView : public ReportPager {
 public:
  using ReportPager::ReportPager;
  std::string typeName() const override { return "SVRootScrollView"; }
  static std::shared_ptr<SVRootScrollView> shareInstance();
  static void resetForTesting();

  void initWithViewsWithSVTopScrollView(const std::shared_ptr<SVTopScrollView>& top);
  void reloadDataToTableViewPointsPr();
  void reloadTableViewWithID(long tag);

  long numberOfRowsInSection(platform::TableView&, long) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView&,
                                                                 platform::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override;

 private:
  const PrValueModel* subjectOf(const platform::TableView& table) const;
  // 0 the chart, 1 the better outlines, 2 the weaker ones.
  int kindOf(const PrValueModel& subject, long row) const;
};

}  // namespace zorbe
