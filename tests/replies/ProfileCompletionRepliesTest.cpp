// The profile completion after the first-run overlay's registration, fed every bad reply at its
// first update. It is the second screen that sends the profile update (the profile screen is the
// one the screens' sweep drives): a fresh registration per bad reply, because a transport failure
// takes the pupil on to the tab bar by design.
#include <gtest/gtest.h>

#include <cctype>

#include "accounts/NewRegisterViewController.h"
#include "accounts/ReplyText.h"
#include "accounts/UpdateDataViewController.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/ServiceEndpoints.h"
#include "app/Single.h"
#include "content/User.h"
#include "platform/ui/ButtonPopup.h"
#include "tests/replies/BadReplies.h"
#include "tests/replies/ScreenReplies.h"
#include "tests/support/AppTest.h"

namespace zorbe::test {
namespace {

constexpr const char* kMobile = "13955550001";
constexpr const char* kCode = "975310";
constexpr const char* kChosenGrade = "12";

class ProfileCompletionRepliesTest : public AppTest, public ::testing::WithParamInterface<std::size_t> {
 protected:
  void run(const std::string& line) {
    const auto result = driver.run(line);
    EXPECT_TRUE(result.ok) << line << ": " << result.error;
  }
  template <class Screen>
  static std::shared_ptr<Screen> top() {
    auto nav = Single::sharedSingle().loginNav;
    return nav ? std::dynamic_pointer_cast<Screen>(nav->topViewController()) : nullptr;
  }
  // The overlay's registration as the pupil makes it, up to the completion with its choices made.
  std::shared_ptr<UpdateDataViewController> registerAndChoose() {
    skipGuide();
    launch();
    run("tap qidong_but3");
    advance(1);
    auto form = top<NewRegisterViewController>();
    EXPECT_TRUE(form) << "no registration form";
    if (!form) return nullptr;
    run(std::string("type #phoneField ") + kMobile);
    standin.server().store().execute("INSERT INTO next_codes (code) VALUES (?)", {kCode});
    run("tap #sendMoble");
    if (HasFailure()) {
      ADD_FAILURE() << driver.screenText();
      return nullptr;
    }
    EXPECT_TRUE(waitFor([&] { return !form->isRunning(AuthCodeViewController::kSendTag); }));
    platform::ButtonPopup::dismissAllForTesting();
    run(std::string("type #authCodeField ") + kCode);
    run("type #passwordField abc123");
    run("type #repasswordField abc123");
    run("tap #submitCheck");
    EXPECT_TRUE(waitFor([] { return top<UpdateDataViewController>() != nullptr; }));
    settleSignIn();
    advance(1);
    auto completion = top<UpdateDataViewController>();
    EXPECT_TRUE(completion) << "no profile completion";
    if (!completion) return nullptr;
    // The pickers' choices (their own tests drive them).
    completion->region->didSelectRow(2, 0);
    completion->region->confirm();
    completion->changeUserCity();
    completion->changeGrade(Grade(kChosenGrade, "高中二年级", ""));
    completion->changeWenLiType("2");
    return completion;
  }
};

TEST_P(ProfileCompletionRepliesTest, ABadReplyStopsTheChainAndSavesNothing) {
  const BadReply& bad = badReplies().at(GetParam());
  const ServiceEndpoint& endpoint = endpoints::user_updatestudent;
  auto completion = registerAndChoose();
  ASSERT_TRUE(completion);
  ASSERT_TRUE(Single::sharedSingle().isReg);
  const std::string before = databaseText();
  standin.script(endpoint.path, bad.make(endpoint));
  const auto start = std::chrono::steady_clock::now();
  run("tap #updateData");
  ASSERT_TRUE(waitFor([&] { return completion->stepUnderWay() == 0; }));
  runPending();
  EXPECT_LE(std::chrono::steady_clock::now() - start, allowance(endpoint));
  ASSERT_EQ(standin.requestsTo(endpoint.path).size(), 1u) << "the chain went on after a bad reply";

  if (bad.kind == Kind::transport) {
    // The pupil goes on to the tab bar with the service's record; the choices that were not sent
    // are not stored.
    ASSERT_TRUE(completion->hud);
    EXPECT_EQ(completion->hud->labelText(), "网络异常,请到'个人中心'菜单下修改信息");
    EXPECT_TRUE(readable(completion->hud->labelText()));
    EXPECT_FALSE(Single::sharedSingle().isReg);
    ASSERT_TRUE(waitFor([&] { return root() == Single::sharedSingle().mainTabBar; }));
    settleSignIn();
    auto stored = User::GetUserInfoFromSQL(kMobile);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->gradeID, kChosenGrade);
    advance(3);
    EXPECT_FALSE(completion->hud->isShowing());
    return;
  }
  // A refusal: its text, the overlay gone, the pupil still here and free to send the chain again.
  const std::string shown = ScreenRepliesTest::shownAlertMessage();
  EXPECT_EQ(shown, ReplyText::kBusy);
  EXPECT_TRUE(readable(shown));
  EXPECT_FALSE(completion->hud && completion->hud->isShowing());
  EXPECT_EQ(top<UpdateDataViewController>(), completion);
  EXPECT_TRUE(Single::sharedSingle().isReg);
  EXPECT_EQ(changedRows(before, databaseText()), "") << "a bad reply changed the database";
  platform::ButtonPopup::dismissAllForTesting();
  run("tap #updateData");
  ASSERT_TRUE(waitFor([&] { return root() == Single::sharedSingle().mainTabBar; }));
  settleSignIn();
  EXPECT_EQ(standin.requestsTo(endpoint.path).size(), 5u);
  auto stored = User::GetUserInfoFromSQL(kMobile);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->gradeID, kChosenGrade);
}

std::string replyName(const ::testing::TestParamInfo<std::size_t>& info) {
  std::string name;
  for (char c : std::string(badReplies().at(info.param).name)) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    if (c == ' ' || c == '-') name += '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryBadReply, ProfileCompletionRepliesTest,
                         ::testing::Range<std::size_t>(0, badReplies().size()), replyName);

}  // namespace
}  // namespace zorbe::test
