#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "app/noDataView.h"
#include "content/RankCacheFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "reports/MonthTopScrollView.h"
#include "reports/NewReportViewController.h"
#include "reports/QVRootController.h"
#include "reports/RankTableViewCell.h"
#include "reports/ReportSubjectViewController.h"
#include "reports/SVTopScrollView.h"
#include "reports/TipView.h"
#include "tests/content/ContentFixture.h"
#include "tests/support/ManualTime.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TimeZoneGuard.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

constexpr const char* kTopic = "/report/gettopicranking";
constexpr const char* kFriends = "/report/getusersdoquestionrank";
constexpr const char* kTrend = "/report/getnearlydaysranking";
constexpr const char* kSubjects = "/report/mysubjectgrouppr";
constexpr const char* kOutlines = "/report/getusersubjectgoodandbadoutlineprs";

// The report tab of pupil 7 in a window, the stand-in scripted per test (unscripted paths answer
// with the stand-in's own figures for an unknown token: an error object).
class ReportTabTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    MonthTopScrollView::resetForTesting();
    PointsRootScrollView::resetForTesting();
    SVTopScrollView::resetForTesting();
    SVRootScrollView::resetForTesting();
    Single::sharedSingle().systemConfig()->setAccessToken("report-tab-token");
    screen_ = std::make_shared<NewReportViewController>();
    nav_ = std::make_shared<platform::NavigationController>(screen_);
    window_ = std::make_shared<platform::Window>();
    window_->setRootViewController(nav_);
  }
  void TearDown() override {
    platform::Reachability::setForcedOff(false);
    settle();
    RankCacheFile::waitForStores();
    ContentTest::TearDown();
  }

  void show() {
    window_->makeKeyAndVisible();
    settle();
  }
  void appearAgain() {
    screen_->viewWillAppear(false);
    settle();
  }
  void settle() {
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen_->loadsRunning == 0; }));
    platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(30));
  }
  static std::filesystem::path file(const std::string& folder, const std::string& name = "7.plist") {
    return platform::Sandbox::documents() / folder / name;
  }
  static void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(path, text));
  }
  static std::string ranking(std::initializer_list<const char*> names) {
    ordered_json list = ordered_json::array();
    int i = 0;
    for (const char* name : names)
      list.push_back({{"RealName", name},
                      {"LocationName", "广东"},
                      {"QuestionCount", 100 - i},
                      {"UserID", 20001 + i++}});
    return list.dump();
  }
  void scriptRankings(const std::string& all, const std::string& province, const std::string& friends,
                      const std::string& trend = "[]") {
    standin_.script(kTopic, StandinScript::text(all));
    standin_.script(kTopic, StandinScript::text(province));
    standin_.script(kFriends, StandinScript::text(friends));
    standin_.script(kTrend, StandinScript::text(trend));
  }
  std::vector<std::string> names(const std::vector<Rank>& list) {
    std::vector<std::string> out;
    for (const auto& row : list) out.push_back(row.userName);
    return out;
  }
  std::string tipText() { return screen_->rankView->header->tipLabel->text; }

  StandinFixture standin_;
  std::shared_ptr<NewReportViewController> screen_;
  std::shared_ptr<platform::NavigationController> nav_;
  std::shared_ptr<platform::Window> window_;
};

// Every appearance asks for the three rankings and the trend, stores the expected replies and
// rebuilds the lists; the nationwide reply selects the nationwide tab.
TEST_F(ReportTabTest, RankingsAreFetchedStoredAndShown) {
  const auto province = ranking({"丙"});
  scriptRankings(ranking({"甲", "乙", "丁", "戊"}), province,
                 R"({"DataList":[{"RealName":"好友","UserID":"10002"}]})",
                 R"([{"DayQuestionCount":57,"PRanking":12},{"DayQuestionCount":3,"PRanking":11}])");
  show();
  auto topic = standin_.requestsTo(kTopic);
  ASSERT_EQ(topic.size(), 2u);
  std::set<std::string> types{*topic[0].param("type"), *topic[1].param("type")};
  EXPECT_EQ(types, (std::set<std::string>{"0", "2"}));
  EXPECT_EQ(topic[0].param("count"), "30");
  EXPECT_EQ(topic[0].param("accessToken"), "report-tab-token");
  const auto friends = standin_.requestsTo(kFriends);
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].param("pageIndex"), "1");
  EXPECT_EQ(friends[0].param("pageSize"), "100");
  const auto trend = standin_.requestsTo(kTrend);
  ASSERT_EQ(trend.size(), 1u);
  EXPECT_EQ(trend[0].param("startdate")->substr(8), "01");
  // The query in the order the service expects: the day range, then the token.
  EXPECT_NE(trend[0].target.find("startdate="), std::string::npos);
  EXPECT_LT(trend[0].target.find("startdate="), trend[0].target.find("enddate="));
  EXPECT_LT(trend[0].target.find("enddate="), trend[0].target.find("accessToken="));

  auto& view = *screen_->rankView;
  EXPECT_EQ(view.rankType, 1);
  EXPECT_EQ(view.rankArray.size() + view.provinceRankArray.size(), 5u);
  EXPECT_EQ(view.dataArray.size(), view.rankArray.size());
  EXPECT_EQ(names(view.friendRankArray), (std::vector<std::string>{"好友"}));
  EXPECT_EQ(view.trend.maxForY, 100);
  EXPECT_EQ(view.trend.arrayForP, (std::vector<long long>{12, 11}));
  EXPECT_TRUE(std::filesystem::exists(file("rankList")));
  EXPECT_TRUE(std::filesystem::exists(file("QVLineList", "Line7.plist")));
  EXPECT_EQ(platform::readFile(file("friendRankList")),
            R"({"DataList":[{"RealName":"好友","UserID":"10002"}]})");

  // The rows: pictures for the first three, a badge from the fourth.
  view.provinceRankBtnClick();
  view.allRankBtnClick();
  window_->layoutIfNeeded();
  std::vector<std::shared_ptr<RankTableViewCell>> cells;
  for (const auto& found :
       view.tableView->findAll([](const platform::View& v) { return v.typeName() == "RankTableViewCell"; }))
    cells.push_back(std::static_pointer_cast<RankTableViewCell>(found));
  ASSERT_GE(cells.size(), 1u);
  for (const auto& cell : cells) {
    const int rank = cell->rank.rank;
    if (rank <= 3) {
      EXPECT_EQ(cell->iconView->pictureName(), "ztl_rank_" + std::to_string(rank)) << rank;
    } else {
      auto badge = std::dynamic_pointer_cast<platform::Label>(cell->iconView->findById("rankBadge"));
      ASSERT_TRUE(badge);
      EXPECT_EQ(badge->text, std::to_string(rank));
    }
  }

  // The nationwide reply selects the nationwide tab, whichever was selected.
  scriptRankings(ranking({"甲"}), ranking({"甲"}), R"({"DataList":[]})");
  view.friendRankBtnClick();
  appearAgain();
  EXPECT_EQ(view.rankType, 1);
  EXPECT_EQ(names(view.dataArray), (std::vector<std::string>{"甲"}));
  EXPECT_FALSE(view.findById("addFriend"));
}

// At 01:00 on the first of a month the trend asks for that one day.
TEST_F(ReportTabTest, TheTrendOfTheFirstOfTheMonthIsOneDay) {
  TimeZoneGuard zone;
  ManualTime time(*platform::time::parse("2024-03-01 01:00", "yyyy-MM-dd HH:mm", "Asia/Shanghai"));
  scriptRankings("[]", "[]", R"({"DataList":[]})");
  show();
  const auto trend = standin_.requestsTo(kTrend);
  ASSERT_EQ(trend.size(), 1u);
  EXPECT_EQ(trend[0].param("startdate"), "2024-03-01");
  EXPECT_EQ(trend[0].param("enddate"), "2024-03-01");
  const auto subjects = standin_.requestsTo(kSubjects);
  ASSERT_EQ(subjects.size(), 1u);
  EXPECT_EQ(subjects[0].param("begindate"), "202310");
  EXPECT_EQ(subjects[0].param("enddate"), "202404");
}

// Replies of another form keep the last good file: an error, junk, a friends' list that is null.
TEST_F(ReportTabTest, UnexpectedRepliesKeepTheCachedLists) {
  write(file("rankList"), ranking({"甲", "乙"}));
  write(file("provinceRankList"), ranking({"丙"}));
  write(file("friendRankList"), R"({"DataList":[{"RealName":"好友","UserID":"10002"}]})");
  write(file("QVLineList", "Line7.plist"), R"([{"DayQuestionCount":500,"PRanking":3}])");
  for (const auto& [all, friends] : std::vector<std::pair<std::string, std::string>>{
           {R"({"error":"10002"})", R"({"DataList":null})"},
           {"<html>busy</html>", R"({"error":"10002","DataList":[]})"},
           {"", "not json"}}) {
    SCOPED_TRACE(all);
    scriptRankings(all, all, friends, all);
    screen_->isViewLoaded() ? appearAgain() : show();
    EXPECT_EQ(names(screen_->rankView->rankArray), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_EQ(names(screen_->rankView->provinceRankArray), (std::vector<std::string>{"丙"}));
    EXPECT_EQ(names(screen_->rankView->friendRankArray), (std::vector<std::string>{"好友"}));
    EXPECT_EQ(screen_->rankView->trend.maxForY, 1000);
  }
}

// Offline: no request goes out, the lists and the trend come from the files; with none, empty lists,
// an empty trend of maximum 10 and, on the percentile half, the empty state.
TEST_F(ReportTabTest, OfflineTheCachesShowAndWithoutThemNothing) {
  platform::Reachability::setForcedOff(true);
  show();
  EXPECT_TRUE(screen_->rankView->rankArray.empty());
  EXPECT_TRUE(screen_->rankView->friendRankArray.empty());
  EXPECT_EQ(screen_->rankView->trend.maxForY, 10);
  EXPECT_TRUE(screen_->rankView->trend.arrayForX.empty());
  EXPECT_TRUE(standin_.requests().empty());
  screen_->btnReport->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_EQ(screen_->noDataImageView->alpha(), 1);

  write(file("rankList"), ranking({"甲"}));
  write(file("report/subjectPr", "7.txt"),
        R"([{"SubjectID":202,"SubjectName":"数学","PrInfo":[{"Year":2023,"Month":11,"Pr":70}]}])");
  appearAgain();
  EXPECT_EQ(names(screen_->rankView->rankArray), (std::vector<std::string>{"甲"}));
  EXPECT_EQ(screen_->noDataImageView->alpha(), 0);
  EXPECT_EQ(MonthTopScrollView::shareInstance()->alpha(), 1);
  EXPECT_TRUE(standin_.requests().empty());
}

// The friends' tab with nobody shows the add-friend button, which another tab removes; row taps
// open the screens the start-up gave.
TEST_F(ReportTabTest, AddFriendButtonAndRowTaps) {
  // Both rankings get the same reply (which request comes first is open).
  scriptRankings(ranking({"甲", "乙"}), ranking({"甲", "乙"}), R"({"DataList":[]})");
  std::vector<std::string> opened;
  screen_->screens.friendDetail = [&](const std::string& id) {
    opened.push_back("detail " + id);
    return std::make_shared<platform::ViewController>();
  };
  screen_->screens.chat = [&](const std::string& id) {
    opened.push_back("chat " + id);
    return std::make_shared<platform::ViewController>();
  };
  screen_->screens.addFriend = [&] {
    opened.push_back("add");
    return std::make_shared<platform::ViewController>();
  };
  show();
  auto& view = *screen_->rankView;
  view.friendRankBtnClick();
  auto add = std::dynamic_pointer_cast<platform::Button>(view.findById("addFriend"));
  ASSERT_TRUE(add);
  add->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  nav_->popToRootViewControllerAnimated(false);
  view.provinceRankBtnClick();
  EXPECT_FALSE(view.findById("addFriend"));
  view.tableView->selectRowFromUser({0, 0});
  nav_->popToRootViewControllerAnimated(false);
  view.allRankBtnClick();
  window_->layoutIfNeeded();
  view.tableView->selectRowFromUser({0, 1});
  nav_->popToRootViewControllerAnimated(false);
  view.friendRankArray = {Rank{0, "好友", "", "3", "10002"}};
  view.friendRankBtnClick();
  view.tableView->selectRowFromUser({0, 0});
  EXPECT_EQ(opened, (std::vector<std::string>{"add", "detail 20001", "detail 20002", "chat 10002"}));
}

// The tip comes from the rank cache file of the pupil, reloaded on each appearance.
TEST_F(ReportTabTest, TheTipFollowsTheRankCacheFile) {
  scriptRankings("[]", "[]", R"({"DataList":[]})");
  write(platform::Sandbox::documents() / "myRank" / "7.plist",
        ordered_json{{"MyDayQuestionCount", "12"},
                     {"MyQuestionCount", "340"},
                     {"MyRanking", 50},
                     {"DoQuestionCountUserRanks", {{"12", 40}}}}
            .dump());
  Single::sharedSingle().systemConfig()->saveRankStr("100");
  show();
  // Nothing was held: the previous rank is the file's; 10 beaten, shown at 40.
  EXPECT_EQ(screen_->rankView->header->countryRankNumber->text, "40");
  EXPECT_EQ(screen_->rankView->header->todayCountNumber->text, "12");
  EXPECT_EQ(screen_->rankView->header->totalCountNumber->text, "340");
  EXPECT_EQ(tipText(), "加油！今天打败了10名同学！");
  EXPECT_EQ(Single::sharedSingle().myRankUserID(), "7");
}

// The percentile half: usable subject ranks fill the months; an error over a cache keeps them; a
// failed outline fetch still shows the pages; nothing at all shows the empty state.
TEST_F(ReportTabTest, PercentileHalfFromCacheAndService) {
  scriptRankings("[]", "[]", R"({"DataList":[]})");
  standin_.script(kSubjects, StandinScript::text(R"({"error":"10003","msg":"bad"})"));
  show();
  screen_->btnReport->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_EQ(screen_->noDataImageView->alpha(), 1);
  EXPECT_FALSE(screen_->activity->isAnimating());
  // The error reply is not a cache.
  EXPECT_FALSE(std::filesystem::exists(file("report/subjectPr", "7.txt")));

  // This month good, the month before weak.
  const auto months = MonthPointsModel::sixMonthsTo(platform::time::now());
  const std::string subjects =
      ordered_json::array(
          {{{"SubjectID", 202},
            {"SubjectName", "数学"},
            {"PrInfo", ordered_json::array({{{"Year", 2023}, {"Month", months[5].month}, {"Pr", 70}},
                                            {{"Year", 2023}, {"Month", months[4].month}, {"Pr", 20}}})}}})
          .dump();
  scriptRankings("[]", "[]", R"({"DataList":[]})");
  standin_.script(kSubjects, StandinScript::text(subjects));
  standin_.script(kOutlines, StandinScript::dropped());
  appearAgain();
  const auto requests = standin_.requestsTo(kSubjects);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().param("begindate")->size(), 6u);
  EXPECT_EQ(platform::readFile(file("report/subjectPr", "7.txt")), subjects);
  EXPECT_FALSE(screen_->noDataImageView->superview());
  auto bar = MonthTopScrollView::shareInstance();
  auto pager = PointsRootScrollView::shareInstance();
  EXPECT_EQ(bar->alpha(), 1);
  ASSERT_EQ(bar->nameArray.size(), 6u);
  EXPECT_EQ(bar->nameArray[5].goodSubjectPrarray->size(), 1u);
  EXPECT_EQ(bar->nameArray[4].badSubjectPrarray->size(), 1u);
  EXPECT_EQ(pager->tag, 9999);
  EXPECT_FALSE(screen_->activity->isAnimating());

  // A later error keeps the months, and no empty state comes back.
  scriptRankings("[]", "[]", R"({"DataList":[]})");
  standin_.script(kSubjects, StandinScript::text(R"({"error":"10003"})"));
  appearAgain();
  EXPECT_EQ(bar->nameArray[5].goodSubjectPrarray->size(), 1u);
  EXPECT_EQ(platform::readFile(file("report/subjectPr", "7.txt")), subjects);
  EXPECT_EQ(bar->alpha(), 1);

  // The top-right button opens the subject report here, the trend on the other half.
  screen_->toReportBtn->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_EQ(nav_->topViewController()->typeName(), "ReportSubjectViewController");
  nav_->popToRootViewControllerAnimated(false);
  screen_->btnFenXi->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_EQ(bar->alpha(), 0);
  screen_->toReportBtn->sendActionsForControlEvents(platform::ControlEventTouchUpInside);
  EXPECT_EQ(nav_->topViewController()->typeName(), "QVRootController");
}

}  // namespace
}  // namespace zorbe::test
