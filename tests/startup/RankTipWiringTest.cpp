#include <gtest/gtest.h>

#include "accounts/loginViewController.h"
#include "answering/PaperViewController.h"
#include "app/Single.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "content/RankCacheFile.h"
#include "platform/store/Sandbox.h"
#include "platform/text/BoundedJson.h"
#include "platform/ui/NavigationController.h"
#include "practice/MessageHeaderView.h"
#include "practice/MissionCenterViewController.h"
#include "reports/RankCache.h"
#include "reports/ReportResultViewController.h"
#include "standin/StandinAccounts.h"
#include "tests/support/AppTest.h"
#include "tests/support/FinishedPaper.h"

namespace zorbe {
namespace {

using standin::StandinAccounts;

constexpr const char* kGapPath = "/report/getuserdoquestioncountgapinfo";

// The real start-up with the stand-in's sixty pupils: the demo pupil (3016 questions, fourth, 28
// behind the third) signs in.
class RankTipWiringTest : public test::AppTest {
 protected:
  void SetUp() override {
    skipGuide();
    launch();
  }
  std::shared_ptr<MissionCenterViewController> missionCenter() const {
    return std::dynamic_pointer_cast<MissionCenterViewController>(Single::sharedSingle().missionCenterVC);
  }
  bool bannerShown() const {
    auto center = missionCenter();
    return center && !center->headerView()->msgContent().empty();
  }
};

// The tip after a sign-in reaches the mission centre's banner with the service's figures, once a
// day: a second start that day shows it from the stored file without asking.
TEST_F(RankTipWiringTest, TheBannerTellsTheDemoPupilsRankOnceADayFromTheService) {
  loginViewController::shared()->loginWithUserName(StandinAccounts::kDemoUserName,
                                                   StandinAccounts::kDemoPassword);
  settleSignIn();
  ASSERT_TRUE(waitFor([&] { return bannerShown() && RankCache::refreshesRunning() == 0; }));
  EXPECT_EQ(missionCenter()->headerView()->msgContent(), "太棒了！你已是全国第4名,离前1名还差28题!");
  EXPECT_EQ(missionCenter()->headerView()->msgImage(), "奖牌.png");
  EXPECT_EQ(standin.requestsTo(kGapPath).size(), 1u);
  RankCacheFile::waitForStores();
  const auto file = platform::readFile(platform::Sandbox::documents() / "myRank" / "10001.plist");
  ASSERT_TRUE(file);
  const auto rank = platform::BoundedJson::parse(*file).value;
  EXPECT_EQ(rank["MyRanking"], 4);
  EXPECT_TRUE(rank["DoQuestionCountUserRanks"].is_object());
  EXPECT_EQ(Single::sharedSingle().myRankUserID(), "10001");

  restart();
  launch();
  settleSignIn();
  ASSERT_TRUE(waitFor([&] { return bannerShown() && RankCache::refreshesRunning() == 0; }));
  EXPECT_EQ(missionCenter()->headerView()->msgContent(), "太棒了！你已是全国第4名,离前1名还差28题!");
  EXPECT_EQ(standin.requestsTo(kGapPath).size(), 1u);
}

// The result screen's review opens the answering screen of the run on the wrong questions (code 7).
TEST_F(RankTipWiringTest, TheWrongQuestionsOpenInTheAnsweringScreen) {
  auto paper = test::finishedPaper();
  auto result = std::make_shared<ReportResultViewController>();
  result->currentPaper = paper;
  auto nav = missionCenter()->navigationController();
  ASSERT_TRUE(nav);
  nav->pushViewController(result, false);
  result->lookWrongQuestion();
  advance(1);
  auto answering = std::dynamic_pointer_cast<PaperViewController>(nav->topViewController());
  ASSERT_TRUE(answering);
  EXPECT_EQ(answering->lastPageType, 7);
  EXPECT_EQ(answering->indexOfCurrentBigQuestion, 0);
  EXPECT_EQ(answering->currentPaper->paperID, "850001");
  EXPECT_EQ(answering->currentPaper->questionArray, paper->questionArray);
}

}  // namespace
}  // namespace zorbe
