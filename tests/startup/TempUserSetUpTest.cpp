#include <gtest/gtest.h>

#include "accounts/GradeViewController.h"
#include "accounts/TempUserViewController.h"
#include "accounts/loginViewController.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/ProgressHUD.h"
#include "standin/StandinServer.h"
#include "startup/AppDelegate.h"
#include "tests/support/AppTest.h"

namespace zorbe {
namespace {

class TempUserSetUpTest : public test::AppTest {
 protected:
  // The screen is pushed onto the real login stack without animation. Running the pending work
  // afterwards lets the tests find it ready.
  void SetUp() override {
    skipGuide();
    launch();
    nav = Single::sharedSingle().loginNav;
    screen = std::make_shared<TempUserViewController>();
    nav->pushViewController(screen, false);
    runPending();
  }
  // The current user: each choice installs an edited copy in place of the one before.
  static std::shared_ptr<User> current() { return Single::sharedSingle().userInfo(); }
  // The overlay the screen put on its own view, and whether it shows `text` there now.
  bool screenOverlayShows(const std::string& text) {
    driver.settle();
    // The overlay is looked up through the view and compared with the one the screen holds, so an
    // overlay on the window or left by another screen is not mistaken for it.
    auto hud = platform::ProgressHUD::HUDForView(*screen->view());
    return hud && hud == screen->hud && hud->isShowing() && hud->labelText() == text;
  }
  long rows() {
    driver.settle();
    return screen->tableView->numberOfRowsInSection(0);
  }
  // Finds the value by its right alignment, which sets it apart from the other labels in the cell.
  // An empty text is a proper value, as with a region not yet chosen, so a missing cell and a
  // missing label return marked words instead.
  std::string rowValue(long row) {
    driver.settle();
    auto cell = screen->tableView->cellForRowAtIndexPath({0, row});
    if (!cell) return "<no cell>";
    for (auto& view : cell->contentView()->subviews()) {
      auto label = std::dynamic_pointer_cast<platform::Label>(view);
      if (label && label->textAlignment == platform::TextAlignment::Right) return label->text;
    }
    return "<no value>";
  }
  // Returns the message of the first alert among the shown popups, or an empty text if there is
  // none. An old alert therefore has to be dismissed before the next one can be read.
  static std::string alertMessage() {
    for (auto& popup : platform::ButtonPopup::shownPopups()) {
      if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup)) return alert->message;
    }
    return {};
  }
  // Goes through the picker as a user does: select, confirm, then accept on the screen. Rows count
  // from zero, so 2 is the third province. The city is stored by its id and not by its row, so row
  // 0 becomes "27".
  void chooseRegion() {
    screen->region->didSelectRow(2, 0);  // the third province of the shipped list, its first city
    screen->region->confirm();
    screen->selectOK();
  }
  std::shared_ptr<DirectionNavigationController> nav;
  std::shared_ptr<TempUserViewController> screen;
};

// The defaults are school system "0", shown as 6-3学制, and stream "3", shown as 全部 once a grade has
// that row. Three rows appear because the stream row needs such a grade.
TEST_F(TempUserSetUpTest, OpeningMakesAFreshTemporaryUser) {
  auto user = current();
  ASSERT_TRUE(user);
  EXPECT_TRUE(loginViewController::isTemporaryUser(user));
  EXPECT_EQ(user->gradeType, "0");
  EXPECT_EQ(user->wenLiType, "3");
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(rowValue(0), "");  // no region yet
  EXPECT_EQ(rowValue(2), "6-3学制");
}

TEST_F(TempUserSetUpTest, ASelectedRowShowsTheCreamBackground) {
  // Called for the layout it settles, not for its result. Cells asked for before that might not
  // exist.
  rows();
  for (long row = 0; row < 3; ++row) {
    auto cell = screen->tableView->cellForRowAtIndexPath({0, row});
    ASSERT_NE(cell, nullptr);
    auto background = cell->selectedBackgroundView();
    ASSERT_NE(background, nullptr) << row;
    EXPECT_EQ(background->backgroundColor(), platform::Color::rgb255(255, 251, 234));
    // Selecting puts the background into the cell at its full size and deselecting takes it out
    // again. Checking the colour alone would not notice a background that never gets attached.
    screen->tableView->selectRowAtIndexPath({0, row}, false);
    EXPECT_EQ(background->superview(), cell.get()) << row;
    EXPECT_EQ(background->frame(), cell->bounds()) << row;
    screen->tableView->deselectRowAtIndexPath({0, row}, false);
    EXPECT_EQ(background->superview(), nullptr) << row;
  }
}

TEST_F(TempUserSetUpTest, SubmittingChecksTheRegionFirstThenTheGrade) {
  screen->MakeTmpUser();
  EXPECT_EQ(alertMessage(), "请选择您的地区");
  // alertMessage reads the first alert it finds, so the region alert would hide the one about the
  // grade.
  platform::ButtonPopup::dismissAllForTesting();
  chooseRegion();
  EXPECT_EQ(rowValue(0), "广东-广州");
  EXPECT_EQ(current()->province, "3");
  EXPECT_EQ(current()->city, "27");
  screen->MakeTmpUser();
  EXPECT_EQ(alertMessage(), "请选择您的年级");
  // Neither refused submission may reach the service.
  EXPECT_TRUE(standin.requestsTo("/oauth2/authtmpuser").empty());
}

TEST_F(TempUserSetUpTest, GradeSchoolSystemAndStreamRows) {
  // Grade 12 brings the fourth row for the stream, and grade 6 takes it away again.
  screen->changeGrade(Grade("12", "高中二年级", ""));
  EXPECT_EQ(rows(), 4);
  EXPECT_EQ(rowValue(3), "全部");
  screen->changeWenLiType("1");
  EXPECT_EQ(rowValue(3), "文科");
  screen->changeGrade(Grade("6", "小学六年级", ""));
  EXPECT_EQ(rows(), 3);
  // Hiding the row does not reset the choice behind it.
  EXPECT_EQ(current()->wenLiType, "1");  // still travels with the request
  // The id stays "6" while its name follows the school system: the sixth year is 小学六年级 under 6-3
  // and 初中一年级 under 5-4. Switching back restores the first name.
  screen->changeGradeType("1");
  EXPECT_EQ(rowValue(1), "初中一年级");
  EXPECT_EQ(rowValue(2), "5-4学制");
  screen->changeGradeType("0");
  EXPECT_EQ(rowValue(1), "小学六年级");
}

TEST_F(TempUserSetUpTest, CreationSendsTheChoicesAndEntersTheApplication) {
  chooseRegion();
  screen->changeGrade(Grade("8", "初中二年级", ""));
  screen->MakeTmpUser();
  EXPECT_TRUE(screenOverlayShows("提交数据中..."));
  EXPECT_EQ(overlayText(), "");  // on the screen's view, not the window's short form
  // The root changes only after the replies arrive, so the test waits for it before settling the
  // rest of the sign-in.
  ASSERT_TRUE(waitFor([&] { return root() == Single::sharedSingle().mainTabBar; }));
  settleSignIn();
  auto request = standin.requestsTo("/oauth2/authtmpuser").at(0);
  std::vector<std::string> names;
  for (const auto& [name, value] : request.query) names.push_back(name);
  // The creation screen sends the seven members of a silent sign-in and adds stream and school
  // system at the end.
  EXPECT_EQ(names, (std::vector<std::string>{"n", "client_id", "client_secret", "gradeid", "province", "city",
                                             "checkcode", "wenlitype", "gradetype"}));
  EXPECT_EQ(request.param("n"), "1");
  EXPECT_EQ(request.param("gradeid"), "8");
  EXPECT_EQ(request.param("gradetype"), "0");
  EXPECT_EQ(request.param("wenlitype"), "3");
  EXPECT_EQ(request.param("client_id"), "982985");
  // The code sent as checkcode must be the one saved on the device, since later sign-ins identify
  // the temporary user by it.
  EXPECT_EQ(platform::readFile(platform::Sandbox::library() / "userguid.txt"), request.param("checkcode"));
  auto signedIn = Single::sharedSingle().userInfo();
  ASSERT_TRUE(signedIn);
  EXPECT_TRUE(loginViewController::isTemporaryUser(signedIn));
  EXPECT_EQ(User::GetTmpUserInfo()->userID, signedIn->userID);
  EXPECT_EQ(posted("LoginReload"), 1);
}

TEST_F(TempUserSetUpTest, ARefusalStaysOnTheScreenWithTheServiceWords) {
  chooseRegion();
  screen->changeGrade(Grade("8", "初中二年级", ""));
  standin.script("/oauth2/authtmpuser", standin::StandinScript::json({{"msg", "设备已停用"}}));
  screen->MakeTmpUser();
  // A refusal from the service shows on the window's overlay, whereas a network failure in the
  // next test shows on the screen's own.
  ASSERT_TRUE(waitFor([&] { return overlayText() == "设备已停用"; }));
  EXPECT_EQ(root(), Single::sharedSingle().loginNav);
  EXPECT_EQ(nav->topViewController(), screen);
  // Without a token there is nothing to fetch, so the road ends at the first request.
  EXPECT_TRUE(standin.requestsTo("/user/getinfo").empty());
}

TEST_F(TempUserSetUpTest, ANetworkFailureSaysSoOnTheScreensOverlay) {
  chooseRegion();
  screen->changeGrade(Grade("8", "初中二年级", ""));
  standin.script("/oauth2/authtmpuser", standin::StandinScript::dropped());
  screen->MakeTmpUser();
  ASSERT_TRUE(waitFor([&] { return screenOverlayShows("网络异常,请检查网络"); }));
  EXPECT_EQ(screen->hud->mode(), platform::ProgressHUDMode::Text);
  EXPECT_EQ(root(), Single::sharedSingle().loginNav);
  // Two seconds pass the one second for which the message is shown.
  advance(2);
  EXPECT_FALSE(screenOverlayShows("网络异常,请检查网络"));  // it hides after its second
}

// A creation reply cut off in its body may already hold the new account's token: the failure is
// logged without the reply's text.
TEST_F(TempUserSetUpTest, AFailedCreationLogsNoPartOfItsReply) {
  chooseRegion();
  screen->changeGrade(Grade("8", "初中二年级", ""));
  const std::string token = "tmp-token-5f0c2a9e41d7";
  // The token stands near the start, and 200 characters of padding follow it, so the part that
  // arrives before the cut can include the whole token.
  standin.script("/oauth2/authtmpuser",
                 standin::StandinScript::cut(R"({"msg":"ok","accessToken":")" + token + R"(","padding":")" +
                                             std::string(200, 'x') + R"("})"));
  // Capturing begins before the request, so lines written while it runs are included.
  platform::log::CapturedLines log;
  screen->MakeTmpUser();
  ASSERT_TRUE(waitFor([&] { return screenOverlayShows("网络异常,请检查网络"); }));
  // Both the value and the member's name are looked for, since a shortened copy of the reply could
  // lack one and still contain the other.
  EXPECT_FALSE(log.contains(token));
  EXPECT_FALSE(log.contains("accessToken"));
  EXPECT_EQ(Single::sharedSingle().systemConfig()->accessToken(), "");
}

// A reader on another thread may hold the current user while the pupil chooses: every choice
// leaves the held object as it was and installs an edited copy.
TEST_F(TempUserSetUpTest, ChoicesEditACopyAndNeverTheHeldUser) {
  struct Case {
    const char* name;
    std::function<void()> choose;
    std::function<bool(const User&)> edited;
  };
  // The cases build on each other, as the user is not reset between them. Each one picks a value
  // the user does not have yet, so the test for the edit is false for the old object and true for
  // the new one.
  const Case cases[] = {
      {"region", [&] { chooseRegion(); }, [](const User& u) { return u.province == "3" && u.city == "27"; }},
      {"grade", [&] { screen->changeGrade(Grade("12", "高中二年级", "")); },
       [](const User& u) { return u.gradeID == "12" && u.gradeName == "高中二年级"; }},
      {"school system", [&] { screen->changeGradeType("1"); },
       [](const User& u) { return u.gradeType == "1"; }},
      {"stream", [&] { screen->changeWenLiType("2"); }, [](const User& u) { return u.wenLiType == "2"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Holding the pointer keeps the old object alive, so a new one cannot get the same address and
    // the comparison of pointers stays meaningful. The copy below records the values to compare
    // with.
    const auto held = current();
    const User before = *held;
    c.choose();
    // The values are ignored here. The rows are drawn because a cell that wrote to the user while
    // reading it would be caught by the checks below.
    for (long row = 0; row < rows(); ++row) rowValue(row);  // showing the rows edits nothing either
    ASSERT_NE(current(), held);
    EXPECT_TRUE(c.edited(*current()));
    EXPECT_FALSE(c.edited(*held));
    EXPECT_EQ(held->province, before.province);
    EXPECT_EQ(held->city, before.city);
    EXPECT_EQ(held->gradeID, before.gradeID);
    EXPECT_EQ(held->gradeName, before.gradeName);
    EXPECT_EQ(held->gradeType, before.gradeType);
    EXPECT_EQ(held->wenLiType, before.wenLiType);
  }
}

TEST_F(TempUserSetUpTest, GoingBackCancelsTheRequestButKeepsTheNewCode) {
  chooseRegion();
  screen->changeGrade(Grade("8", "初中二年级", ""));
  standin.script("/oauth2/authtmpuser", standin::StandinScript::delayed(std::chrono::seconds(1)));
  screen->MakeTmpUser();
  ASSERT_TRUE(waitFor([&] { return !standin.requestsTo("/oauth2/authtmpuser").empty(); }));
  screen->backVC();
  settleSignIn();
  // Two seconds take the test past the delayed reply. If the cancelled request were still listened
  // to, its token would be stored by now.
  advance(2);
  EXPECT_EQ(root(), Single::sharedSingle().loginNav);
  EXPECT_EQ(Single::sharedSingle().systemConfig()->accessToken(), "");
  // The code was saved before the request was answered and stays, as the service may already have
  // made an account for it.
  EXPECT_TRUE(platform::readFile(platform::Sandbox::library() / "userguid.txt"));
}

TEST_F(TempUserSetUpTest, GradeListInTheFiveFourSystem) {
  // Edits a copy and installs it, in the same way as the screen's own choices.
  auto fiveFour = std::make_shared<User>(*current());
  fiveFour->gradeType = "1";
  fiveFour->gradeID = "7";
  Single::sharedSingle().setUserInfo(fiveFour);
  auto grades = std::make_shared<GradeViewController>();
  // Stands in for the screen behind the list and notes the names it is given, so the test can see
  // both the choice and how often it was reported.
  struct Recorder : GradeViewControllerDelegate {
    std::vector<std::string> chosen;
    void changeGrade(const Grade& grade) override { chosen.push_back(grade.gradeName); }
  };
  auto recorder = std::make_shared<Recorder>();
  grades->delegate = recorder;
  nav->pushViewController(grades, false);
  runPending();
  driver.settle();
  std::optional<platform::IndexPath> checked;
  // Looks for the checked row instead of assuming its position. If no row is checked the optional
  // stays empty, and the assertion ends the test before it is dereferenced.
  for (long row = 0; row < static_cast<long>(grades->gradeAll.size()); ++row) {
    auto cell = grades->tableView->cellForRowAtIndexPath({0, row});
    if (cell && cell->accessoryType == platform::TableViewCellAccessory::Checkmark)
      checked = platform::IndexPath{0, row};
  }
  ASSERT_TRUE(checked);
  // Under 5-4 the seventh year is the second of middle school, one place further than under 6-3,
  // where "7" is 初中一年级.
  EXPECT_EQ(grades->gradeAll[checked->row]->gradeName, "初中二年级");
  grades->tableView->selectRowFromUser(*checked);  // the present grade still reaches the delegate
  EXPECT_EQ(recorder->chosen, (std::vector<std::string>{"初中二年级"}));
  // The shifted names belong to the list alone. Were the shared table changed, other screens would
  // show the wrong grade for "7".
  EXPECT_EQ(Grade::getGradeName("7"), "初中一年级");  // the table keeps its names
}

}  // namespace
}  // namespace zorbe
