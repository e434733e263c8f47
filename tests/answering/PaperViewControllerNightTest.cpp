/*
 * Checks how the answering screen carries out night mode and text size. The night cases tap the
 * toggle, advance time through its animation and compare the dimming overlay, the button pictures
 * and the stored choice. The text-size cases clear the message records of both web pages, tap a
 * size button and read what was posted since. Both settings live in the shared system config, so a
 * case that needs a screen to start dimmed sets the value there before opening it.
 */
#include "platform/store/UserDefaults.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/answering/AnsweringFixture.h"

namespace zorbe::test {
namespace {

class PaperViewControllerNightTest : public AnsweringTest {
 protected:
  static std::string normalPicture(const platform::Button& button) {
    return button.imageForState(platform::ControlStateNormal).name();
  }
  // A view taken off the screen still exists, so its parent is compared instead of testing the
  // pointer for null.
  static bool onScreen(PaperViewController& screen, const platform::View& view) {
    return view.superview() == screen.view().get();
  }
  // The messages of one name posted since the pages' records were cleared, in order.
  static std::vector<nlohmann::ordered_json> posts(const platform::WebView& page, const std::string& name) {
    // The values are copied out, so a result stays valid after the page's record is cleared.
    std::vector<nlohmann::ordered_json> out;
    for (const auto& m : page.headlessPageHost()->messages()) {
      if (m.name == name) out.push_back(m.value);
    }
    return out;
  }
  void clear(PaperViewController& screen) {
    screen.paperWebView->headlessPageHost()->clearMessages();
    screen.bigQuestionBodyWebView->headlessPageHost()->clearMessages();
  }
  // The text of the overlay shown over the screen now ("" when none).
  static std::string notice(PaperViewController& screen) {
    auto hud = platform::ProgressHUD::HUDForView(*screen.view());
    // An overlay that is still attached but no longer showing counts as no notice.
    return hud && hud->isShowing() ? hud->labelText() : "";
  }
};

TEST_F(PaperViewControllerNightTest, TwoTogglesDimAndThenBrightenTheScreenAndStoreEachChoice) {
  auto screen = open(storedPaper({kSingle}), 1);
  ASSERT_FALSE(screen->moonView);
  EXPECT_EQ(normalPicture(*screen->nightButton), "d_day.png");

  screen->nightButton->tapFromUser();
  ASSERT_TRUE(screen->moonView);
  // The first tap creates the overlay but keeps it hidden until the animation ends; during the
  // toggle only the picture in nightImageView is visible.
  EXPECT_TRUE(screen->moonView->isHidden());
  EXPECT_EQ(screen->nightImageView->alpha(), 1);
  EXPECT_EQ(screen->nightImageView->pictureName(), "白天.png");
  screen->nightButton->tapFromUser();  // refused while the toggle runs
  advance(1);
  // One second in, the picture has already changed to the new state while the button still refuses
  // taps.
  EXPECT_EQ(screen->nightImageView->pictureName(), "黑夜.png");
  EXPECT_FALSE(screen->nightButton->isUserInteractionEnabled());
  // Together with the second above this makes 2.2 seconds, enough for the whole toggle to finish.
  advance(1.2);
  EXPECT_FALSE(screen->moonView->isHidden());
  EXPECT_TRUE(onScreen(*screen, *screen->moonView));
  EXPECT_EQ(screen->moonView->alpha(), 0.4);
  // The overlay lies over the whole answering screen, so it must let touches through to the
  // controls below.
  EXPECT_FALSE(screen->moonView->isUserInteractionEnabled());
  EXPECT_EQ(screen->nightImageView->alpha(), 0);
  // 568 / 2 is 284, so the picture is expected to rest at 284 - 77 = 207.
  EXPECT_EQ(screen->nightImageView->frame().y(), std::floor(568 / 2) - 77);
  EXPECT_TRUE(screen->nightButton->isSelected());
  EXPECT_EQ(normalPicture(*screen->nightButton), "d_night.png");
  EXPECT_TRUE(Single::sharedSingle().systemConfig()->isNight());
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("isNight"));

  auto overlay = screen->moonView;
  screen->nightButton->tapFromUser();
  advance(2.2);
  EXPECT_EQ(screen->moonView, overlay) << "the overlay is kept for the next toggle";
  EXPECT_FALSE(onScreen(*screen, *screen->moonView));
  EXPECT_EQ(screen->nightImageView->pictureName(), "白天.png");
  EXPECT_FALSE(screen->nightButton->isSelected());
  EXPECT_EQ(normalPicture(*screen->nightButton), "d_day.png");
  EXPECT_FALSE(Single::sharedSingle().systemConfig()->isNight());
  EXPECT_FALSE(platform::UserDefaults::standard().boolForKey("isNight"));
}

TEST_F(PaperViewControllerNightTest, AScreenOpenedAtNightStartsDimmed) {
  // This has to come before open: the checks below advance no time, so the dimmed state must be
  // there from the start and not come from a toggle.
  Single::sharedSingle().systemConfig()->setIsNight(true);
  auto screen = open(storedPaper({kSingle}), 1);
  ASSERT_TRUE(screen->moonView);
  EXPECT_TRUE(onScreen(*screen, *screen->moonView));
  EXPECT_FALSE(screen->moonView->isHidden());
  EXPECT_EQ(screen->nightImageView->alpha(), 0);
  EXPECT_EQ(screen->nightImageView->pictureName(), "黑夜.png");
  EXPECT_TRUE(screen->nightButton->isSelected());
  EXPECT_EQ(normalPicture(*screen->nightButton), "d_night.png");
  EXPECT_EQ(screen->nightButton->imageForState(platform::ControlStateHighlighted).name(), "d_night_h.png");
}

TEST_F(PaperViewControllerNightTest, TheTextSizeStepsWithinItsLimitsAndTellsTheBodyPageItsPixels) {
  auto screen = open(storedPaper({kCompound}), 1);
  // The rows below expect showBody on the body page, which is posted only for a compound question.
  ASSERT_TRUE(screen->isCompound());
  auto config = Single::sharedSingle().systemConfig();
  struct Row {
    bool larger;
    long long step;
    const char* bodySize;  // null: nothing sent
    const char* notice;
  };
  // The rows build on each other and step is the value after the tap: 0 goes up to 1, a second tap
  // is refused at 1, then 0 and -1 follow, and the last tap is refused at -1. The pixel size is 14
  // plus the step, so 1 gives 15px and -1 gives 13px.
  const Row rows[] = {
      {true, 1, "15px", ""},   {true, 1, nullptr, "字体过大"},   {false, 0, "14px", ""},
      {false, -1, "13px", ""}, {false, -1, nullptr, "字体过小"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.step) + (row.larger ? " larger" : " smaller"));
    advance(1);  // the previous notice has gone
    // Clearing before each tap lets the counts below cover this row alone.
    clear(*screen);
    (row.larger ? screen->fontUpButton : screen->fontDownButton)->tapFromUser();
    EXPECT_EQ(config->fontSize(), row.step);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey("fontSize"), row.step);
    EXPECT_EQ(notice(*screen), row.notice);
    const auto sizes = posts(*screen->paperWebView, "changeFontSize");
    const auto bodies = posts(*screen->bigQuestionBodyWebView, "showBody");
    if (!row.bodySize) {
      EXPECT_TRUE(sizes.empty());
      EXPECT_TRUE(bodies.empty());
      // A refused tap shows its notice only briefly; after 0.6 seconds it must be gone.
      advance(0.6);
      EXPECT_EQ(notice(*screen), "");
      continue;
    }
    ASSERT_EQ(sizes.size(), 1u);
    // The question page is sent the step, while the body page gets the finished pixel size along
    // with its text again.
    EXPECT_EQ(sizes[0]["addSize"], row.step);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0]["fontSize"], row.bodySize);
    EXPECT_EQ(bodies[0]["title"], screen->currentBigQuestion->questionBody);
  }
}

TEST_F(PaperViewControllerNightTest, AQuestionThatIsNotCompoundGetsNoBodySize) {
  auto screen = open(storedPaper({kSingle}), 1);
  clear(*screen);
  screen->fontUpButton->tapFromUser();
  // The question page is still told about the new size; only the body page is left out.
  EXPECT_EQ(posts(*screen->paperWebView, "changeFontSize").size(), 1u);
  EXPECT_TRUE(posts(*screen->bigQuestionBodyWebView, "showBody").empty());
}

}  // namespace
}  // namespace zorbe::test
