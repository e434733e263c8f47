#pragma once

// The sweep of the endpoints whose callers are screens: the real start-up against the stand-in, the
// screen opened as a pupil opens it, and every bad reply fed to the request the screen sends. Each
// group of screens registers its callers in its own file, keyed by the endpoint's name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ServiceEndpoints.h"
#include "tests/replies/BadReplies.h"
#include "tests/support/AppTest.h"

namespace zorbe::test {

class ScreenRepliesTest : public AppTest, public ::testing::WithParamInterface<endpoints::NamedEndpoint> {
 public:
  // Launches the start-up past the guide and signs the demo pupil in with the password account.
  void signInDemoPupil();
  // The message of the alert showing now, or empty when none is.
  static std::string shownAlertMessage();
  // Closes every alert and overlay that shows now.
  void dismissPopups();
  // Runs one line of the screen driver as the shell runs it (the pupil's gesture); a line that fails
  // fails the case.
  void drive(const std::string& line);

  // What the callers reach of the application's test base.
  using AppTest::addAccount;
  using AppTest::advance;
  using AppTest::delegate;
  using AppTest::driver;
  using AppTest::launch;
  using AppTest::overlayText;
  using AppTest::posted;
  using AppTest::restart;
  using AppTest::root;
  using AppTest::runPending;
  using AppTest::sandbox;
  using AppTest::settleSignIn;
  using AppTest::skipGuide;
  using AppTest::standin;
  using AppTest::time;
  using AppTest::waitFor;
};

// One screen's road to an endpoint. `prepare` runs once before the first case (launch, sign in, open
// the screen); `call` makes the screen send the request with the bad reply scripted, waits for the
// screen to settle, checks the screen's own failure outcome (EXPECT_*) and returns the failure text
// the screen shows, if it shows one. The sweep checks the time taken, that the request went out,
// that the text is readable and that the database is as it was.
struct ScreenCaller {
  std::function<void(ScreenRepliesTest&)> prepare;
  std::function<std::optional<std::string>(ScreenRepliesTest&, const ServiceEndpoint&, const BadReply&)> call;
  // For a screen that puts an id after the endpoint's path ("/report/getpaperpr/<id>"): that id,
  // asked for after `prepare`; the bad replies are scripted on the path with it.
  std::function<std::string(ScreenRepliesTest&)> pathId = nullptr;
};

using ScreenCallers = std::map<std::string, ScreenCaller>;

// The groups, one file each.
const ScreenCallers& signInScreenCallers();
const ScreenCallers& accountFormScreenCallers();
const ScreenCallers& practiceAndReportScreenCallers();
const ScreenCallers& friendScreenCallers();
const ScreenCallers& answeringScreenCallers();

// Every group's callers together (a name registered twice fails the registry's test).
const ScreenCallers& allScreenCallers();
// The names registered by more than one group.
std::vector<std::string> screenCallersRegisteredTwice();

}  // namespace zorbe::test
