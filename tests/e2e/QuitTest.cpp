#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "accounts/loginViewController.h"
#include "app/Single.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/store/Sandbox.h"
#include "standin/StandinAccounts.h"
#include "startup/ShellSession.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// A sign-in whose token request the service holds for a long time: quitting the program must not
// wait for it (neither for the reply nor for the client's time-out).
class QuitTest : public test::UiTest {
 protected:
  ~QuitTest() override {
    platform::HttpRequest::setTimeOutScale(previousScale_);
    Single::sharedSingle().resetForTesting();
    fs::remove_all(root_);
  }
  fs::path root_ = platform::Sandbox::makeTemporaryRoot();
  test::StandinFixture standin;
  // Read while the fixture is built, before the test sets its own scale, so the destructor can
  // restore it.
  double previousScale_ = platform::HttpRequest::timeOutScale();
};

TEST_F(QuitTest, QuittingDuringASignInEndsAtOnce) {
  // The limits are spread apart on purpose: waiting for the reply would take 30 s and for the
  // time-out 10 s, both well over the 3 s allowed below.
  standin.script("/oauth2/access_token", standin::StandinScript::delayed(std::chrono::seconds(30)), true);
  platform::HttpRequest::setTimeOutScale(1.0);  // the real ten-second time-out
  ShellOptions options;
  options.root = root_.string();
  options.service = standin.server().baseAddress();
  auto session = std::make_unique<ShellSession>(options);
  ASSERT_FALSE(session->start().has_value());
  auto login = loginViewController::shared();
  ASSERT_NE(login, nullptr);
  login->loginWithUserName(standin::StandinAccounts::kDemoUserName, standin::StandinAccounts::kDemoPassword);
  ASSERT_TRUE(login->isSigningIn());
  // Quitting before the request arrived would not test an exchange that is really under way.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return !standin.requestsTo("/oauth2/access_token").empty(); }, std::chrono::seconds(5)));

  const auto start = steady_clock::now();
  session.reset();
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(login->isSigningIn());
}

}  // namespace
}  // namespace zorbe
