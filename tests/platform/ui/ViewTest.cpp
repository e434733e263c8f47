/*
 * Checks the view tree without a real screen: geometry, subview order, touch routing, JSON
 * descriptions, animation timing and canvas drawing. The tests build small trees of shared views,
 * change one property at a time and read the result back through the public getters. Time moves by
 * advance() from the UiTest fixture, so animation callbacks fall due at exact points instead of
 * after real waits. The animation log is static state shared by the views, which is why one test
 * runs outside the fixture to see its default setting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

using ViewTest = test::UiTest;

// The frame is derived from centre, bounds and transform. The centre starts at 10 + 100/2 = 60 and
// 20 + 50/2 = 45. Scaling by 2 grows the frame around that centre, so its left edge is 60 - 100 =
// -40 and its top is 45 - 50 = -5, while the bounds keep their 100 by 50.
TEST_F(ViewTest, FrameFollowsCentreBoundsAndTransform) {
  auto view = std::make_shared<View>(Rect{10, 20, 100, 50});
  EXPECT_EQ(view->center(), (Point{60, 45}));
  view->setTransform(AffineTransform::scale(2, 2));
  EXPECT_EQ(view->frame(), (Rect{-40, 20 - 25, 200, 100}));
  EXPECT_EQ(view->bounds().size, (Size{100, 50}));
  view->setTransform(AffineTransform::identity());
  // Moving the centre keeps the size, so the origin lands half a size up and left of it.
  view->setCenter({0, 0});
  EXPECT_EQ(view->frame(), (Rect{-50, -25, 100, 50}));
}

TEST_F(ViewTest, SubviewOrderAndMoves) {
  auto parent = std::make_shared<View>();
  auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
  parent->addSubview(a);
  parent->addSubview(b);
  // The index counts in the list before insertion: [a, b] with c put at 1 gives [a, c, b]. The
  // last entry is the frontmost, as the next move of a shows.
  parent->insertSubview(c, 1);
  EXPECT_EQ(parent->subviews(), (std::vector<ViewPtr>{a, c, b}));
  parent->bringSubviewToFront(*a);
  EXPECT_EQ(parent->subviews(), (std::vector<ViewPtr>{c, b, a}));
  auto other = std::make_shared<View>();
  other->addSubview(b);  // moving a view takes it from its old parent
  EXPECT_EQ(parent->subviews(), (std::vector<ViewPtr>{c, a}));
  EXPECT_EQ(b->superview(), other.get());
  a->tag = 7;
  EXPECT_EQ(parent->viewWithTag(7), a);
}

TEST_F(ViewTest, HitTestSkipsHiddenTransparentAndTouchlessViews) {
  auto window = std::make_shared<Window>();
  // The point {20, 20} used below lies inside the button and, as {10, 10} in the button's own
  // coordinates, inside the label too. The label is the deepest view there, so getting the button
  // back proves it was passed over.
  auto button = std::make_shared<Button>(Rect{10, 10, 100, 40});
  auto label = std::make_shared<Label>(Rect{0, 0, 100, 40});  // labels take no touches
  button->addSubview(label);
  window->addSubview(button);
  EXPECT_EQ(window->hitTest({20, 20}), nullptr);  // a window takes touches once shown
  window->makeKeyAndVisible();
  EXPECT_EQ(window->hitTest({20, 20}), button);
  // Each of the three switches is tested alone, with the one before it set back first. The touch
  // then falls through to the window behind, not to null, because the window itself still takes
  // touches.
  button->setAlpha(0);
  EXPECT_EQ(window->hitTest({20, 20}), window);
  button->setAlpha(1);
  button->setHidden(true);
  EXPECT_EQ(window->hitTest({20, 20}), window);
  button->setHidden(false);
  button->setUserInteractionEnabled(false);
  EXPECT_EQ(window->hitTest({20, 20}), window);
}

TEST_F(ViewTest, ConvertsPointsThroughScrolledParents) {
  auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
  auto scrolled = std::make_shared<View>(Rect{0, 100, 320, 200});
  scrolled->setBounds({0, 50, 320, 200});  // content moved up by 50
  auto child = std::make_shared<View>(Rect{10, 60, 20, 20});
  root->addSubview(scrolled);
  scrolled->addSubview(child);
  // The child's origin is y = 60 in the scrolled content. Taking off the bounds origin of 50
  // leaves 10, and adding the parent's own offset of 100 gives 110. A null target gives the same
  // point here, as the root sits at the origin.
  EXPECT_EQ(child->convertPointToView({0, 0}, root.get()), (Point{10, 110}));
  EXPECT_EQ(child->convertPointToView({0, 0}, nullptr), (Point{10, 110}));
}

TEST_F(ViewTest, DescribesItselfWithStableIdsAndTexts) {
  auto view = std::make_shared<View>(Rect{0, 0, 100, 100});
  auto label = std::make_shared<Label>(Rect{1, 2, 3, 4});
  label->text = "暂无数据";
  view->addSubview(label);
  auto button = std::make_shared<Button>(Rect{0, 0, 10, 10});
  button->setImage(Picture::placeholder("back_n", {10, 10}));
  // The identifier takes the place of the generated id, both in the description and for findById.
  // The plain view keeps its generated one.
  button->setIdentifier("backButton");
  view->addSubview(button);
  auto json = view->describe();
  EXPECT_EQ(json["type"], "View");
  EXPECT_EQ(json["id"], view->id());
  EXPECT_EQ(json["children"][0]["text"], "暂无数据");
  EXPECT_EQ(json["children"][0]["frame"], nlohmann::ordered_json({1, 2, 3, 4}));
  EXPECT_EQ(json["children"][1]["id"], "backButton");
  EXPECT_EQ(json["children"][1]["image"], "back_n");
  EXPECT_FALSE(json["children"][1].contains("children"));  // the button's own picture view is left out
  EXPECT_EQ(view->findByText("暂无数据"), label);
  EXPECT_EQ(view->findById("backButton"), button);
  EXPECT_NE(view->id(), label->id());
}

TEST_F(ViewTest, AnimationsChangeAtOnceAndCompleteOnTheClock) {
  auto view = std::make_shared<View>();
  bool done = false;
  // The new alpha can be read as soon as animate returns; only the completion waits for the clock.
  // It is still pending at 0.29 and runs once the total reaches 0.3.
  View::animate(
      0.3, [&] { view->setAlpha(0); }, [&](bool finished) { done = finished; });
  EXPECT_EQ(view->alpha(), 0);
  advance(0.29);
  EXPECT_FALSE(done);
  advance(0.01);
  EXPECT_TRUE(done);
  ASSERT_EQ(View::animationLog().size(), 1u);
  EXPECT_DOUBLE_EQ(View::animationLog()[0].duration, 0.3);
}

// A plain TEST skips the fixture's set-up, so this sees the log's own default. In the fixture
// tests recording is already on when the body starts.
TEST(ViewAnimationLogTest, IsOffAsTheProgramRunsIt) {
  EXPECT_FALSE(View::recordsAnimations());
  View::animate(0.3, {});
  EXPECT_TRUE(View::animationLog().empty());
}

TEST_F(ViewTest, AnimationLogKeepsNothingUnlessATestTurnsItOn) {
  View::setRecordsAnimations(false);
  for (int i = 0; i < 3; ++i) View::animate(0.3, {});
  EXPECT_TRUE(View::animationLog().empty());
  View::setRecordsAnimations(true);
  // Empty functions are accepted for both the changes and the completion, and the entry still
  // carries the delay and curve passed after them.
  View::animate(0.25, {}, {}, 0.1, AnimationCurve::EaseIn);
  ASSERT_EQ(View::animationLog().size(), 1u);
  EXPECT_DOUBLE_EQ(View::animationLog()[0].delay, 0.1);
  EXPECT_EQ(View::animationLog()[0].curve, AnimationCurve::EaseIn);
  View::setRecordsAnimations(false);  // turning it off empties it
  EXPECT_TRUE(View::animationLog().empty());
  // Leaves recording on, as it was when the test began, because the setting is static and outlives
  // this test.
  View::setRecordsAnimations(true);
}

TEST_F(ViewTest, LayerAnimationsStopFinishedOrRemoved) {
  auto view = std::make_shared<View>();
  std::vector<bool> stops;
  view->addAnimation("bounce", {"transform.scale", {1, 1.2, 0.01}, {0, 0.4, 1}, {}, 0.35, [&](bool f) {
                                  stops.push_back(f);
                                }});
  view->addAnimation("drop", {"position.y", {0, 1}, {0, 1}, {}, 1, [&](bool f) { stops.push_back(f); }});
  // After 0.35 the first animation has run its full length and reports true, while the second,
  // lasting 1, is still going. Removing it then reports false, so callers can tell an end from a
  // cut.
  advance(0.35);
  EXPECT_EQ(stops, (std::vector<bool>{true}));
  view->removeAllAnimations();
  EXPECT_EQ(stops, (std::vector<bool>{true, false}));
  EXPECT_TRUE(view->animationKeys().empty());
}

TEST_F(ViewTest, ImageViewCyclesItsFramesOnTheClock) {
  auto view = std::make_shared<ImageView>(Rect{0, 0, 32, 32});
  for (auto name : {"one_1.png", "two_2.png", "three_3.png", "four_4.png"})
    view->animationImages.push_back(Picture::named(name));
  // The duration covers one whole cycle, not one picture: 0.8 over four pictures is 0.2 each. At
  // 0.2 the second shows, and at 0.8 the cycle wraps to the first.
  view->animationDuration = 0.8;
  view->startAnimating();
  EXPECT_EQ(view->pictureName(), "one_1.png");
  advance(0.2);
  EXPECT_EQ(view->pictureName(), "two_2.png");
  advance(0.6);
  EXPECT_EQ(view->pictureName(), "one_1.png");  // repeats without end
  EXPECT_TRUE(view->isAnimating());
}

TEST_F(ViewTest, AutoresizingFollowsTheParent) {
  auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
  auto wide = std::make_shared<View>(Rect{10, 10, 80, 10});
  wide->autoresizingMask = AutoresizingFlexibleWidth;
  auto bottom = std::make_shared<View>(Rect{0, 90, 100, 10});
  bottom->autoresizingMask = AutoresizingFlexibleTopMargin;
  parent->addSubview(wide);
  parent->addSubview(bottom);
  // The parent grows by 100 across and 200 down. The flexible width takes the whole 100 (80 to
  // 180), keeping both side margins at 10. The flexible top margin takes the whole 200 (90 to
  // 290), keeping the view on the bottom edge. What the mask doesn't name stays fixed.
  parent->setFrame({0, 0, 200, 300});
  EXPECT_EQ(wide->frame(), (Rect{10, 10, 180, 10}));
  EXPECT_EQ(bottom->frame(), (Rect{0, 290, 100, 10}));
}

TEST_F(ViewTest, CanvasRecordsAndRasterises) {
  Canvas canvas;
  canvas.setFillColor(Color::rgb255(255, 0, 0));
  canvas.fillRect({0, 0, 4, 4});
  canvas.setStrokeColor(Color::rgb255(0, 0, 255));
  // A width of 2 centred on y = 6 covers y from 5 to 7, so pixel rows 5 and 6 turn blue and row 7
  // stays clear.
  canvas.setLineWidth(2);
  canvas.moveTo({0, 6});
  canvas.lineTo({8, 6});
  canvas.strokePath();
  // Changing the fill colour must not touch the rectangle already drawn, which is why pixel (1, 1)
  // is still expected to be red.
  canvas.setFillColor(Color::rgb255(0, 255, 0));
  canvas.addArc({6, 2}, 1.5, 0, 2 * M_PI, true);
  canvas.fillPath();
  auto json = canvas.describe();
  // Only the drawing calls make entries: the rectangle, the stroke and the filled circle. Colour,
  // width and path calls feed into those, so the line width shows up inside the stroke's entry.
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[0]["op"], "fillRect");
  EXPECT_EQ(json[1]["lineWidth"], 2);
  Image image = canvas.rasterise({8, 8});
  EXPECT_EQ(image.pixel(1, 1), Color::rgb255(255, 0, 0));
  EXPECT_EQ(image.pixel(3, 5), Color::rgb255(0, 0, 255));
  EXPECT_EQ(image.pixel(3, 6), Color::rgb255(0, 0, 255));
  EXPECT_EQ(image.pixel(3, 7).alpha, 0);
  EXPECT_EQ(image.pixel(6, 2), Color::rgb255(0, 255, 0));
  EXPECT_EQ(image.pixel(7, 7).alpha, 0);
}

}  // namespace
}  // namespace zorbe::platform
