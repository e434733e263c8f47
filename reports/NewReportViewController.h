#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"
#include "reports/RankView.h"

namespace zorbe::platform {
class ActivityIndicatorView;
class Button;
}  // namespace zorbe::platform

namespace zorbe {

class noDataView;

// The screens of other folders that the report tab opens (the start-up sets them; an unset one
// opens nothing).
struct ReportScreens {
  std::function<std::shared_ptr<platform::ViewController>(const std::string& userID)>
      friendDetail;  // fromRank
  std::function<std::shared_ptr<platform::ViewController>()> addFriend;
  std::function<std::shared_ptr<platform::ViewController>(const std::string& userID)> chat;  // isTalk
};

// The report tab, root of the second tab ("学习报告"): the question-count half (the tip and the
// nationwide, province and friends rankings; the top-right button opens the month's trend) and the
// percentile half (the month bar and pages of better and weaker subjects; the button opens the
// subject report). Every appearance reloads the caches and, reachable, the service. One instance
// for the process.
class NewReportViewController : public platform::ViewController, public RankViewAddDelegate {
 public:
  NewReportViewController();
  std::string typeName() const override { return "NewReportViewController"; }

  ReportScreens screens;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void toShowFenXi();
  void toShowReport();
  void toNext();
  void showTrend();

  void reSetReportDataSourceFromLoacal();
  void reSetReportDataSourceFromServer();
  void getRankList();
  void getProvinceRankList();
  void getFriendRankList();
  void getRankData();

  void rankViewAddBtnClick() override;
  void rankViewAllRankCellDidClick(long row) override;
  void rankViewProvinceRankCellDidClick(long row) override;
  void rankViewMyFriendCellDidClick(long row) override;

  std::shared_ptr<platform::Button> btnFenXi, btnReport, toReportBtn;
  std::shared_ptr<platform::ActivityIndicatorView> activity;
  std::shared_ptr<RankView> rankView;
  std::shared_ptr<noDataView> noDataImageView;
  std::optional<std::string> responseString;
  // Whether the service gave usable subject ranks (the empty state is gone for good then).
  bool serverRanksShown = false;
  // Whether any usable subject ranks were shown (cache or service).
  bool ranksShown = false;

  // Tests: the rank lists and the trend have been rebuilt after the last appearance's replies.
  int loadsRunning = 0;

 private:
  void addNav();
  void addUI();
  void applyMonths(const std::optional<std::string>& text);
  void showEmptyStateUnlessRanks();
  void fetchRanking(int which);
  // Background work: the lists from the files, handed to the screen on the main thread.
  static void rebuildRankLists(std::weak_ptr<NewReportViewController> weak);
  void push(std::shared_ptr<platform::ViewController> screen);
  std::weak_ptr<NewReportViewController> weakSelf();
};

}  // namespace zorbe
