/*
 * Checks the alert dialog's layout, its transitions and the queue that dialogs share. Showing a
 * dialog puts it into a static queue and gives it a window of its own above one common dimming
 * window; a tap runs the button's action and slides the panel out, and then the next dialog
 * appears or the dimming fades. Time moves only through advance(), so a test can stop just before
 * and just after the end of a transition. Queue, dimming window and animation flag are static, and
 * the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/SIAlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

using platform::Color;
using platform::Rect;

class SIAlertViewTest : public test::UiTest {
 protected:
  // The shared queue can still hold dialogs whose button actions point at this fixture; the reset
  // runs before the members are destroyed.
  ~SIAlertViewTest() override { SIAlertView::resetForTesting(); }

  // Button 0 is the confirming one and the rest are cancelling ones. A tap appends the button's
  // index to actions, so tests can see which action ran and how often.
  std::shared_ptr<SIAlertView> dialog(const std::string& message, int buttons = 1) {
    auto alert = std::make_shared<SIAlertView>("提示", message, 300);
    for (int i = 0; i < buttons; ++i)
      alert->addButtonWithTitle(i == 0 ? "确定" : "取消", 0,
                                [this, i](SIAlertView&) { actions.push_back(i); });
    return alert;
  }
  void tapButton(SIAlertView& alert, std::size_t index) { alert.buttons.at(index)->tapFromUser(); }

  std::vector<int> actions;
  const std::string shortMessage = "您确定要退出吗?";  // one line: the message is 3 lines (60) high
};

TEST_F(SIAlertViewTest, WidthsAndCornerRadii) {
  struct Case {
    long width;
    long panel;
  };
  // Only 300 is mapped, to 280; its neighbour 299 stays as it is.
  for (auto [width, panel] : {Case{300, 280}, Case{280, 280}, Case{250, 250}, Case{299, 299}}) {
    SIAlertView alert("", "x", width);
    EXPECT_EQ(alert.CONTAINER_WIDTH, panel) << width;
    EXPECT_EQ(alert.cornerRadius(), 5);
  }
  // Without a width the panel is 280 wide as well, but the corner radius is 2 instead of 5.
  SIAlertView plain("标题", "x");
  EXPECT_EQ(plain.CONTAINER_WIDTH, 280);
  EXPECT_EQ(plain.cornerRadius(), 2);
  EXPECT_EQ(plain.title(), "");  // titles are not part of the dialog
}

// One row of the layout table. A height of 0 for the setting or text view means that the dialog
// gets none.
struct LayoutCase {
  const char* title;
  std::string message;
  double settingHeight, textHeight;
  int buttons;
  double panelHeight;
  Rect messageFrame;
  std::vector<Rect> buttonFrames;
};

class SIAlertViewLayoutTest : public SIAlertViewTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(SIAlertViewLayoutTest, PlacesMessageCustomViewsAndButtons) {
  const auto& c = GetParam();
  auto alert = dialog(c.message, c.buttons);
  if (c.settingHeight > 0)
    alert->setupSettingView(std::make_shared<platform::View>(Rect{0, 0, 260, c.settingHeight}));
  if (c.textHeight > 0)
    alert->setupTextView(std::make_shared<platform::TextView>(Rect{0, 0, 200, c.textHeight}));
  alert->show();
  // The panel slides in over 0.3 s, and the close button's final alpha is checked below.
  advance(0.3);
  ASSERT_TRUE(alert->isVisible());
  Rect panel = alert->containerView->frame();
  // Centred on a screen of 320 x 568: a panel 92 high starts at y = (568 - 92) / 2 = 238, with 20
  // points free on either side.
  EXPECT_EQ(panel, (Rect{20, (568 - c.panelHeight) / 2, 280, c.panelHeight}));
  EXPECT_EQ(alert->messageLabel->frame(), c.messageFrame);
  ASSERT_EQ(alert->buttons.size(), c.buttonFrames.size());
  for (std::size_t i = 0; i < c.buttonFrames.size(); ++i)
    EXPECT_EQ(alert->buttons[i]->frame(), c.buttonFrames[i]) << i;
  // The message's separator lies 7 points above the label's bottom, inside the label.
  ASSERT_FALSE(alert->messageLabel->subviews().empty());
  EXPECT_EQ(alert->messageLabel->subviews().back()->frame(), (Rect{0, c.messageFrame.height() - 7, 260, 1}));
  // The close button: the picture at 1/1.8 over the panel's top-right corner, shown once in.
  ASSERT_NE(alert->closeBtn, nullptr);
  // For the panel at y 238 this gives x = 20 + 280 - 16 = 284 and y = 238 - 13 = 225.
  EXPECT_EQ(alert->closeBtn->frame(), (Rect{panel.x() + 280 - 16, panel.y() - 13, 20, 20}));
  EXPECT_EQ(alert->closeBtn->alpha(), 1);
}

const std::string kLong(100, 'x');  // 50 points of text a line: wraps to 5 + 25 = 125 high at most

// The rows build on the first one, 92 high with its button at 52. The long message is 125 high
// instead of 60, and these 65 points move the panel to 157 and the button to 117. Two buttons
// share the width as 5 + 130 + 10 + 130 + 5 = 280. The row titles become test names, so they may
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, SIAlertViewLayoutTest,
    ::testing::Values(
        LayoutCase{
            "MessageOneButton", "您确定要退出吗?", 0, 0, 1, 92, {10, -3, 260, 60}, {{10, 52, 260, 44}}},
        LayoutCase{"MessageTwoButtons",
                   "您确定要退出吗?",
                   0,
                   0,
                   2,
                   102,
                   {10, -3, 260, 60},
                   {{5, 53, 130, 44}, {145, 53, 130, 44}}},
        LayoutCase{"SettingViewTwoButtons",
                   "您确定要退出吗?",
                   100,
                   0,
                   2,
                   212,
                   {10, -3, 260, 60},
                   {{5, 166, 130, 44}, {145, 166, 130, 44}}},
        LayoutCase{
            "TextViewOneButton", "您确定要退出吗?", 0, 80, 1, 182, {10, -3, 260, 60}, {{10, 132, 260, 44}}},
        LayoutCase{"LongMessageIsCutToFiveLines",
                   std::string(200, 'x'),
                   0,
                   0,
                   1,
                   157,
                   {10, -3, 260, 125},
                   {{10, 117, 260, 44}}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(SIAlertViewTest, HugeMessageIsCutBeforeLayoutWithoutSplittingAPair) {
  // A refusal of megabytes: 998 units, a surrogate pair across the cut, then 8 MB.
  const std::string huge = std::string(998, 'x') + "\xF0\x9F\x98\x80" + std::string(8 << 20, 'y');
  // Keeping 999 units would leave half of the pair, so the pair goes as a whole: 998 units and one
  // ellipsis remain.
  const std::string shown = std::string(998, 'x') + "\xE2\x80\xA6";
  auto alert = dialog(huge);
  alert->show();
  advance(0.3);
  ASSERT_NE(alert->messageLabel, nullptr);
  EXPECT_EQ(alert->messageLabel->text, shown);
  EXPECT_EQ(alert->messageLabel->frame(), (Rect{10, -3, 260, 125}));  // still five lines at most
  // The setter cuts in the same way as the constructor, also while the dialog is showing.
  alert->setMessage(huge);
  EXPECT_EQ(alert->message(), shown);
}

TEST_F(SIAlertViewTest, CustomViewsSitUnderTheMessage) {
  auto alert = dialog(shortMessage, 2);
  auto setting = std::make_shared<platform::View>(Rect{0, 0, 260, 100});
  alert->setupSettingView(setting);
  auto text = std::make_shared<platform::TextView>(Rect{0, 0, 200, 80});
  alert->setupTextView(text);
  alert->show();
  // The text view does not keep its 200 x 80: it is laid out 220 x 92 and centred, (280 - 220) / 2
  // = 30.
  EXPECT_EQ(text->frame(), (Rect{30, 52, 220, 92}));
  EXPECT_EQ(text->backgroundColor(), Color::white());
  // Below the text view although it was set first: 52 + 92 + 8 = 152.
  EXPECT_EQ(setting->frame(), (Rect{10, 152, 260, 100}));
  // The setting view ends at 252; 10 points further is 262, and the buttons start 16 above that.
  EXPECT_EQ(alert->buttons[0]->frame().y(), 262 - 16);
}

TEST_F(SIAlertViewTest, ButtonColoursByType) {
  auto alert = std::make_shared<SIAlertView>("", shortMessage, 280);
  // These buttons are never tapped, so an empty action is enough.
  for (long type : {0, 1, 2}) alert->addButtonWithTitle("按钮", type, {});
  alert->show();
  ASSERT_EQ(alert->buttons.size(), 3u);
  // In the order of the types 0, 1 and 2. The normal colour is the same for the three, so only the
  // highlighted one tells them apart.
  const Color highlighted[] = {{0.4, 0.4, 0.4, 0.8}, {1, 1, 1, 0.8}, {0.3, 0.3, 0.3, 0.8}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(alert->buttons[i]->titleColorForState(platform::ControlStateNormal),
              Color::rgb255(249, 171, 60));
    EXPECT_EQ(alert->buttons[i]->titleColorForState(platform::ControlStateHighlighted), highlighted[i]) << i;
    EXPECT_EQ(alert->buttons[i]->titleLabel()->font, platform::Font::system(18));
  }
  EXPECT_EQ(alert->messageLabel->font, platform::Font::boldSystem(16));
  EXPECT_EQ(alert->messageLabel->textAlignment, platform::TextAlignment::Center);
}

TEST_F(SIAlertViewTest, TemplateLabelGivesOnlyTheAlignmentAndBannersDoNotShow) {
  auto alert = dialog(shortMessage);
  auto banner = std::make_shared<platform::ImageView>(Rect{0, 0, 300, 44});
  alert->setupImage(banner);
  auto header = std::make_shared<platform::ImageView>(Rect{102.5, 15.5, 85, 19});
  alert->setupImageExt(header);
  auto templateLabel = std::make_shared<platform::Label>();
  templateLabel->textAlignment = platform::TextAlignment::Left;
  templateLabel->text = "not shown";
  alert->setMsglabel(templateLabel);
  alert->show();
  // A picture given through setupImage is accepted but never added to the panel, while
  // setupImageExt adds its picture at the frame it came with.
  EXPECT_EQ(banner->superview(), nullptr);
  EXPECT_EQ(header->superview(), alert->containerView.get());
  EXPECT_EQ(header->frame(), (Rect{102.5, 15.5, 85, 19}));
  auto& panel = alert->containerView->subviews();
  // Earlier subviews are drawn first, so the header lies beneath the message where the two
  // overlap.
  EXPECT_LT(std::find(panel.begin(), panel.end(), header),
            std::find(panel.begin(), panel.end(), alert->messageLabel));
  EXPECT_EQ(alert->messageLabel->textAlignment, platform::TextAlignment::Left);
  // The template's own text must not replace the dialog's message.
  EXPECT_EQ(alert->messageLabel->text, shortMessage);
}

TEST_F(SIAlertViewTest, ShowsOnItsOwnWindowAboveTheDimmingWindow) {
  auto alert = dialog(shortMessage);
  alert->show();
  auto windows = platform::Application::shared().windows();
  ASSERT_EQ(windows.size(), 2u);
  // The windows are listed from back to front: 1998 for the dimming, 1999 for the dialog.
  EXPECT_EQ(windows[0], SIAlertView::backgroundWindow());
  EXPECT_EQ(windows[0]->windowLevel, 1998);
  EXPECT_EQ(windows[1], alert->alertWindow);
  EXPECT_EQ(windows[1]->windowLevel, 1999);
  EXPECT_EQ(alert->superview(), alert->alertWindow.get());
  // Style 0 dims with a radial gradient from the clear centre to black at 0.75.
  auto drawing = SIAlertView::backgroundWindow()->displayedCanvas().describe();
  ASSERT_EQ(drawing.size(), 1u);
  EXPECT_EQ(drawing[0]["op"], "radialGradient");
  // Equal to the width of the screen.
  EXPECT_EQ(drawing[0]["radius"], 320);
  // In: the panel slides up from the bottom over 0.3 s.
  EXPECT_EQ(SIAlertView::isAnimating(), true);
  advance(0.3);
  EXPECT_EQ(SIAlertView::isAnimating(), false);
  EXPECT_TRUE(driver.screenContains(shortMessage));
}

TEST_F(SIAlertViewTest, ButtonRunsItsActionThenSlidesOut) {
  auto alert = dialog(shortMessage, 2);
  std::vector<std::string> posted;
  auto& center = platform::NotificationCenter::defaultCenter();
  // Observes this dialog only, with the fixture as the key for removal. The callback writes to a
  // local vector, so the observer has to be removed before the test returns.
  for (auto name : {SIAlertViewWillShowNotification, SIAlertViewDidShowNotification,
                    SIAlertViewWillDismissNotification, SIAlertViewDidDismissNotification})
    center.addObserver(this, name, alert.get(),
                       [&](const platform::Notification& n) { posted.push_back(n.name); });
  alert->show();
  advance(0.3);
  tapButton(*alert, 1);
  // The action runs during the tap, before the panel has begun to leave.
  EXPECT_EQ(actions, (std::vector<int>{1}));
  EXPECT_TRUE(alert->isVisible());  // still sliding out
  advance(0.29);
  EXPECT_TRUE(alert->isVisible());
  // 0.29 and 0.01 add up to the 0.3 s of the slide, which fixes the moment at which the dialog
  // goes.
  advance(0.01);
  EXPECT_FALSE(alert->isVisible());
  EXPECT_EQ(alert->alertWindow, nullptr);
  EXPECT_TRUE(SIAlertView::sharedQueue().empty());
  // The dimming window starts to fade when the last dialog has gone and takes another 0.3 s.
  advance(0.3);
  EXPECT_EQ(SIAlertView::backgroundWindow(), nullptr);
  EXPECT_TRUE(platform::Application::shared().windows().empty());
  EXPECT_EQ(posted, (std::vector<std::string>{SIAlertViewWillShowNotification, SIAlertViewDidShowNotification,
                                              SIAlertViewWillDismissNotification,
                                              SIAlertViewDidDismissNotification}));
  center.removeObserver(this);
}

TEST_F(SIAlertViewTest, CloseButtonDismissesAtOnceWhileTheBackgroundFades) {
  auto alert = dialog(shortMessage);
  alert->show();
  advance(0.3);
  ASSERT_TRUE(driver.run("tap close.png").ok) << output.str();
  // Unlike a button, the close picture has no slide to wait for, and it runs no action.
  EXPECT_FALSE(alert->isVisible());
  EXPECT_TRUE(actions.empty());
  ASSERT_NE(SIAlertView::backgroundWindow(), nullptr);
  // The alpha reads as its target value as soon as the fade starts; the window itself stays until
  // the fade ends.
  EXPECT_EQ(SIAlertView::backgroundWindow()->alpha(), 0);
  advance(0.3);
  EXPECT_EQ(SIAlertView::backgroundWindow(), nullptr);
}

TEST_F(SIAlertViewTest, NewerDialogReplacesAnIdleOneWhichReturnsAfterwards) {
  auto a = dialog("第一个"), b = dialog("第二个");
  a->show();
  advance(0.3);
  b->show();
  EXPECT_TRUE(a->isVisible());  // A slides out first
  EXPECT_FALSE(b->isVisible());
  // Ends the first dialog's slide; the second starts to come in at the same moment.
  advance(0.3);
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(b->isVisible());
  // The replaced dialog keeps its place in the queue, which is why it can return.
  EXPECT_EQ(SIAlertView::sharedQueue(), (std::vector<std::shared_ptr<SIAlertView>>{a, b}));
  advance(0.3);
  tapButton(*b, 0);
  advance(0.3);
  EXPECT_FALSE(b->isVisible());
  EXPECT_TRUE(a->isVisible());  // A comes back with its content
  EXPECT_EQ(a->messageLabel->text, "第一个");
  // A dialog closed by the user leaves the queue, unlike one that was merely replaced.
  EXPECT_EQ(SIAlertView::sharedQueue(), (std::vector<std::shared_ptr<SIAlertView>>{a}));
}

TEST_F(SIAlertViewTest, DialogOpenedFromAnActionWaitsAndTheBackgroundStays) {
  auto b = dialog("第二个");
  auto a = std::make_shared<SIAlertView>("", "第一个", 280);
  // The action holds the second dialog and not its own, so the first one does not keep itself
  // alive.
  a->addButtonWithTitle("确定", 0, [b](SIAlertView&) { b->show(); });
  a->show();
  advance(0.3);
  auto background = SIAlertView::backgroundWindow();
  tapButton(*a, 0);
  // Calling show() while another dialog is leaving only queues the new one.
  EXPECT_FALSE(b->isVisible());
  advance(0.3);
  EXPECT_FALSE(a->isVisible());
  EXPECT_TRUE(b->isVisible());
  // With a dialog waiting the dimming is neither faded nor rebuilt: it is the same window at full
  // alpha.
  EXPECT_EQ(SIAlertView::backgroundWindow(), background);
  EXPECT_EQ(background->alpha(), 1);
  EXPECT_EQ(SIAlertView::sharedQueue(), (std::vector<std::shared_ptr<SIAlertView>>{b}));
}

TEST_F(SIAlertViewTest, TransitionStylesTakeTheirTimes) {
  using Style = SIAlertViewTransitionStyle;
  struct Case {
    Style style;
    long number;
    double in, out;
    const char* inKey;
  };
  for (auto [style, number, in, out, inKey] :
       {Case{Style::SlideFromBottom, 0, 0.3, 0.3, ""}, Case{Style::SlideFromTop, 1, 0.3, 0.3, ""},
        Case{Style::Fade, 2, 0.3, 0.25, ""}, Case{Style::Bounce, 3, 0.5, 0.35, "bouce"},
        Case{Style::DropDown, 4, 0.4, 0.3, "dropdown"}}) {
    EXPECT_EQ(static_cast<long>(style), number);  // the system's numbers
    EXPECT_EQ(transitionTimes(style).in, in) << number;
    EXPECT_EQ(transitionTimes(style).out, out) << number;
    auto alert = dialog(shortMessage);
    alert->transitionStyle = style;
    alert->show();
    // Bounce and drop-down run as keyed animations on the panel and can be looked up; the other
    // styles have no key to check.
    if (*inKey) {
      EXPECT_NE(alert->containerView->animationForKey(inKey), nullptr) << number;
    }
    // Stops 0.01 s before the end and then goes 0.01 s past it: for the bounce, 0.49 s is still
    // running and 0.51 s is done.
    advance(in - 0.01);
    EXPECT_TRUE(SIAlertView::isAnimating()) << number;
    advance(0.02);
    EXPECT_FALSE(SIAlertView::isAnimating()) << number;
    EXPECT_EQ(alert->closeBtn->alpha(), 1);
    tapButton(*alert, 0);
    advance(out - 0.01);
    EXPECT_TRUE(alert->isVisible()) << number;
    advance(0.02);
    EXPECT_FALSE(alert->isVisible()) << number;
    // Lets the dimming window fade out, so that the next style starts without a dialog or a
    // background left over.
    advance(0.3);
  }
}

TEST_F(SIAlertViewTest, DialogFreedDuringAKeyFrameTransitionIsNotReachedByIt) {
  // The bounce and the drop-down run on the panel; a holder of the panel keeps them running after
  // the dialog has gone (a use after free under AddressSanitizer if the stop reached it).
  for (auto style : {SIAlertViewTransitionStyle::Bounce, SIAlertViewTransitionStyle::DropDown}) {
    std::shared_ptr<platform::View> panel;
    std::weak_ptr<SIAlertView> gone;
    {
      auto alert = dialog(shortMessage);
      alert->transitionStyle = style;
      alert->show();
      // Outlives the dialog on purpose, because the animation belongs to the panel.
      panel = alert->containerView;
      gone = alert;
      ASSERT_FALSE(panel->animationKeys().empty()) << static_cast<long>(style);
      // Drops the static references to the dialog, so that the end of this block frees it.
      SIAlertView::resetForTesting();
    }
    ASSERT_TRUE(gone.expired()) << static_cast<long>(style);
    // Covers the longer of the two, the bounce with 0.5 s, so that the stop really comes after the
    // dialog has gone.
    advance(0.5);
    EXPECT_TRUE(panel->animationKeys().empty()) << static_cast<long>(style);
  }
  // Removing the running animation calls its stop at once: the same holds.
  std::shared_ptr<platform::View> panel;
  {
    auto alert = dialog(shortMessage);
    alert->transitionStyle = SIAlertViewTransitionStyle::Bounce;
    alert->show();
    panel = alert->containerView;
    SIAlertView::resetForTesting();
  }
  panel->removeAllAnimations();
  EXPECT_TRUE(panel->animationKeys().empty());
}

// A source that gives the numbers it was handed.
class FixedRandom : public platform::RandomSource {
 public:
  // The base class needs a seed, but below() is replaced and never draws from it.
  explicit FixedRandom(std::uint32_t value) : RandomSource(0), value_(value) {}
  // Stays below the bound as the interface requires: 99 with a bound of 100 gives 99.
  std::uint32_t below(std::uint32_t bound) override { return value_ % bound; }

 private:
  std::uint32_t value_;
};

TEST_F(SIAlertViewTest, DropDownTiltsThePanelByTheInjectedChance) {
  const struct {
    std::uint32_t drawn;
    double radians;
  } rows[] = {{0, -0.5}, {50, 0}, {99, 0.49}, {25, -0.25}};
  // The tilt is (drawn - 50) / 100 radians, so 25 gives -0.25, 50 hangs straight, and the range
  // runs from -0.5 to 0.49.
  for (const auto& row : rows) {
    auto alert = dialog(shortMessage);
    alert->transitionStyle = SIAlertViewTransitionStyle::DropDown;
    alert->randomSource = std::make_shared<FixedRandom>(row.drawn);
    alert->show();
    advance(0.4);
    auto panel = alert->containerView;
    tapButton(*alert, 0);
    // The tilted transform is set as soon as the way out begins, so it can be read without moving
    // the clock. In a rotation, a is the cosine and b the sine of the angle.
    const auto tilt = panel->transform();
    EXPECT_NEAR(tilt.b, std::sin(row.radians), 1e-12) << row.drawn;
    EXPECT_NEAR(tilt.a, std::cos(row.radians), 1e-12) << row.drawn;
    // 0.3 s for the fall and 0.3 s for the dimming, so that the next row starts with nothing on
    // the screen.
    advance(0.6);
  }
  // Two dialogs with sources of one seed fall out alike.
  std::vector<double> tilts;
  for (int i = 0; i < 2; ++i) {
    auto alert = dialog(shortMessage);
    alert->transitionStyle = SIAlertViewTransitionStyle::DropDown;
    // A new source each time; sharing one would hand the second dialog the next number instead of
    // the same one.
    alert->randomSource = std::make_shared<platform::RandomSource>(42);
    alert->show();
    advance(0.4);
    auto panel = alert->containerView;
    tapButton(*alert, 0);
    tilts.push_back(panel->transform().b);
    advance(0.6);
  }
  EXPECT_EQ(tilts[0], tilts[1]);
}

TEST_F(SIAlertViewTest, RotationStopsTheTransitionAndLaysOutAgain) {
  auto alert = dialog(shortMessage);
  alert->transitionStyle = SIAlertViewTransitionStyle::Bounce;
  alert->show();
  auto controller = std::static_pointer_cast<SIAlertViewController>(alert->alertWindow->rootViewController());
  ASSERT_NE(controller, nullptr);
  // Called while the bounce is still running, which is the case under test.
  controller->willRotateToInterfaceOrientation(platform::InterfaceOrientation::LandscapeLeft, 0.3);
  EXPECT_TRUE(alert->containerView->animationKeys().empty());
  // The new layout is only marked as due here and not carried out at once.
  EXPECT_TRUE(alert->isLayoutDirty());
  EXPECT_FALSE(SIAlertView::isAnimating());  // the stopped transition still completes the show
  EXPECT_EQ(controller->supportedInterfaceOrientations(), platform::OrientationMaskPortrait);
}

TEST_F(SIAlertViewTest, ShowingAVisibleDialogAgainDoesNothing) {
  auto a = dialog(shortMessage);
  a->show();
  advance(0.3);
  auto window = a->alertWindow;
  a->show();
  // A second show() must neither build a new window nor add a second entry to the queue.
  EXPECT_EQ(a->alertWindow, window);
  EXPECT_EQ(SIAlertView::sharedQueue().size(), 1u);
}

}  // namespace
}  // namespace zorbe
