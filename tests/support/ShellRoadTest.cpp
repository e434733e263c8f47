/*
 * Drives a shell session from its start to an open answering screen: openPaper signs in, waits out
 * the synchronisation under way, runs another, reads the paper from the database and pushes the
 * screen. Waiting means running the main loop until a condition holds or a limit passes, so these
 * methods belong on the thread that runs that loop. The constructor's observer raises endings_,
 * which synchronisedPaper compares with its earlier value; the destructor removes the observer and
 * then resets the process-wide singletons and stores.
 */
#include "tests/support/ShellRoadTest.h"

#include <sstream>

#include "accounts/loginViewController.h"
#include "answering/PaperViewController.h"
#include "app/CustomTabBar.h"
#include "app/DataBase.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "standin/StandinAccounts.h"
#include "sync/DownLoadAndUpdateService.h"

namespace zorbe::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr const char* kPupil = "10001";  // the stand-in's demo pupil
}  // namespace

ShellRoadTest::ShellRoadTest() : root_(platform::Sandbox::makeTemporaryRoot()) {
  Single::sharedSingle().resetForTesting();
  platform::NotificationCenter::defaultCenter().addObserver(this, DownLoadAndUpdateService::kEndRefreshing,
                                                            nullptr, [this](const auto&) { ++endings_; });
}

ShellRoadTest::~ShellRoadTest() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  forgetTheProcess();
  fs::remove_all(root_);
}

void ShellRoadTest::forgetTheProcess() {
  // Background work has to end first, or a block still running could meet the database and stores
  // while they are being reset.
  platform::waitForGlobalQueues();
  SIAlertView::resetForTesting();
  platform::ProgressHUD::dismiss();
  Single::sharedSingle().resetForTesting();
  DataBase::resetForTesting();
  platform::UserDefaults::resetStandard();
  platform::SecureStore::resetShared();
}

ShellOptions ShellRoadTest::shellOptions() const {
  ShellOptions options;
  options.root = (root_ / "sandbox").string();
  options.service = "http://127.0.0.1:" + std::to_string(standin_.port());
  return options;
}

// The check is not fatal, so the output comes back even when a command fails.
std::string ShellRoadTest::run(ShellSession& session, const std::string& commands) {
  std::istringstream in(commands);
  std::ostringstream out;
  EXPECT_EQ(session.run(in, out, false), 0) << out.str();
  return out.str();
}

// A failing line's output goes into the failure message and not into `shown`, which holds the
// lines before it. The fatal failure only returns from here, so a caller has to check for it
// before going on.
void ShellRoadTest::runLines(ShellSession& session, const std::string& commands,
                             const std::function<void()>& settle, std::string& shown) {
  std::istringstream lines(commands);
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    // Settling comes before the line, so each command finds the work of the one before it done;
    // nothing settles after the last line.
    settle();
    std::istringstream in(line + "\n");
    std::ostringstream out;
    ASSERT_EQ(session.run(in, out, false), 0) << out.str() << shown;
    shown += out.str();
  }
}

bool ShellRoadTest::startSignedIn(ShellSession& session) {
  if (const auto failure = session.start()) {
    ADD_FAILURE() << "the session did not start: " << *failure;
    return false;
  }
  auto login = loginViewController::shared();
  if (!login) {
    ADD_FAILURE() << "no login screen";
    return false;
  }
  // Waits until no sign-in is under way, which is at once when none was started.
  auto signedIn = [&] {
    return platform::RunLoop::main().runUntil([&] { return !login->isSigningIn(); }, 30s);
  };
  // A later run may sign in by itself with the saved name and password.
  EXPECT_TRUE(signedIn());
  if (!Single::sharedSingle().userInfo())
    login->loginWithUserName(standin::StandinAccounts::kDemoUserName,
                             standin::StandinAccounts::kDemoPassword);
  if (!signedIn()) {
    ADD_FAILURE() << "the sign-in did not end";
    return false;
  }
  return true;
}

bool ShellRoadTest::synchronisationEnded() {
  return platform::RunLoop::main().runUntil([] { return !DownLoadAndUpdateService::isRunning(); }, 30s);
}

std::shared_ptr<Paper> ShellRoadTest::synchronisedPaper(const std::string& paperID) {
  // Read before the start, so that endings counted earlier do not satisfy the wait: with 1 already
  // counted, it lasts until endings_ is 2.
  const int before = endings_;
  DownLoadAndUpdateService::StartService();
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return endings_ > before; }, 60s));
  auto papers = Paper::GetPaperArrayFromSQLFrom({{"paperID", paperID}, {"userID", kPupil}}, false);
  EXPECT_EQ(papers.size(), 1u);
  if (papers.size() != 1) return nullptr;
  auto paper = papers.front();
  paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(paperID, paper->questionIDs);
  return paper;
}

// Both lookups come before the bar is hidden, so a null result leaves the tab bar as it was. The
// paper and page type are set before the push, so the screen has them when navigation takes it.
std::shared_ptr<PaperViewController> ShellRoadTest::openPaper(const std::shared_ptr<Paper>& paper) {
  auto tabs = Single::sharedSingle().mainTabBar;
  if (!tabs) return nullptr;
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
  if (!navigation) return nullptr;
  tabs->hideBar();
  auto screen = std::make_shared<PaperViewController>();
  screen->currentPaper = paper;
  screen->lastPageType = static_cast<int>(LastPageType::Homework);
  navigation->pushViewController(screen, true);
  return screen;
}

std::shared_ptr<PaperViewController> ShellRoadTest::openPaper(ShellSession& session,
                                                              const std::string& paperID) {
  if (!startSignedIn(session)) return nullptr;
  // Without this wait, the end of the synchronisation already under way could be taken for the end
  // of the one started next.
  EXPECT_TRUE(synchronisationEnded());
  auto paper = synchronisedPaper(paperID);
  return paper ? openPaper(paper) : nullptr;
}

bool ShellRoadTest::pagesLoaded(const PaperViewController& screen) {
  // A web view the screen does not have counts as loaded.
  return !(screen.paperWebView && screen.paperWebView->isLoading()) &&
         !(screen.bigQuestionBodyWebView && screen.bigQuestionBodyWebView->isLoading());
}

void ShellRoadTest::settle(const PaperViewController& screen) {
  // Work finished on the queues can post to the main loop, and what runs there can start further
  // loads or background work, hence several rounds. A page still loading after 10 s does not stop
  // the round.
  for (int round = 0; round < 3; ++round) {
    platform::RunLoop::main().runUntil([&] { return pagesLoaded(screen); }, 10s);
    platform::waitForGlobalQueues();
    platform::RunLoop::main().runPending();
  }
}

}  // namespace zorbe::test
