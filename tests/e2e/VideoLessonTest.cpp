// The program's video lesson road: on a homework paper whose question has lessons, the script
// video_lesson.zorbe answers it, opens a lesson from the question page, skips forward, closes it and
// finds it again where it was left, then turns night mode on and the text size up; its second run
// on the same sandbox opens the paper dimmed. The lesson comes from the picture host (the bank's
// cloud-storage address rewritten) and the play record holds the lesson's id.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answering/PaperViewController.h"
#include "app/AppSettings.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ShellRoadTest.h"

namespace zorbe {
namespace {

class VideoLessonTest : public test::ShellRoadTest {
 protected:
  // Runs the commands one line at a time; the loads and reads a command starts off the main thread
  // end before the next one.
  void runLines(ShellSession& session, PaperViewController& screen, const std::string& commands) {
    std::string shown;
    ShellRoadTest::runLines(
        session, commands, [&] { settle(screen); }, shown);
  }
};

TEST_F(VideoLessonTest, ALessonResumesWhereItWasLeftAndNightModeLastsIntoTheNextRun) {
  const auto homework =
      standin_.giveHomework(R"({"userID":"10001","examType":6,"teacher":"王","paperName":"作业一",)"
                            R"("subjectID":202,"questionIDs":[900101]})");
  ASSERT_TRUE(homework);
  const std::string paperID = *homework;
  const auto runs = test::scriptRuns(test::e2eFile("video_lesson.zorbe"));
  ASSERT_EQ(runs.size(), 2u);

  const ShellOptions options = shellOptions();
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
