// The program's answering extras: on a homework paper of a written question and a choice question,
// the script written_answer_and_extras.zorbe writes a part with a typed text and a photo, submits
// and self-marks it, notes the next question with a photo, rates it, reports an error on it and
// opens one of its pictures full screen, all through the shell's commands. The service must then
// hold one upload per photo, the typed text escaped in the answer, the note after its photo, one
// rating and the report's reason.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "standin/StandinAccounts.h"
#include "standin/StandinPapers.h"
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

class WrittenAnswerAndExtrasTest : public test::UiTest {
 protected:
  WrittenAnswerAndExtrasTest() {
    Single::sharedSingle().resetForTesting();
    platform::NotificationCenter::defaultCenter().addObserver(this, DownLoadAndUpdateService::kEndRefreshing,
                                                              nullptr, [this](const auto&) { ++endings_; });
    // The script names its photo from the source folder, as a run from there does.
    fs::current_path(ZORBE_SOURCE_DIR);
  }
  ~WrittenAnswerAndExtrasTest() override {
    fs::current_path(directory_);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::waitForGlobalQueues();
    SIAlertView::resetForTesting();
    Single::sharedSingle().resetForTesting();
    DataBase::resetForTesting();
    platform::UserDefaults::resetStandard();
    platform::SecureStore::resetShared();
    fs::remove_all(root_);
  }

  // Whether the screen's pages have loaded (read off the main thread, which the manual clock does
  // not wait for) and the uploads under way have ended.
  static void settle(PaperViewController& screen) {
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
  }

  test::StandinFixture standin_;
  fs::path directory_ = fs::current_path();
  fs::path root_ = platform::Sandbox::makeTemporaryRoot();
  int endings_ = 0;
};

TEST_F(WrittenAnswerAndExtrasTest, APartWithAPhotoANoteARatingAReportAndAPictureThroughTheShell) {
  httplib::Client control("127.0.0.1", standin_.port());
  auto given = control.Post("/_standin/homework",
                            R"({"userID":"10001","examType":6,"teacher":"王","paperName":"作业一",)"
                            R"("subjectID":202,"questionIDs":[900105,900101]})",
                            "application/json");
  ASSERT_TRUE(given && given->status == 200);
  const std::string paperID = std::to_string(ordered_json::parse(given->body)["PaperID"].get<long long>());

  ShellOptions options;
  options.root = (root_ / "sandbox").string();
  options.service = "http://127.0.0.1:" + std::to_string(standin_.port());
  ShellSession session(options);
  ASSERT_FALSE(session.start().has_value());
  auto login = loginViewController::shared();
  ASSERT_TRUE(login);
  login->loginWithUserName(standin::StandinAccounts::kDemoUserName, standin::StandinAccounts::kDemoPassword);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !login->isSigningIn(); }, 30s));
  ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !DownLoadAndUpdateService::isRunning(); }, 30s));
  const int before = endings_;
  DownLoadAndUpdateService::StartService();
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return endings_ > before; }, 60s));
  auto papers = Paper::GetPaperArrayFromSQLFrom({{"paperID", paperID}, {"userID", kPupil}}, false);
  ASSERT_EQ(papers.size(), 1u);
  auto paper = papers.front();
  paper->questionArray = Question::GetQuestionArrayFromSQLFromPaperID(paperID, paper->questionIDs);
  ASSERT_EQ(paper->questionArray.size(), 2u);

  // Opened as the mission centre opens a paper: the tab bar hidden, the screen pushed.
  auto tabs = Single::sharedSingle().mainTabBar;
  ASSERT_TRUE(tabs);
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(tabs->selectedViewController());
  ASSERT_TRUE(navigation);
  tabs->hideBar();
  auto screen = std::make_shared<PaperViewController>();
  screen->currentPaper = paper;
  screen->lastPageType = static_cast<int>(LastPageType::Homework);
  navigation->pushViewController(screen, true);

  std::ifstream script(fs::path(ZORBE_SOURCE_DIR) / "tests" / "e2e" / "written_answer_and_extras.zorbe");
  ASSERT_TRUE(script);
  std::string shown;
  for (std::string line; std::getline(script, line);) {
    SCOPED_TRACE(line);
    settle(*screen);
    std::istringstream in(line + "\n");
    std::ostringstream out;
    ASSERT_EQ(session.run(in, out, false), 0) << out.str() << shown;
    shown += out.str();
  }
  settle(*screen);
  // The picture browser went with its tap.
  for (const auto& window : platform::Application::shared().windows())
    EXPECT_TRUE(
        window->findAll([](const platform::View& v) { return v.typeName() == "ImageBrowser"; }).empty());

  // One upload per photo: the part's and the note's.
  const auto uploads = standin_.requestsTo("/saveimages.ashx");
  ASSERT_EQ(uploads.size(), 2u);

  // The written part went with the typed text escaped and its photo's element.
  auto& store = standin_.server().store();
  const long long id = std::stoll(paperID);
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return standin::StandinPapers::answers(store, id).size() >= 2; }, 30s));
  auto answers = standin::StandinPapers::answers(store, id);
  auto written =
      std::find_if(answers.begin(), answers.end(), [](const auto& a) { return a.questionID == "900105"; });
  ASSERT_NE(written, answers.end());
  EXPECT_NE(written->answer.find("x &lt; 3 &amp; y"), std::string::npos) << written->answer;
  EXPECT_EQ(written->answer.find("x < 3"), std::string::npos) << written->answer;
  EXPECT_NE(written->answer.find("/upload/photo/"), std::string::npos) << written->answer;

  // The note went after its photo, with the photo's address and the typed text.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [&] { return !standin_.requestsTo("/exam/updatelonganswer").empty(); }, 30s));
  const auto all = standin_.server().requests();
  auto at = [&](const std::string& path) {
    return std::find_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; }) - all.begin();
  };
  auto lastUpload =
      std::find_if(all.rbegin(), all.rend(), [](const auto& r) { return r.path == "/saveimages.ashx"; });
  ASSERT_NE(lastUpload, all.rend());
  EXPECT_LT(all.rend() - lastUpload - 1, at("/exam/updatelonganswer"));
  const auto notes = standin_.requestsTo("/exam/updatelonganswer");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].body.find("upload/photo"), std::string::npos) << notes[0].body;

  // One rating of the choice question, one report with the last reason.
  const auto ratings = standin_.requestsTo("/exam/questiongoodbad");
  ASSERT_EQ(ratings.size(), 1u);
  EXPECT_NE(ratings[0].body.find("900101"), std::string::npos) << ratings[0].body;
  const auto reports = standin_.requestsTo("/exam/errquestionback");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].body.find("4,"), std::string::npos) << reports[0].body;
  EXPECT_NE(reports[0].body.find("900101"), std::string::npos) << reports[0].body;
}

}  // namespace
}  // namespace zorbe
