// The program's video lesson road: on a homework paper whose question has lessons, the script
// video_lesson.zorbe answers it, opens a lesson from the question page, skips forward, closes it and
// finds it again where it was left, then turns night mode on and the text size up; its second run
// on the same sandbox opens the paper dimmed. The lesson comes from the picture host (the bank's
// cloud-storage address rewritten) and the play record holds the lesson's id.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/loginViewController.h"
#include "answering/PaperViewController.h"
#include "app/AppSettings.h"
#include "app/CustomTabBar.h"
#include "app/DataBase.h"
#include "app/SIAlertView.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/Paper.h"
#include "content/Question.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"
#include "platform/store/SecureStore.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "standin/StandinAccounts.h"
#include "startup/ShellSession.h"
#include "sync/DownLoadAndUpdateService.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr const char* kPupil = "10001";  // the stand-in's demo pupil

// What a process would lose, so that the next run starts as a new run of the program.
void forgetTheProcess() {
  platform::waitForGlobalQueues();
  SIAlertView::resetForTesting();
  platform::ProgressHUD::dismiss();
  Single::sharedSingle().resetForTesting();
  DataBase::resetForTesting();
  platform::UserDefaults::resetStandard();
  platform::SecureStore::resetShared();
}

class VideoLessonTest : public test::UiTest {
 protected:
  VideoLessonTest() {
    Single::sharedSingle().resetForTesting();
    platform::NotificationCenter::defaultCenter().addObserver(this, DownLoadAndUpdateService::kEndRefreshing,
                                                              nullptr, [this](const auto&) { ++endings_; });
  }
  ~VideoLessonTest() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    forgetTheProcess();
    fs::remove_all(root_);
  }

  // Starts a run of the program on the sandbox, signs the demo pupil in, brings the homework and
  // opens the answering screen on it as the mission centre does.
  std::shared_ptr<PaperViewController> openPaper(ShellSession& session, const std::string& paperID) {
    if (session.start().has_value()) return nullptr;
    auto login = loginViewController::shared();
    if (!login) return nullptr;
    // A second run may sign in by itself with the saved name and password.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !login->isSigningIn(); }, 30s));
    if (!Single::sharedSingle().userInfo())
      login->loginWithUserName(standin::StandinAccounts::kDemoUserName,
                               standin::StandinAccounts::kDemoPassword);
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !login->isSigningIn(); }, 30s));
    EXPECT_TRUE(
        platform::RunLoop::main().runUntil([] { return !DownLoadAndUpdateService::isRunning(); }, 30s));
    const int before = endings_;
    DownLoadAndUpdateService::StartService();
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return endings_ > before; }, 60s));
    auto papers = Paper::GetPaperArrayFromSQLFrom({{"paperID", paperID}, {"userID", kPupil}}, false);
    if (papers.size() != 1) return nullptr;
    auto paper = papers.front();
    paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(paperID, paper->questionIDs);
    auto tabs = Single::sharedSingle().mainTabBar;
    if (!tabs) return nullptr;
    auto navigation =
        std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
    if (!navigation) return nullptr;
    tabs->hideBar();
    auto screen = std::make_shared<PaperViewController>();
    screen->currentPaper = paper;
    screen->lastPageType = static_cast<int>(LastPageType::Homework);
    navigation->pushViewController(screen, true);
    return screen;
  }

  // Runs the commands one line at a time; the loads and reads a command starts off the main thread
  // end before the next one.
  void runLines(ShellSession& session, PaperViewController& screen, const std::string& commands) {
    std::istringstream lines(commands);
    std::string shown;
    for (std::string line; std::getline(lines, line);) {
      SCOPED_TRACE(line);
      for (int round = 0; round < 3; ++round) {
        platform::RunLoop::main().runUntil(
            [&] {
              return !(screen.paperWebView && screen.paperWebView->isLoading()) &&
                     !(screen.bigQuestionBodyWebView && screen.bigQuestionBodyWebView->isLoading());
            },
            10s);
        platform::waitForGlobalQueues();
        platform::RunLoop::main().runPending();
      }
      std::istringstream in(line + "\n");
      std::ostringstream out;
      ASSERT_EQ(session.run(in, out, false), 0) << out.str() << shown;
      shown += out.str();
    }
  }

  test::StandinFixture standin_;
  fs::path root_ = platform::Sandbox::makeTemporaryRoot();
  int endings_ = 0;
};

// The script's runs: each ends with its `quit`.
std::vector<std::string> runsOf(const fs::path& script) {
  std::ifstream in(script);
  std::vector<std::string> runs(1);
  for (std::string line; std::getline(in, line);) {
    runs.back() += line + "\n";
    if (line == "quit") runs.emplace_back();
  }
  if (runs.back().empty()) runs.pop_back();
  return runs;
}

TEST_F(VideoLessonTest, ALessonResumesWhereItWasLeftAndNightModeLastsIntoTheNextRun) {
  httplib::Client control("127.0.0.1", standin_.port());
  auto given = control.Post("/_standin/homework",
                            R"({"userID":"10001","examType":6,"teacher":"王","paperName":"作业一",)"
                            R"("subjectID":202,"questionIDs":[900101]})",
                            "application/json");
  ASSERT_TRUE(given && given->status == 200);
  const std::string paperID = std::to_string(ordered_json::parse(given->body)["PaperID"].get<long long>());
  const auto runs = runsOf(fs::path(ZORBE_SOURCE_DIR) / "tests" / "e2e" / "video_lesson.zorbe");
  ASSERT_EQ(runs.size(), 2u);

  ShellOptions options;
  options.root = (root_ / "sandbox").string();
  options.service = "http://127.0.0.1:" + std::to_string(standin_.port());
  {
    ShellSession session(options);
    auto screen = openPaper(session, paperID);
    ASSERT_TRUE(screen);
    runLines(session, *screen, runs[0]);
    if (HasFatalFailure()) return;
    auto config = Single::sharedSingle().systemConfig();
    EXPECT_TRUE(config->isNight());
    EXPECT_EQ(config->fontSize(), 1);
    // This run signed in without the guide, which counts the start; the next start is a later one.
    config->setLaunchAppCount(1);
    config->saveLaunchAppCount();
  }

  // The lesson was asked of the picture host, twice (each opening reads its length).
  const auto lessons = standin_.requestsTo("/video/5001.mp4");
  ASSERT_GE(lessons.size(), 2u);
  const auto pictureHost = platform::Url::host(AppSettings::shared().pictureHost());
  for (const auto& request : lessons)
    EXPECT_NE(request.host.find(pictureHost), std::string::npos) << request.host;
  // The play record is the lesson's, by its id.
  const auto record =
      platform::readFile((root_ / "sandbox" / "home" / "Documents" / "playRecord.plist").string());
  ASSERT_TRUE(record);
  EXPECT_NE(record->find("<key>identifier</key>\n\t\t<string>5001</string>"), std::string::npos) << *record;

  forgetTheProcess();
  ShellSession again(options);
  auto screen = openPaper(again, paperID);
  ASSERT_TRUE(screen);
  EXPECT_TRUE(Single::sharedSingle().systemConfig()->isNight());
  runLines(again, *screen, runs[1]);
  // Dimmed: the night overlay lies over the screen.
  ASSERT_TRUE(screen->moonView);
  EXPECT_TRUE(screen->moonView->window() && screen->moonView->isVisibleOnScreen());
}

}  // namespace
}  // namespace zorbe
