// The program's mission road: the demo pupil signs in, the mission centre synchronises and shows
// the weekly placeholders of the chosen subjects; a tap on the mathematics one fetches that week's
// recommended paper and opens it; the pupil answers its first question and goes back, and the tile
// shows the progress; a pull synchronises again; "更多" opens the mission list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "answering/PaperViewController.h"
#include "app/Single.h"
#include "platform/foundation/RunLoop.h"
#include "platform/text/Text.h"
#include "platform/ui/NavigationController.h"
#include "practice/MissionCenterViewController.h"
#include "practice/MissionCollectionView.h"
#include "practice/MissionListViewController.h"
#include "practice/NewExamViewController.h"
#include "social/MessageNotice.h"
#include "sync/DownLoadAndUpdateService.h"
#include "tests/support/ShellRoadTest.h"

namespace zorbe {
namespace {

using namespace std::chrono_literals;

class MissionRoadTest : public test::ShellRoadTest {
 protected:
  std::shared_ptr<platform::NavigationController> centreStack() {
    auto centre = Single::sharedSingle().missionCenterVC;
    return centre && centre->navigationController()
               ? std::static_pointer_cast<platform::NavigationController>(
                     centre->navigationController()->shared_from_this())
               : nullptr;
  }
  // Runs the loop (and the clock, for the opener's pause) until `done`.
  bool runUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
      platform::RunLoop::main().runUntil(done, 50ms);
      if (!done()) advance(0.1);
    }
    return done();
  }
};

TEST_F(MissionRoadTest, APupilOpensTheWeeklyPaperFromItsTileAnswersAndSeesTheProgress) {
  ShellSession session(shellOptions());
  ASSERT_TRUE(startSignedIn(session));
  // The sign-in's "LoginReload" made the mission centre start a synchronisation.
  ASSERT_TRUE(runUntil([&] { return endings_ > 0 && !DownLoadAndUpdateService::isRunning(); }));
  // The run's notice fetch may end after its paper part; the next refresh shows what it stored.
  auto centreScreen =
      std::static_pointer_cast<MissionCenterViewController>(Single::sharedSingle().missionCenterVC);
  ASSERT_TRUE(runUntil([&] {
    return MessageNotice::IsMessageNoticeAtSQLFormNoticeID("3", "10001");  // the last of the service's
  }));
  centreScreen->refreshDataSource();
  ASSERT_TRUE(
      runUntil([&] { return centreScreen->missionCollectionView->findByText("新功能上线") != nullptr; }));
  run(session, "wait 1\n");

  const std::string centre = run(session, "show\nexpect 待完成任务\nexpect 每周高频错题\nexpect 数学\n");
  EXPECT_NE(centre.find("MissionCollectionView"), std::string::npos) << centre;
  EXPECT_NE(centre.find("新功能上线"), std::string::npos) << "the service's notices as tiles\n" << centre;

  run(session, "tap 数学\n");
  auto stack = centreStack();
  ASSERT_TRUE(stack);
  ASSERT_TRUE(runUntil(
      [&] { return std::dynamic_pointer_cast<PaperViewController>(stack->topViewController()) != nullptr; }));
  auto screen = std::static_pointer_cast<PaperViewController>(stack->topViewController());
  EXPECT_EQ(screen->lastPageType, static_cast<int>(LastPageType::Unfinished));
  const auto total = screen->currentPaper->questionCount;
  ASSERT_TRUE(runUntil([&] { return !screen->paperWebView->isLoading(); }));
  run(session,
      "wait 1\nexpect 1/" + total + "\npage clickOptions {\"option\":\"1\"}\ntap dh_tijiao_jt.png\nwait 1\n");
  run(session, "back\nwait 1\n");
  if (stack->topViewController() == screen) run(session, "tap 是\nwait 1\n");
  ASSERT_TRUE(runUntil([&] { return stack->topViewController() == Single::sharedSingle().missionCenterVC; }));
  ASSERT_TRUE(runUntil([&] {
    auto& grid =
        *std::static_pointer_cast<MissionCenterViewController>(Single::sharedSingle().missionCenterVC)
             ->missionCollectionView;
    return grid.findByText("1/" + total) != nullptr;
  }));
  run(session, "expect 1/" + total + "\n");

  // A pull synchronises again.
  const int before = endings_;
  run(session, "pan 1/" + total + " 0 100\n");
  ASSERT_TRUE(runUntil([&] { return endings_ > before; }));

  run(session, "tap 更多\nwait 1\nexpect 任务中心\nexpect missiontab_4_s.png\nexpect missiontab_3.png\n");
  EXPECT_TRUE(std::dynamic_pointer_cast<MissionListViewController>(stack->topViewController()));

  // New practice: the add tile, another subject and back, an outline, "开始测评", one answer.
  run(session, "back\nwait 1\n");
  ASSERT_EQ(stack->topViewController(), Single::sharedSingle().missionCenterVC);
  run(session, "tap add\nwait 1\nexpect 有理数(101题)\n");
  auto practice = std::dynamic_pointer_cast<NewExamViewController>(stack->topViewController());
  ASSERT_TRUE(practice);
  run(session, "tap 数学\nwait 1\ntap 英语\nwait 1\ntap 英语\nwait 1\ntap 数学\nwait 1\n");
  ASSERT_TRUE(practice->currentSubject);
  EXPECT_EQ(practice->currentSubject->SubjectID, "202");
  run(session, "tap 有理数(101题)\nwait 1\nexpect 开始测评\ntap 开始测评\n");
  ASSERT_TRUE(runUntil(
      [&] { return std::dynamic_pointer_cast<PaperViewController>(stack->topViewController()) != nullptr; }));
  auto generated = std::static_pointer_cast<PaperViewController>(stack->topViewController());
  EXPECT_EQ(generated->lastPageType, static_cast<int>(LastPageType::Generated));
  const auto made = generated->currentPaper->questionCount;
  ASSERT_TRUE(runUntil([&] { return !generated->paperWebView->isLoading(); }));
  run(session, "wait 1\npage clickOptions {\"option\":\"1\"}\ntap dh_tijiao_jt.png\nwait 1\nback\nwait 1\n");
  if (stack->topViewController() == generated) run(session, "tap 是\nwait 1\n");
  ASSERT_TRUE(runUntil([&] { return stack->topViewController() == practice; }));
  run(session, "back\nwait 1\n");
  ASSERT_TRUE(
      runUntil([&] { return centreScreen->missionCollectionView->findByText("1/" + made) != nullptr; }));

  // The generation the stand-in received: the outline's subject and id, ten choice questions.
  auto generations = standin_.requestsTo("/exam/makequizbyrule_m");
  ASSERT_EQ(generations.size(), 1u);
  const auto body = generations.front().json();
  EXPECT_EQ(platform::text::valueText(body, "SubjectID"), "202");
  EXPECT_EQ(platform::text::valueText(body, "OutlineIDs"), "720201");
  EXPECT_EQ(platform::text::valueText(body, "TemplateIDs"), "1,2,3");
  EXPECT_EQ(platform::text::valueText(body, "Count"), "10");
  EXPECT_EQ(platform::text::valueText(body, "UsedPercent"), "0");
}

}  // namespace
}  // namespace zorbe
