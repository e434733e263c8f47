#include <gtest/gtest.h>

#include <cmath>

#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "reports/ScoreView.h"
#include "reports/StudyReportViewController.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/UiTest.h"

namespace zorbe::test {
namespace {

using nlohmann::ordered_json;
using standin::StandinScript;

// The study report pushed in a window, the stand-in scripted for paper 830001.
class StudyReportTest : public UiTest {
 protected:
  // Both paths end in the paper's id, so the scripted replies serve only a screen opened with the
  // default id of open().
  static constexpr const char* kPr = "/report/getpaperpr/830001";
  static constexpr const char* kOutlines = "/report/getpaperoutlinepr/830001";

  void SetUp() override {
    Single::sharedSingle().resetForTesting();
    Single::sharedSingle().setSystemConfig(std::make_shared<SystemConfig>());
    // The token has to be in place before a screen is pushed, as the requests carry it as their
    // accessToken parameter.
    Single::sharedSingle().systemConfig()->setAccessToken("report-token");
    // A plain controller is the root, so popping to the root takes the report off and leaves the
    // stack ready for the next one.
    nav_ = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    window_ = std::make_shared<platform::Window>();
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override { Single::sharedSingle().resetForTesting(); }

  // Call script() first: the push sets off the requests, and the wait ends when the band view
  // exists. A wait that runs out is recorded as a failure but the screen is still returned, so
  // callers must cope with a report that was not built.
  std::shared_ptr<StudyReportViewController> open(const std::string& paperID = "830001") {
    auto screen = std::make_shared<StudyReportViewController>();
    screen->paperID = paperID;
    nav_->pushViewController(screen, false);
    EXPECT_TRUE(
        platform::RunLoop::main().runUntil([&] { return screen->view()->findById("studyBand") != nullptr; }));
    return screen;
  }
  void script(const std::string& pr, const std::string& outlines) {
    standin_.script(kPr, StandinScript::text(pr));
    standin_.script(kOutlines, StandinScript::text(outlines));
  }
  static std::string verdict(StudyReportViewController& screen) {
    auto label = std::dynamic_pointer_cast<platform::Label>(screen.view()->findById("verdict"));
    return label ? label->text : "<none>";
  }
  // The rings of a row (by its flag's title) in order.
  static std::vector<std::shared_ptr<CuteScoreView>> rings(StudyReportViewController& screen,
                                                           std::size_t row) {
    std::vector<std::shared_ptr<CuteScoreView>> out;
    std::size_t seen = 0;
    for (const auto& view : screen.view()->subviews()) {
      auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(view);
      // The counter moves on only for scroll views, because the first test short-circuits for
      // other views. For row 1 the first scroll view compares 0 and is passed over, the second
      // compares 1 and is taken.
      if (!scroll || seen++ != row) continue;
      for (const auto& item : scroll->subviews()) {
        if (auto ring = std::dynamic_pointer_cast<CuteScoreView>(item)) out.push_back(ring);
      }
    }
    return out;
  }
  // Counts as rings() does, top-level scroll views in subview order. The result is null when there
  // are too few, and the tests dereference it directly.
  static std::shared_ptr<platform::ScrollView> row(StudyReportViewController& screen, std::size_t index) {
    std::size_t seen = 0;
    for (const auto& view : screen.view()->subviews()) {
      auto scroll = std::dynamic_pointer_cast<platform::ScrollView>(view);
      if (scroll && seen++ == index) return scroll;
    }
    return nullptr;
  }

  StandinFixture standin_;
  std::shared_ptr<platform::NavigationController> nav_;
  std::shared_ptr<platform::Window> window_;
};

// The end of a sector's arc, as an angle in degrees clockwise from the top.
double sweptDegrees(const platform::Canvas& canvas, std::size_t fill) {
  // Counts fill commands alone, from 0; strokes and other operations do not move the number.
  std::size_t seen = 0;
  for (const auto& command : canvas.commands()) {
    if (command.op != "fill" || seen++ != fill) continue;
    // The first point of the fill is taken as the sector's centre, so this works only for paths
    // that start there.
    const auto centre = command.points.front();
    // Going backwards finds the end of the arc first. Points that are NaN or lie on the centre are
    // skipped, since they have no usable direction.
    for (auto it = command.points.rbegin(); it != command.points.rend(); ++it) {
      if (std::isnan(it->x) || (std::abs(it->x - centre.x) < 1e-9 && std::abs(it->y - centre.y) < 1e-9))
        continue;
      // atan2 measures from the right, and with y growing downwards its angle runs clockwise, so
      // adding 90 moves zero to the top. An end point straight left gives 180 + 90 = 270. One at
      // -126 gives -36, which becomes 324. A full turn ends at the top again and reads as about 0
      // or 360.
      const double degrees = std::atan2(it->y - centre.y, it->x - centre.x) * 180 / M_PI + 90;
      return degrees < 0 ? degrees + 360 : degrees;
    }
  }
  // No such fill, or one without a usable point: -1 lies outside the range of real angles, so a
  // comparison with an expected angle fails.
  return -1;
}

// Both requests name the paper; the verdict follows the percentile rank.
TEST_F(StudyReportTest, VerdictsByPercentileRank) {
  struct Case {
    int pr;
    const char* verdict;
  };
  // The ranks sit on both sides of the two borders: 81 against 80 and 61 against 60.
  for (const Case& c :
       {Case{81, "知识掌握优秀，请再接再厉"}, Case{80, "知识掌握良好，还有很大进步空间"},
        Case{61, "知识掌握良好，还有很大进步空间"}, Case{60, "知识掌握较差，奋起直追吧，少年!"}}) {
    SCOPED_TRACE(c.pr);
    // The requests of the former case are dropped, so the counts of 1 below hold for this case
    // alone.
    standin_.server().clearRequests();
    script(ordered_json{{"currentpr", c.pr}}.dump(), "[]");
    auto screen = open();
    EXPECT_EQ(verdict(*screen), c.verdict);
    EXPECT_EQ(standin_.requestsTo(kPr).size(), 1u);
    EXPECT_EQ(standin_.requestsTo(kOutlines).size(), 1u);
    EXPECT_EQ(standin_.requestsTo(kPr)[0].param("accessToken"), "report-token");
    nav_->popToRootViewControllerAnimated(false);
  }
}

// Outlines over 50 are strong, 50 and below weak; each ring is filled to its own value, placed
// 70 apart from 25; a row's content is 150 an item wide.
TEST_F(StudyReportTest, OutlineRowsAndTheirRings) {
  script(R"({"currentpr":75})",
         R"([{"OutlineName":"有理数","CurrentPr":90},{"OutlineName":"数轴","CurrentPr":50},
      {"OutlineName":"方程","CurrentPr":60},{"OutlineName":"名词","CurrentPr":"30"},
      {"OutlineName":"移项","CurrentPr":75},{"OutlineName":"用法","CurrentPr":51}])");
  auto screen = open();
  // Of the six outlines 90, 60, 75 and 51 are strong, 50 and 30 weak. The 30 comes as a text and
  // must still be read as a number. Each list keeps the order of the reply.
  ASSERT_EQ(screen->goodPrArray.size(), 4u);
  ASSERT_EQ(screen->poorPrArray.size(), 2u);
  EXPECT_EQ(screen->poorPrArray[0]["OutlineName"], "数轴");
  EXPECT_EQ(screen->goodPrArray[3]["OutlineName"], "用法");
  const auto strong = rings(*screen, 0);
  ASSERT_EQ(strong.size(), 4u);
  const double xs[] = {25, 95, 165};
  // The shares of 360 degrees: 90 % is 324, 60 % is 216 and 75 % is 270. Fill 1, the second one,
  // is the sector that shows the value.
  const double degrees[] = {324, 216, 270};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(strong[i]->frame().x(), xs[i]);
    EXPECT_NEAR(sweptDegrees(strong[i]->displayedCanvas(), 1), degrees[i], 1e-6);
  }
  const auto weak = rings(*screen, 1);
  ASSERT_EQ(weak.size(), 2u);
  EXPECT_NEAR(sweptDegrees(weak[1]->displayedCanvas(), 1), 108, 1e-6);
  EXPECT_TRUE(screen->view()->findByText("30"));
  // Four items of 150 make 600, and two make 300.
  EXPECT_EQ(row(*screen, 0)->contentSize().width, 600);
  EXPECT_EQ(row(*screen, 1)->contentSize().width, 300);
}

// The width counts 150 an item although the rings stand 70 apart: 8 * 150 = 1200.
TEST_F(StudyReportTest, EightOutlinesMakeARowTwelveHundredWide) {
  std::string items = "[";
  for (int i = 0; i < 8; ++i) items += std::string(i ? "," : "") + R"({"OutlineName":"x","CurrentPr":70})";
  script(R"({"currentpr":75})", items + "]");
  auto screen = open();
  EXPECT_EQ(row(*screen, 0)->contentSize().width, 1200);
}

// Replies of another shape are empty replies: ring and number 0, the weakest verdict, no rows.
TEST_F(StudyReportTest, JunkRepliesBuildAnEmptyReport) {
  struct Case {
    const char* pr;
    const char* outlines;
  };
  // The cases cover empty texts, JSON of the wrong kind, text that is no JSON, and error objects.
  // In the third the array itself is valid, but an item without a name and a bare number must both
  // be left out, even with a rank of 90.
  for (const Case& c :
       {Case{"", ""}, Case{"[1]", R"({"OutlineName":"x"})"}, Case{"not json", R"([{"CurrentPr":90},3])"},
        Case{R"({"error":"10004","msg":"试卷不存在"})", R"({"error":"10004"})"}}) {
    SCOPED_TRACE(c.pr);
    script(c.pr, c.outlines);
    auto screen = open();
    EXPECT_EQ(verdict(*screen), "知识掌握较差，奋起直追吧，少年!");
    EXPECT_TRUE(screen->goodPrArray.empty());
    EXPECT_TRUE(screen->poorPrArray.empty());
    // The strong row's scroll view exists even without items; its content is then 0 wide.
    EXPECT_EQ(row(*screen, 0)->contentSize().width, 0);
    nav_->popToRootViewControllerAnimated(false);
  }
}

// An id that is no id is not sent; the report is built empty.
TEST_F(StudyReportTest, APaperIDThatIsNoIdSendsNothing) {
  // Put into the path, these would give an empty segment, a parent step, an extra segment or a
  // space.
  for (const char* id : {"", "..", "83/01", "a b"}) {
    SCOPED_TRACE(id);
    auto screen = open(id);
    EXPECT_EQ(verdict(*screen), "知识掌握较差，奋起直追吧，少年!");
    nav_->popToRootViewControllerAnimated(false);
  }
  // Nothing clears the log between the ids, so this one check covers the four of them.
  EXPECT_TRUE(standin_.requests().empty());
}

// A reply that comes after the screen has left builds nothing.
TEST_F(StudyReportTest, AReplyAfterThePopBuildsNothing) {
  standin_.script(kPr, StandinScript::delayed(std::chrono::milliseconds(300)));
  standin_.script(kOutlines, StandinScript::text("[]"));
  // Not opened through open(), which waits for the very band that must stay away here.
  auto screen = std::make_shared<StudyReportViewController>();
  screen->paperID = "830001";
  nav_->pushViewController(screen, false);
  nav_->popToRootViewControllerAnimated(false);
  std::weak_ptr<StudyReportViewController> weak = screen;
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return standin_.requestsTo(kOutlines).size() == 1; }));
  platform::RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(100));
  auto alive = weak.lock();
  ASSERT_TRUE(alive);
  EXPECT_FALSE(alive->view()->findById("studyBand"));
}

// The paper's ring: white over the angle of its value, on yellow.
TEST(ScoreViewTest, TheSectorSweepsItsShare) {
  ScoreView ring(platform::Rect{0, 0, 130, 130}, 14, 75, 100);
  EXPECT_EQ(ring.angle(), 270);
  const auto& canvas = ring.displayedCanvas();
  EXPECT_NEAR(sweptDegrees(canvas, 1), 270, 1e-6);
  // This index counts every command, while sweptDegrees() counts fills alone.
  EXPECT_EQ(canvas.commands()[2].color, platform::Color::white());
  // A maximum of 0 has no share to compute and must give the angle 0.
  EXPECT_EQ(ScoreView(platform::Rect{0, 0, 130, 130}, 14, 5, 0).angle(), 0);
}

}  // namespace
}  // namespace zorbe::test
