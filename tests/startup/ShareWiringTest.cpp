#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "accounts/loginViewController.h"
#include "answering/MoviePlayerViewController.h"
#include "answering/PaperViewController.h"
#include "app/Single.h"
#include "content/CurrentUser.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "content/QuestionUserAttributes.h"
#include "platform/kits/PlayerItem.h"
#include "platform/kits/ShareKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "practice/MissionCenterViewController.h"
#include "reports/NewReportViewController.h"
#include "reports/ReportResultViewController.h"
#include "social/AddFriendController.h"
#include "social/FriendDetailController.h"
#include "social/InviteLink.h"
#include "social/MyFriendController.h"
#include "social/VBShareView.h"
#include "standin/StandinAccounts.h"
#include "startup/ShareSheetAdapters.h"
#include "tests/support/AppTest.h"
#include "tests/support/FinishedPaper.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using platform::ShareKit;
using standin::StandinAccounts;

void tap(platform::Button& button) {
  button.sendActionsForControlEvents(platform::ControlEventTouchUpInside);
}

// The real start-up with the demo pupil signed in (a friend of "同桌小林"), on the mission
// centre's stack; the share sheets and friend lists are the ones the start-up wires.
class ShareWiringTest : public test::AppTest {
 protected:
  void SetUp() override {
    skipGuide();
    launch();
    loginViewController::shared()->loginWithUserName(StandinAccounts::kDemoUserName,
                                                     StandinAccounts::kDemoPassword);
    settleSignIn();
    auto center = Single::sharedSingle().missionCenterVC;
    ASSERT_TRUE(center);
    nav = center->navigationController();
    ASSERT_TRUE(nav);
    ShareKit::shared().resetForTesting();
  }
  void TearDown() override { MoviePlayerViewController::itemFactory = nullptr; }

  std::shared_ptr<ReportResultViewController> pushResult() {
    auto result = std::make_shared<ReportResultViewController>();
    result->currentPaper = test::finishedPaper();
    nav->pushViewController(result, false);
    advance(1);
    return result;
  }
  // The answering screen as the result screen's review opens it.
  std::shared_ptr<PaperViewController> pushAnswering() {
    pushResult()->lookWrongQuestion();
    advance(1);
    return std::dynamic_pointer_cast<PaperViewController>(nav->topViewController());
  }
  // The friend list on top, once it shows the stand-in's friends.
  std::shared_ptr<MyFriendController> friendListOnTop() {
    auto list = std::dynamic_pointer_cast<MyFriendController>(nav->topViewController());
    if (!list) return nullptr;
    if (!waitFor([&] { return !list->users.users().empty() && list->table.lock(); })) return nullptr;
    return list;
  }

  platform::NavigationController* nav = nullptr;
};

// The answering screen's share button slides the friends' sheet in over the screen; "我的好友"
// opens the friend list in share mode, and a tap on a friend shares the question at the service.
TEST_F(ShareWiringTest, TheAnsweringScreenSharesAQuestionThroughTheSheetAndTheFriendList) {
  auto answering = pushAnswering();
  ASSERT_TRUE(answering);
  auto sheet = std::dynamic_pointer_cast<VBShareView>(answering->shareView);
  ASSERT_TRUE(sheet) << "the start-up's sheet";
  EXPECT_FALSE(sheet->superview()) << "not placed before it is asked for";
  tap(*answering->shareBtn);
  EXPECT_EQ(sheet->superview(), answering->view().get());
  EXPECT_TRUE(sheet->isShowingSheet());

  tap(*sheet->btnArray[0]);  // 微信好友
  auto published = ShareKit::shared().published();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].type, 22);
  EXPECT_NE(published[0].url.find("/share/" + currentUserID() + "-950001-1.html"), std::string::npos);
  ShareKit::shared().finishShare(ShareKit::ShareState::Cancel);

  tap(*sheet->shareToMyFriendBtn);
  EXPECT_FALSE(sheet->isShowingSheet());
  advance(1);
  auto list = friendListOnTop();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->fromShare);
  EXPECT_EQ(list->postDic["ResourceID"], "950001");
  EXPECT_EQ(list->postDic["ResourceType"], "1");
  const std::string friendID = list->users.users().front().idText();
  list->didSelectRowAtIndexPath(*list->table.lock(), {0, 0});
  ASSERT_TRUE(waitFor([&] { return !standin.requestsTo("/exam/insertshareresource").empty(); }));
  const auto sent = ordered_json::parse(standin.requestsTo("/exam/insertshareresource").front().body);
  EXPECT_EQ(sent["ShareUser"], friendID);
  EXPECT_EQ(sent["ResourceID"], "950001");
  EXPECT_EQ(sent["ResourceType"], "1");
}

// The video player of the answering screen has the landscape sheet over itself: a platform
// publishes the lesson, "我的好友" closes the player and opens the friend list on the lesson.
TEST_F(ShareWiringTest, TheVideoPlayerSharesThroughTheLandscapeSheet) {
  MoviePlayerViewController::itemFactory = [](const std::string& url) {
    return platform::PlayerItem::scriptedItem(url);
  };
  auto answering = pushAnswering();
  ASSERT_TRUE(answering);
  answering->todoLinkClick("http://pic.zorbe.test/video/5004.mp4");
  advance(0.5);
  // The root of the screen's containers presents it.
  auto player = std::dynamic_pointer_cast<MoviePlayerViewController>(root()->presentedViewController());
  ASSERT_TRUE(player);
  auto adapter = std::dynamic_pointer_cast<MoviePlayerShareAdapter>(player->vbShareView);
  ASSERT_TRUE(adapter);
  auto sheet = adapter->sheet;
  EXPECT_EQ(sheet->superview(), player->view().get());
  EXPECT_FALSE(sheet->isShowingSheet()) << "hidden until asked for";
  EXPECT_GT(sheet->frame().width(), sheet->frame().height()) << "the landscape sheet";
  EXPECT_EQ(sheet->delegate.lock().get(), static_cast<ShareDelegate*>(adapter.get()));

  tap(*player->shareBtn);
  EXPECT_TRUE(sheet->isShowingSheet());
  tap(*sheet->btnArray[2]);  // QQ好友
  auto published = ShareKit::shared().published();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].type, 24);
  EXPECT_EQ(published[0].title, "e卓禾-移动学习利器！");
  EXPECT_NE(published[0].url.find("-3.html"), std::string::npos);
  ShareKit::shared().finishShare(ShareKit::ShareState::Cancel);

  tap(*sheet->shareToMyFriendBtn);
  advance(1);
  EXPECT_TRUE(player->isClosed());
  auto list = std::dynamic_pointer_cast<MyFriendController>(nav->topViewController());
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->fromShare);
  EXPECT_EQ(list->postDic["ResourceType"], "3");
  EXPECT_EQ(list->postDic["SubjectID"], "202");
}

// The result screen's share button slides the portrait sheet in: a platform publishes the result
// text with the pupil's invite link; "我的好友" hides the sheet and opens the friend list on the paper.
TEST_F(ShareWiringTest, TheResultScreenSharesThroughTheSheet) {
  auto result = pushResult();
  auto adapter = std::dynamic_pointer_cast<ReportResultShareAdapter>(result->vbShareView);
  ASSERT_TRUE(adapter);
  auto sheet = adapter->sheet;
  EXPECT_EQ(sheet->superview(), result->view().get());
  EXPECT_FALSE(sheet->isShowingSheet()) << "hidden at load";
  EXPECT_FALSE(sheet->isUserInteractionEnabled());

  tap(*result->navView->rightButon);
  EXPECT_TRUE(sheet->isShowingSheet());
  tap(*sheet->btnArray[2]);  // QQ好友
  auto published = ShareKit::shared().published();
  ASSERT_EQ(published.size(), 1u);
  EXPECT_EQ(published[0].type, 24);
  EXPECT_EQ(published[0].title, result->shareResutltReportStr);
  EXPECT_EQ(published[0].content, "我在e卓禾，和50万同学一起做题→");
  EXPECT_EQ(published[0].url, InviteLink::of(currentUserID()));
  ShareKit::shared().finishShare(ShareKit::ShareState::Cancel);

  tap(*sheet->shareToMyFriendBtn);
  EXPECT_FALSE(sheet->isShowingSheet());
  advance(1);
  auto list = friendListOnTop();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->fromShare);
  EXPECT_EQ(list->postDic["ResourceID"], "850001");
  EXPECT_EQ(list->postDic["ResourceType"], "2");
}

// The report tab's rankings open the friends' screens the start-up wires: a ranked pupil's details
// offer to add them, the friends ranking's add button opens the add-friend screen.
TEST_F(ShareWiringTest, TheReportTabsRankingsOpenTheFriendsScreens) {
  auto report = std::dynamic_pointer_cast<NewReportViewController>(Single::sharedSingle().reportVC);
  ASSERT_TRUE(report);
  ASSERT_TRUE(report->screens.friendDetail && report->screens.addFriend && report->screens.chat);
  auto detail = std::dynamic_pointer_cast<FriendDetailController>(report->screens.friendDetail("10002"));
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->fromRank);
  EXPECT_TRUE(std::dynamic_pointer_cast<AddFriendController>(report->screens.addFriend()));
}

}  // namespace
}  // namespace zorbe
