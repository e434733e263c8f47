// The program's result road (result_and_study_report.zorbe): the demo pupil reads the ranking tip,
// answers a homework paper of ten questions, seven right, and reads the result screen, its picture,
// the study report and the review of the wrong questions. The picture shows the band in the colour
// of the accuracy and the ring filled to it; the service was asked for the ranking gap once and for
// the paper's percentile ranks with the paper's id, and a second start on the same day asks nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "platform/image/Image.h"
#include "platform/store/Sandbox.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandinFixture.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// A colour of the picture on the 0..255 scale.
struct Rgb {
  int r, g, b;
};
Rgb pixelAt(const platform::Image& image, double x, double y) {
  const auto c = image.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
  return {c.red255(), c.green255(), c.blue255()};
}
bool near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}
bool isWhite(Rgb c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; }

TEST(ResultAndStudyReport, TheScriptsPictureShowsTheAccuracyAndTheServiceWasAskedOnce) {
  test::StandinFixture standin;
  const auto paperID =
      standin.giveHomework(R"({"username":"13800000000","examType":6,"teacher":"王","paperName":"十题小测",
                              "count":10,"generate":{"pointID":7202011,"templateID":1,"pictures":0}})");
  ASSERT_TRUE(paperID);

  const fs::path folder = platform::Sandbox::makeTemporaryRoot();
  const fs::path script = test::e2eFile("result_and_study_report.zorbe");
  const test::ProgramRun first = test::runProgramIn(folder, script, standin.port());
  ASSERT_EQ(first.status, 0) << first.output;

  // The result screen at two pixels a point: 70 % is the middle band's colour (laid at 0.8 over the
  // white screen), and the ring is white from the top clockwise over 70 % of its turn.
  const auto picture = platform::Image::readFile(folder / "result.png");
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->pixelWidth(), 640);
  ASSERT_EQ(picture->pixelHeight(), 1136);
  const auto over = [](double band) { return static_cast<int>(std::lround((band * 0.8 + 0.2) * 255)); };
  const Rgb band{over(0.98), over(0.67), over(0.25)};
  EXPECT_TRUE(near(pixelAt(*picture, 20, 100), band));
  EXPECT_TRUE(near(pixelAt(*picture, 300, 200), band));
  EXPECT_TRUE(near(pixelAt(*picture, 5, 5), band)) << "the title bar";
  // The ring: 150 points wide at (85, 10) of the band, which starts 62 points down; its line is 10
  // points wide, so its middle runs 70 points from the centre.
  const double cx = 160, cy = 62 + 10 + 75, radius = 70;
  int white = 0, lastWhite = -1;
  for (int degree = 0; degree < 360; ++degree) {
    const double a = degree * std::numbers::pi / 180;
    if (!isWhite(pixelAt(*picture, cx + radius * std::sin(a), cy - radius * std::cos(a)))) continue;
    ++white;
    lastWhite = degree;
  }
  EXPECT_NEAR(white, 252, 4);
  EXPECT_NEAR(lastWhite, 252, 4);
  EXPECT_FALSE(isWhite(pixelAt(*picture, cx - radius, cy))) << "nine o'clock is past 70 %";
  EXPECT_TRUE(fs::exists(folder / "report.png"));

  EXPECT_EQ(standin.requestsTo("/report/getuserdoquestioncountgapinfo").size(), 1u);
  EXPECT_EQ(standin.requestsTo("/report/getpaperpr/" + *paperID).size(), 1u);
  EXPECT_EQ(standin.requestsTo("/report/getpaperoutlinepr/" + *paperID).size(), 1u);

  // A second start the same day signs in again from what it stored and takes the tip from the file,
  // where the ten answers have closed the gap to the pupil ahead.
  const fs::path again = folder / "again.zorbe";
  ASSERT_TRUE(platform::writeFileAtomically(
      again, "wait 3\nexpect 待完成任务\nexpect 太棒了！你已是全国第4名,离前1名还差18题!\nquit\n"));
  const test::ProgramRun second = test::runProgramIn(folder, again, standin.port());
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(standin.requestsTo("/report/getuserdoquestioncountgapinfo").size(), 1u);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zorbe
