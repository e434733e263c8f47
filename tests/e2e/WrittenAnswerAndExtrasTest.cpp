// The program's answering extras: on a homework paper of a written question and a choice question,
// the script written_answer_and_extras.zorbe writes a part with a typed text and a photo, submits
// and self-marks it, notes the next question with a photo, rates it, reports an error on it and
// opens one of its pictures full screen, all through the shell's commands. The service must then
// hold one upload per photo, the typed text escaped in the answer, the note after its photo, one
// rating and the report's reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "answering/PaperViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "standin/StandinPapers.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ShellRoadTest.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class WrittenAnswerAndExtrasTest : public test::ShellRoadTest {
 protected:
  // The script names its photo from the source folder, as a run from there does.
  WrittenAnswerAndExtrasTest() { fs::current_path(ZORBE_SOURCE_DIR); }
  ~WrittenAnswerAndExtrasTest() override { fs::current_path(directory_); }

  fs::path directory_ = fs::current_path();
};

TEST_F(WrittenAnswerAndExtrasTest, APartWithAPhotoANoteARatingAReportAndAPictureThroughTheShell) {
  const auto homework =
      standin_.giveHomework(R"({"userID":"10001","examType":6,"teacher":"王","paperName":"作业一",)"
                            R"("subjectID":202,"questionIDs":[900105,900101]})");
  ASSERT_TRUE(homework);
  const std::string paperID = *homework;

  // Opened as the mission centre opens a paper: the tab bar hidden, the screen pushed.
  ShellSession session(shellOptions());
  auto screen = openPaper(session, paperID);
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->currentPaper->questionArray.size(), 2u);

  const auto script = platform::readFile(test::e2eFile("written_answer_and_extras.zorbe"));
  ASSERT_TRUE(script);
  std::string shown;
  ASSERT_NO_FATAL_FAILURE(runLines(
      session, *script, [&] { settle(*screen); }, shown));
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
