#include <gtest/gtest.h>

#include "accounts/PersonInfoViewController.h"
#include "accounts/loginViewController.h"
#include "answering/ImageBrowser.h"
#include "app/AppSettings.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/ServiceRequest.h"
#include "app/Single.h"
#include "content/User.h"
#include "platform/time/Time.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Window.h"
#include "standin/StandinServer.h"
#include "tests/support/AppTest.h"

namespace zorbe {
namespace {

using nlohmann::ordered_json;
using platform::ButtonPopup;
using standin::StandinScript;

// Passes over popups of other kinds, such as a choice sheet, and gives null when no alert is up,
// so callers test the result before reading its message.
std::shared_ptr<platform::AlertView> shownAlert() {
  for (auto& popup : ButtonPopup::shownPopups()) {
    if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup)) return alert;
  }
  return nullptr;
}

// The profile screen of a signed-in pupil against the stand-in.
class ProfileScreenTest : public test::AppTest {
 protected:
  // The account has to exist at the service before the sign-in asks for it. A failed assertion
  // here keeps the test body from running, so tests can use user() and screen without checking
  // them.
  void SetUp() override {
    skipGuide();
    launch();
    addAccount(kName, "abc123", "8");
    loginViewController::shared()->loginWithUserName(kName, "abc123");
    ASSERT_TRUE(
        waitFor([] { return Single::sharedSingle().mainTabBar && test::AppTest::overlayText().empty(); }));
    settleSignIn();
    ASSERT_TRUE(user());
    open();
  }
  // The test plays the part of the system here: it asks for the view first, then announces the
  // appearance by hand.
  void open() {
    ASSERT_TRUE(driver.run("tab 4").ok);
    screen = std::make_shared<PersonInfoViewController>();
    auto nav = Single::sharedSingle().personalVC->navigationController();
    nav->pushViewController(screen, false);
    screen->view();
    screen->viewWillAppear(false);
    runPending();
  }
  // Both look the pupil up afresh on each call, so a check made after a change never compares
  // against an old pointer.
  static std::shared_ptr<User> user() { return Single::sharedSingle().userInfo(); }
  static std::shared_ptr<User> stored() { return User::GetUserInfoFromSQL(kName); }
  // With nothing sent this is a null JSON value; indexing it yields null, so a comparison fails
  // instead of crashing.
  ordered_json lastBody() {
    auto sent = standin.requestsTo("/user/updatestudent");
    return sent.empty() ? ordered_json() : ServiceRequest::parseReply(sent.back().body);
  }
  // Needs a live screen, since it polls the screen's own count of changes. A test that has dropped
  // the screen must wait on the user record instead.
  void waitForReplies() {
    ASSERT_TRUE(waitFor([&] { return screen->changesUnderWay() == 0; }));
    runPending();
  }
  static constexpr const char* kName = "13988889999";
  std::shared_ptr<PersonInfoViewController> screen;
};

// Each change: the key and JSON type sent, the record and row after an accepted, a refused and a
// failed reply.
TEST_F(ProfileScreenTest, FieldChangesShowAtOnceAndAreUndoneWhenNotTaken) {
  // The cases build on each other: the accepted 小红 is the name that the refused and the failed
  // change must fall back to.
  enum Reply { Accepted, Refused, Failed };
  struct Case {
    Reply reply;
    const char* name;
    const char* kept;
    const char* shown;
  } cases[] = {
      {Accepted, "小红", "小红", ""},
      {Refused, "小蓝", "小红", "姓名无效"},
      {Failed, "小绿", "小红", "网络异常,请检查网络"},
  };
  for (const auto& c : cases) {
    // The refusal is a well-formed reply whose msg becomes the alert's text; the dropped one
    // brings no reply, and its message appears on the hud instead.
    if (c.reply == Refused) standin.script("/user/updatestudent", StandinScript::json({{"msg", "姓名无效"}}));
    if (c.reply == Failed) standin.script("/user/updatestudent", StandinScript::dropped());
    screen->changeNameInfo(c.name);
    EXPECT_EQ(user()->realName, c.name);  // at once
    waitForReplies();
    EXPECT_EQ(lastBody()["RealName"], c.name);
    EXPECT_EQ(user()->realName, c.kept) << c.name;
    EXPECT_EQ(stored()->realName, c.kept) << c.name;
    if (c.reply == Refused) {
      EXPECT_EQ(shownAlert() ? shownAlert()->message : "", c.shown);
    } else if (c.reply == Failed) {
      EXPECT_EQ(screen->hud->labelText(), c.shown);
    }
    // Otherwise shownAlert() could find this case's alert in a later one.
    ButtonPopup::dismissAllForTesting();
  }
  const auto sent = standin.requestsTo("/user/updatestudent").size();
  screen->changSexInfo(user()->sex);  // the sex already stored sends nothing
  EXPECT_EQ(standin.requestsTo("/user/updatestudent").size(), sent);
}

// Unlike the name, the grade is not shown ahead of the reply. The record holds it as the text "12"
// while the request carries the number 12.
TEST_F(ProfileScreenTest, AnAcceptedGradeAppliesOnceAndSignsInAgainTwoSecondsLater) {
  // Signing in during SetUp has already asked for tokens, so later checks count from here.
  const auto tokens = standin.requestsTo("/oauth2/access_token").size();
  screen->changeGrade(Grade("12", "高中二年级", ""));
  EXPECT_EQ(user()->gradeID, "8");  // only once accepted
  waitForReplies();
  EXPECT_TRUE(lastBody()["GradeID"].is_number());
  EXPECT_EQ(lastBody()["GradeID"], 12);
  EXPECT_EQ(user()->gradeID, "12");
  // 1.9 s is still short of the delay and the further 0.2 s makes 2.1 s, so the two steps close in
  // on the two seconds from both sides.
  advance(1.9);
  EXPECT_EQ(standin.requestsTo("/oauth2/access_token").size(), tokens);
  advance(0.2);
  ASSERT_TRUE(waitFor([&] { return standin.requestsTo("/oauth2/access_token").size() == tokens + 1; }));
  settleSignIn();
  screen->changeNameInfo("小红");  // a later change signs in no more
  waitForReplies();
  // Longer than the two-second delay, so a second sign-in would have shown by now.
  advance(3);
  settleSignIn();
  EXPECT_EQ(standin.requestsTo("/oauth2/access_token").size(), tokens + 1);
  EXPECT_EQ(user()->gradeID, "12");
}

TEST_F(ProfileScreenTest, SchoolSystemAndStreamFollowTheService) {
  standin.script("/user/updatestudent", StandinScript::json({{"msg", "学制无效"}}));
  screen->changeGradeType("1");
  waitForReplies();
  EXPECT_EQ(user()->gradeType, "0");
  ButtonPopup::dismissAllForTesting();
  screen->changeGradeType("1");
  waitForReplies();
  EXPECT_EQ(user()->gradeType, "1");
  // No grade is picked in this test: the name has to follow from the changed school system alone.
  EXPECT_EQ(user()->gradeName, "初中三年级");
  EXPECT_EQ(screen->hud->labelText(), "修改成功");
  // Kept before the change because the undo must restore this very value, whatever the account
  // began with.
  const std::string stream = user()->wenLiType;
  // A reply that is not JSON counts as not taken: the stream shows "2" at once and goes back when
  // the reply is read.
  standin.script("/user/updatestudent", StandinScript::text("<html>"));
  screen->changeWenLiType("2");
  EXPECT_EQ(user()->wenLiType, "2");
  waitForReplies();
  EXPECT_EQ(user()->wenLiType, stream);
  EXPECT_EQ(shownAlert() ? shownAlert()->message : "", "服务器繁忙,请稍后再试");
}

TEST_F(ProfileScreenTest, AReplyAfterTheScreenClosedStillAppliesToTheSamePupil) {
  // The 200 ms delay keeps the reply away until the screen has been left and the test's own
  // reference dropped. As a grade is applied only on acceptance, finding "9" proves the late reply
  // was handled.
  standin.script("/user/updatestudent", StandinScript{200, R"({"msg":"更新成功"})", "application/json",
                                                      std::chrono::milliseconds(200)});
  screen->changeGrade(Grade("9", "初中三年级", ""));
  screen->backVC();
  screen.reset();
  runPending();
  ASSERT_TRUE(waitFor([] { return user()->gradeID == "9"; }));
}

TEST_F(ProfileScreenTest, ASeniorPupilWithoutAStreamIsAskedEachTime) {
  // A copy is edited and then installed through setUserInfo, so the record in use is not altered
  // piecemeal.
  auto edited = std::make_shared<User>(*user());
  edited->gradeID = "12";
  edited->wenLiType = "0";
  Single::sharedSingle().setUserInfo(edited);
  // The question is raised on appearing, so the screen must appear again to notice the edited
  // record.
  screen->viewWillAppear(false);
  auto ask = shownAlert();
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->title, "请选择文理科");
  ask->clickButtonFromUser(1);
  EXPECT_EQ(user()->wenLiType, "1");
  waitForReplies();
  // The stream travels as text, unlike the grade's number; a JSON number 1 would not equal "1".
  EXPECT_EQ(lastBody()["WenLiType"], "1");
  screen->viewWillAppear(false);
  EXPECT_FALSE(shownAlert());
}

TEST_F(ProfileScreenTest, ABirthdayPickedOnThePanelIsSentInTheGregorianForm) {
  screen->didSelectRowAtIndexPath(*screen->tableView, {0, 4});
  auto picker = std::dynamic_pointer_cast<platform::DatePicker>(
      screen->view()->viewWithTag(PersonInfoViewController::kBirthdayPickerTag));
  ASSERT_TRUE(picker);
  EXPECT_EQ(platform::time::format(picker->date(), "yyyy-MM-dd"), "2008-09-01");  // the stored birthday
  // Month 13 and day 40 do not exist; the picker must turn the text down rather than roll it over
  // into another date.
  EXPECT_FALSE(picker->typeText("2006-13-40"));
  ASSERT_TRUE(picker->typeText("2006-05-04"));
  screen->makeSuer();
  EXPECT_FALSE(screen->view()->viewWithTag(PersonInfoViewController::kBirthdayPanelTag));
  waitForReplies();
  // The month goes without a leading zero and the day with one: 2006-05-04 becomes 2006/5/04,
  // followed by a midnight time.
  EXPECT_EQ(lastBody()["BirthDay"], "2006/5/04 00:00:00");
  EXPECT_EQ(stored()->birthDay, "2006/5/04 00:00:00");
  screen->didSelectRowAtIndexPath(*screen->tableView, {0, 4});
  screen->clearBirthDayView();  // cancel sends nothing
  // The one request is the earlier confirmed pick; opening the panel again and cancelling adds
  // none.
  EXPECT_EQ(standin.requestsTo("/user/updatestudent").size(), 1u);
}

// The photo flow itself is Util's; the screen hears its outcome.
TEST_F(ProfileScreenTest, AnUploadedAvatarIsSentAndAFailedUploadChangesNothing) {
  screen->didSelectRowAtIndexPath(*screen->tableView, {0, 0});
  EXPECT_TRUE(driver.screenContains("从相册选取"));
  ButtonPopup::dismissAllForTesting();
  ASSERT_TRUE(screen->upLoadImageUntil);
  // From here the test calls the outcome methods itself, so no photo is chosen or uploaded.
  // selectPicOK stands for the start of an upload, and one of the two request methods for its end.
  screen->selectPicOK();
  EXPECT_EQ(screen->hud->labelText(), "提交数据中...");
  screen->requestFailForImage();
  EXPECT_EQ(shownAlert() ? shownAlert()->message : "", "更新头像失败");
  EXPECT_EQ(user()->picture, "");
  EXPECT_TRUE(standin.requestsTo("/user/updatestudent").empty());
  ButtonPopup::dismissAllForTesting();

  const std::string url = AppSettings::shared().pictureHost() + "/upload/photo/a.jpg";
  screen->selectPicOK();
  // The profile change carries only the address; the small green image is never part of that
  // request.
  screen->requestFinishForImage(platform::Image(4, 4, 1, platform::Color::rgb255(0, 128, 0)), url);
  waitForReplies();
  EXPECT_EQ(lastBody()["Picture"], url);
  EXPECT_EQ(user()->picture, url);
  EXPECT_EQ(stored()->picture, url);

  // The viewer opens in the main window, once however often it is asked for.
  screen->showAvatar();
  screen->showAvatar();
  auto window = MainWindow::window();
  ASSERT_TRUE(window);
  int browsers = 0;
  // Each comparison adds 1 for a subview that is an ImageBrowser and 0 for any other.
  for (auto& view : window->subviews()) browsers += std::dynamic_pointer_cast<ImageBrowser>(view) != nullptr;
  EXPECT_EQ(browsers, 1);
  EXPECT_EQ(screen->browserView->bigImageURL, url);
  screen->browserView->dismiss();
  EXPECT_EQ(screen->browserView->superview(), nullptr);
}

// The time is cut off and the slashes become dashes, but the digits stay as stored: month 3 gains
// no zero and day 07 keeps its own. An empty birthday gives an empty row.
TEST(ProfileScreen, BirthdayRowShowsTheDatePart) {
  EXPECT_EQ(PersonInfoViewController::birthdayText("2005/3/07 00:00:00"), "2005-3-07");
  EXPECT_EQ(PersonInfoViewController::birthdayText(""), "");
}

}  // namespace
}  // namespace zorbe
