/*
 * Merges the groups' callers into one registry and runs one case per registered endpoint, feeding
 * it the bad replies one after another. A case takes its caller by the endpoint's name, prepares
 * the screen once, then scripts, sends and checks inside a loop. The screen and the database carry
 * over from reply to reply, so a caller must leave its screen able to send again.
 */
#include <algorithm>
#include <vector>

#include "accounts/loginViewController.h"
#include "platform/ui/ButtonPopup.h"
#include "platform/ui/ProgressHUD.h"
#include "standin/StandinAccounts.h"
#include "tests/replies/ScreenReplies.h"

namespace zorbe::test {

namespace {
using Clock = std::chrono::steady_clock;

const std::vector<const ScreenCallers*>& groups() {
  static const std::vector<const ScreenCallers*> all = {&signInScreenCallers(), &accountFormScreenCallers(),
                                                        &practiceAndReportScreenCallers(),
                                                        &friendScreenCallers(), &answeringScreenCallers()};
  return all;
}
}  // namespace

const ScreenCallers& allScreenCallers() {
  static const ScreenCallers merged = [] {
    ScreenCallers callers;
    // insert keeps the entry already there, so of two groups with the same name the earlier in
    // groups() wins without a word. That is why duplicates are counted over the groups and not
    // over this map.
    for (const auto* group : groups()) callers.insert(group->begin(), group->end());
    return callers;
  }();
  return merged;
}

std::vector<std::string> screenCallersRegisteredTwice() {
  std::map<std::string, int> seen;
  for (const auto* group : groups())
    for (const auto& entry : *group) ++seen[entry.first];
  std::vector<std::string> twice;
  for (const auto& [name, count] : seen)
    if (count > 1) twice.push_back(name);
  return twice;
}

void ScreenRepliesTest::signInDemoPupil() {
  skipGuide();
  launch();
  loginViewController::shared()->loginWithUserName(standin::StandinAccounts::kDemoUserName,
                                                   standin::StandinAccounts::kDemoPassword);
  settleSignIn();
}

std::string ScreenRepliesTest::shownAlertMessage() {
  for (auto& popup : platform::ButtonPopup::shownPopups()) {
    // Popups that are not alerts are passed over. An alert with an empty message gives the same
    // result as no alert.
    if (auto alert = std::dynamic_pointer_cast<platform::AlertView>(popup)) return alert->message;
  }
  return {};
}

void ScreenRepliesTest::dismissPopups() {
  platform::ButtonPopup::dismissAllForTesting();
  platform::ProgressHUD::dismiss();
  runPending();
}

void ScreenRepliesTest::drive(const std::string& line) {
  const auto result = driver.run(line);
  EXPECT_TRUE(result.ok) << line << ": " << result.error;
}

namespace {

// The requests sent to the endpoint's path or to a path under it (an endpoint whose path ends in an
// id the screen adds, as the inviter binding's does).
std::size_t sentTo(StandinFixture& standin, const std::string& path) {
  std::size_t sent = 0;
  for (const auto& request : standin.server().requests())
    if (request.path == path || request.path.starts_with(path + "/")) ++sent;
  return sent;
}

std::vector<endpoints::NamedEndpoint> sweptByScreens() {
  std::vector<endpoints::NamedEndpoint> swept;
  for (const auto& named : endpoints::all())
    if (allScreenCallers().count(named.name)) swept.push_back(named);
  return swept;
}

TEST_P(ScreenRepliesTest, TheScreenEndsInItsFailureAndWritesNothing) {
  const auto& [name, endpoint] = GetParam();
  const ScreenCaller& caller = allScreenCallers().at(name);
  if (caller.prepare) caller.prepare(*this);
  // An ASSERT inside prepare leaves only that function, so the case has to stop itself here.
  ASSERT_FALSE(HasFatalFailure());
  const std::string path = caller.pathId ? endpoint->path + "/" + caller.pathId(*this) : endpoint->path;
  for (const auto& bad : badReplies()) {
    SCOPED_TRACE(bad.name);
    // Taken anew for each reply, so rows written by prepare or an earlier reply are not blamed on
    // this one.
    const std::string before = databaseText();
    standin.script(path, bad.make(*endpoint));
    // The server's list grows through the loop: after 3 earlier requests, this reply needs at
    // least a fourth.
    const std::size_t sentBefore = sentTo(standin, path);
    const auto start = Clock::now();
    std::optional<std::string> failure;
    ASSERT_NO_THROW(failure = caller.call(*this, *endpoint, bad));
    EXPECT_LE(Clock::now() - start, allowance(*endpoint));
    EXPECT_GT(sentTo(standin, path), sentBefore) << "the screen sent nothing";
    if (failure) {
      EXPECT_TRUE(readable(*failure)) << *failure;
    }
    EXPECT_EQ(changedRows(before, databaseText()), "") << "a bad reply changed the database";
    // An alert left open could be read as the next reply's message.
    dismissPopups();
  }
}

// GoogleTest accepts only letters, digits and underscores here, and each name must be unique.
std::string testName(const ::testing::TestParamInfo<endpoints::NamedEndpoint>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryScreenEndpoint, ScreenRepliesTest, ::testing::ValuesIn(sweptByScreens()),
                         testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScreenRepliesTest);

TEST(ScreenRepliesRegistry, EachEndpointHasOneScreenCaller) {
  EXPECT_EQ(screenCallersRegisteredTwice(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zorbe::test
