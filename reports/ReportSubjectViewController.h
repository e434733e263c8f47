#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

namespace zorbe::platform {
class ActivityIndicatorView;
}

namespace zorbe {

class noDataView;
class PRView;

// The subject report "本月学科报告": per subject its rank in the last six months and its better and
// weaker outlines, from the report tab's caches; a month's bar loads that month's outlines. The tab
// bar and the pager are the process's shared views.
class ReportSubjectViewController : public platform::ViewController {
 public:
  ReportSubjectViewController();
  ~ReportSubjectViewController() override;
  std::string typeName() const override { return "ReportSubjectViewController"; }

  std::string currentSubjectID;
  std::shared_ptr<platform::ActivityIndicatorView> activity;
  std::shared_ptr<noDataView> emptyView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void backFromReportSubject();
  // A month bar was tapped.
  void monthBarTapped(PRView& bar);
  void getReportPointsPrFromServerWithBeginTime(const std::string& begin, const std::string& end,
                                                const std::string& subjectID);
  // The begin and end months ("yyyyMM") of a bar's month; none when it has no usable year.
  static std::optional<std::pair<std::string, std::string>> monthsOfBar(
      const std::optional<std::string>& year, std::string& month);

 private:
  void showSubjects(const std::optional<std::string>& text);
};

}  // namespace zorbe
