/*
 * Checks the pixels painted from a view tree, from backgrounds, clipping and transforms to
 * pictures, text and web pages, and then the driver command that writes such pictures to files.
 * Tests build a small tree, turn it into an Image with shotOf, and either sample single points
 * with at or measure the extent of the drawn text with inkOf. Views are laid out in points while
 * images and ink boxes are in pixels at scale 2, which is why expected edges carry a factor of 2.
 * A shot that cannot be made gives an error text and no image.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include "platform/foundation/RunLoop.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/GlyphRenderer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageHost.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewRasteriser.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

namespace fs = std::filesystem;

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

ViewPtr box(Rect frame, Color colour) {
  auto view = std::make_shared<View>(frame);
  view->setBackgroundColor(colour);
  return view;
}

// A failed shot marks the test as failed but does not end it. The 1 x 1 image gives the caller
// something to go on with.
Image shotOf(View& view) {
  auto result = ViewRasteriser(GlyphRenderer::shared()).view(view);
  EXPECT_TRUE(result.image) << result.error;
  return result.image.value_or(Image(1, 1));
}

// The colour of the pixel at a point (scale 2), as "#RRGGBBAA".
std::string at(const Image& image, double x, double y) {
  // The cast cuts off the fraction: 4.5 points become pixel 9, which covers 4.5 to 5 points.
  return image.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2)).describe();
}

// Ink is a pixel that is not nearly transparent and whose channels average less than the
// threshold. At the default of 0.5 the sum must stay below 1.5, so pure blue, with a sum of 1,
// counts as ink too. Tests with a blue or grey background pass a lower threshold.
bool isInk(Color c, double threshold = 0.5) {
  return c.alpha > 0.2 && c.red + c.green + c.blue < 3 * threshold;
}

TEST(ViewRasteriserTest, BackgroundCornersAndBorder) {
  auto view = box({10, 10, 100, 60}, kRed);
  // The corner's arc crosses the diagonal 20 - 20 / sqrt 2, about 5.86 points, in from both edges.
  // The last sample goes 1.5 further on both axes, about 2.1 points inside the arc, which is near
  // the middle of the 4-point border.
  view->layer.cornerRadius = 20;
  view->layer.borderWidth = 4;
  view->layer.borderColor = kBlue;
  const Image image = shotOf(*view);
  // The picture starts at the view's own corner, not at its place in a parent: 100 x 60 points
  // give 200 x 120 pixels, and the frame's origin of (10, 10) adds nothing.
  ASSERT_EQ(image.pixelWidth(), 200);
  ASSERT_EQ(image.pixelHeight(), 120);
  EXPECT_EQ(image.scale(), 2);
  EXPECT_EQ(at(image, 50, 30), "#FF0000FF") << "inside";
  EXPECT_EQ(at(image, 50, 1), "#0000FFFF") << "the border along the top";
  EXPECT_EQ(at(image, 98.5, 30), "#0000FFFF") << "the border along the right";
  // The border lies inside the frame and takes up its outer 4 points, so the background shows
  // again at 4.5.
  EXPECT_EQ(at(image, 50, 4.5), "#FF0000FF") << "just inside the border";
  EXPECT_EQ(at(image, 1, 1), "#00000000") << "cut off by the corner";
  EXPECT_EQ(at(image, 99, 59), "#00000000") << "cut off by the corner";
  // On the corner's arc (6 points in from both edges of a 20-point corner) the border shows.
  EXPECT_EQ(at(image, 20 - 20 / std::numbers::sqrt2 + 1.5, 20 - 20 / std::numbers::sqrt2 + 1.5), "#0000FFFF");
}

TEST(ViewRasteriserTest, ClippingTransformsAndGroupAlpha) {
  struct Case {
    const char* name;
    bool clips;
    double radius;
    std::string atOverflow;  // a point of the child beyond its parent
    std::string atCorner;    // the child in the parent's rounded corner
  };
  for (const Case& c :
       {Case{"no clip", false, 0, "#00FF00FF", "#00FF00FF"}, Case{"clip", true, 0, "#00000000", "#00FF00FF"},
        Case{"rounded clip", true, 40, "#00000000", "#00000000"}}) {
    SCOPED_TRACE(c.name);
    auto root = box({0, 0, 200, 200}, Color::clear());
    auto parent = box({0, 0, 100, 100}, Color::clear());
    parent->setClipsToBounds(c.clips);
    parent->layer.cornerRadius = c.radius;
    root->addSubview(parent);
    // The child covers 50 to 150 on both axes and the parent ends at 100, so (140, 140) is
    // overflow. With a radius of 40 the corner's centre is (60, 60). The sample (98, 98) is about
    // 54 away from it and so is cut off, while (60, 60) stays visible in the three cases.
    parent->addSubview(box({50, 50, 100, 100}, kGreen));
    const Image image = shotOf(*root);
    EXPECT_EQ(at(image, 60, 60), "#00FF00FF");
    EXPECT_EQ(at(image, 140, 140), c.atOverflow);
    EXPECT_EQ(at(image, 98, 98), c.atCorner);
  }

  // A bar 40 x 10 turned a quarter: it stands 10 wide and 40 tall about its centre.
  auto root = box({0, 0, 100, 100}, Color::white());
  auto bar = box({30, 45, 40, 10}, kBlue);
  // The turn is about the centre, (50, 50), so the bar then covers x 45 to 55 and y 30 to 70. The
  // samples at y 32 and 68 hit it, and those at x 35 and 65, inside the unturned bar, miss.
  bar->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  root->addSubview(bar);
  auto small = box({0, 80, 20, 20}, kRed);
  // The centre stays at (10, 90) and the square shrinks to x 5 to 15 and y 85 to 95, which leaves
  // (3, 83) white.
  small->setTransform(AffineTransform::scale(0.5, 0.5));
  root->addSubview(small);
  Image image = shotOf(*root);
  EXPECT_EQ(at(image, 50, 32), "#0000FFFF");
  EXPECT_EQ(at(image, 50, 68), "#0000FFFF");
  EXPECT_EQ(at(image, 35, 50), "#FFFFFFFF");
  EXPECT_EQ(at(image, 65, 50), "#FFFFFFFF");
  EXPECT_EQ(at(image, 10, 90), "#FF0000FF") << "the scaled square keeps its centre";
  EXPECT_EQ(at(image, 3, 83), "#FFFFFFFF") << "and is half as wide";

  // Half-transparent with two overlapping children: one group, the overlap as the rest.
  auto group = box({0, 0, 100, 100}, Color::clear());
  // Half-transparent red over white gives green and blue of one half, 0x80. If the alpha were
  // applied to the children one by one, the overlap at (50, 50) would be blended twice and come
  // out at a quarter, 0x40.
  group->setAlpha(0.5);
  group->addSubview(box({0, 0, 60, 60}, kRed));
  group->addSubview(box({40, 40, 60, 60}, kRed));
  root = box({0, 0, 100, 100}, Color::white());
  root->addSubview(group);
  image = shotOf(*root);
  EXPECT_EQ(at(image, 10, 10), at(image, 50, 50));
  EXPECT_EQ(at(image, 10, 10), "#FF8080FF");
}

TEST(ViewRasteriserTest, PicturesCanvasesAndTheirContentModes) {
  // A 2 x 2 picture of four colours, stretched over a 40 x 20 view.
  Image quadrants(2, 2);
  quadrants.setPixel(0, 0, kRed);
  quadrants.setPixel(1, 0, kGreen);
  quadrants.setPixel(0, 1, kBlue);
  quadrants.setPixel(1, 1, Color::white());
  auto picture = std::make_shared<ImageView>(Rect{0, 0, 40, 20});
  picture->setImage(Picture::fromImage(quadrants, "quadrants"));
  Image image = shotOf(*picture);
  // The samples lie close to the view's corners, well away from the middle where neighbouring
  // colours meet.
  EXPECT_EQ(at(image, 2, 2), "#FF0000FF");
  EXPECT_EQ(at(image, 38, 2), "#00FF00FF");
  EXPECT_EQ(at(image, 2, 18), "#0000FFFF");
  EXPECT_EQ(at(image, 38, 18), "#FFFFFFFF");
  // Fitted, the square picture stands in the middle: 20 x 20 from x 10.
  picture->contentMode = ContentMode::ScaleAspectFit;
  image = shotOf(*picture);
  EXPECT_EQ(at(image, 5, 10), "#00000000");
  EXPECT_EQ(at(image, 12, 2), "#FF0000FF");
  EXPECT_EQ(at(image, 28, 18), "#FFFFFFFF");

  // A stretchable picture keeps its caps: a 4-pixel picture with a red edge around blue.
  Image framed(4, 4, 1, kRed);
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 3; ++x) framed.setPixel(x, y, kBlue);
  auto stretched = std::make_shared<ImageView>(Rect{0, 0, 40, 40});
  // The caps keep the red edge one point wide, and the blue middle fills the other 38. Plain
  // stretching would make the edge 40 / 4 = 10 points wide, and the sample at x 5 would be red.
  stretched->setImage(Picture::fromImage(framed, "framed").resizableWithCapInsets({1, 1, 1, 1}));
  image = shotOf(*stretched);
  EXPECT_EQ(at(image, 0.25, 20), "#FF0000FF");
  EXPECT_EQ(at(image, 39.5, 20), "#FF0000FF");
  EXPECT_EQ(at(image, 5, 20), "#0000FFFF") << "the middle stretches, not the edge";
  EXPECT_EQ(at(image, 20, 20), "#0000FFFF");

  // A view that draws: the ring's first half (top clockwise to the bottom) in the progress colour.
  auto ring = std::make_shared<CircularProgressView>(Rect{0, 0, 100, 100});
  ring->progressTintColor = kBlue;
  ring->trackTintColor = kRed;
  ring->setProgress(0.5);
  image = shotOf(*ring);
  EXPECT_EQ(at(image, 95, 50), "#0000FFFF") << "3 o'clock";
  EXPECT_EQ(at(image, 5, 50), "#FF0000FF") << "9 o'clock";
  EXPECT_EQ(at(image, 50, 50), "#00000000") << "the middle";
}

// The bounding box of the ink (dark pixels) of a shot, in pixels; empty when there is none.
struct InkBox {
  // The minimums start at the largest int and the maximums at -1, so the first ink pixel sets all
  // four. Without ink x1 stays -1, which is what empty tests. Both ends are inclusive, and the
  // numbers mean nothing until empty has been ruled out.
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
};
// The caller's predicate decides what counts as ink, so one scan serves for dark text, for a
// single run's colour and for a shadow.
InkBox inkOf(const Image& image, const std::function<bool(Color)>& isInkColour) {
  InkBox ink;
  for (int y = 0; y < image.pixelHeight(); ++y)
    for (int x = 0; x < image.pixelWidth(); ++x)
      if (isInkColour(image.pixel(x, y))) {
        ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
        ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

TEST(ViewRasteriserTest, ChineseTextInksWithinItsLabel) {
  auto root = box({0, 0, 200, 80}, Color::white());
  auto label = std::make_shared<Label>(Rect{40, 20, 100, 30});
  label->text = "测评结果";
  label->font = Font::system(20);
  label->textAlignment = TextAlignment::Center;
  root->addSubview(label);
  const Image image = shotOf(*root);
  const InkBox ink = inkOf(image, [](Color c) { return isInk(c); });
  ASSERT_FALSE(ink.empty()) << "the text left no ink";
  EXPECT_GE(ink.x0, 40 * 2);
  EXPECT_LE(ink.x1, 140 * 2);
  EXPECT_GE(ink.y0, 20 * 2);
  EXPECT_LE(ink.y1, 50 * 2);
  // Four characters of 20 points, centred: about 80 points wide, 40 on either side of the middle.
  EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 90 * 2, 6);
  // The lower bounds leave room for the blank margin within a character's square: at least 70 of
  // the 80 points across and 14 of the 20 down.
  EXPECT_GT(ink.x1 - ink.x0, 70 * 2);
  EXPECT_GT(ink.y1 - ink.y0, 14 * 2);

  // A text too long for its line ends in an ellipsis within the label.
  label->text = "测评结果测评结果测评结果";
  // Twelve characters of 20 points need 240 points, and the label has 100. The ink must stop
  // before the label's right edge at 140 and yet reach past 125, so cutting far too early fails as
  // well.
  label->textAlignment = TextAlignment::Left;
  const InkBox cut = inkOf(shotOf(*root), [](Color c) { return isInk(c); });
  EXPECT_GE(cut.x0, 40 * 2);
  EXPECT_LE(cut.x1, 140 * 2);
  EXPECT_GT(cut.x1, 125 * 2) << "it fills the line";

  // A long text on one line is cut as fast as a short one, in one pass.
  std::string longLine;
  for (int i = 0; i < 2000; ++i) longLine += "abcdefghij";
  label->text = longLine;
  // The limit covers the whole shot of 20,000 characters, not the cutting alone. It is generous
  // for one pass over the text, but repeated measuring of ever shorter texts would be likely to
  // exceed it.
  const auto started = std::chrono::steady_clock::now();
  const InkBox cutLong = inkOf(shotOf(*root), [](Color c) { return isInk(c); });
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_GE(cutLong.x0, 40 * 2);
  EXPECT_LE(cutLong.x1, 140 * 2);

  // Runs in their own colours: red on the left, blue on the right; a shadow colour adds its ink.
  label->setAttributedRuns({{"正确", Font::system(20), kRed}, {"率", Font::system(20), kBlue}});
  label->textAlignment = TextAlignment::Left;
  const Image runs = shotOf(*root);
  // The strict limits leave out the smoothed edges of the characters, which are blended with the
  // white behind them.
  const InkBox red = inkOf(runs, [](Color c) { return c.red > 0.8 && c.green < 0.3 && c.blue < 0.3; });
  const InkBox blue = inkOf(runs, [](Color c) { return c.blue > 0.8 && c.green < 0.3 && c.red < 0.3; });
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(blue.empty());
  EXPECT_LT(red.x1, blue.x0);
  EXPECT_GE(red.x0, 40 * 2);
  // Three characters of 20 points starting at 40 end near 100, so 110 leaves some room and still
  // shows that the runs follow each other closely.
  EXPECT_LE(blue.x1, 110 * 2);

  // The runs are emptied so that the plain text set next is what gets painted.
  label->setAttributedRuns({});
  label->text = "正确率";
  label->textColor = Color::white();
  auto grey = box({0, 0, 200, 80}, {0.5, 0.5, 0.5, 1});
  grey->addSubview(label);
  // With a threshold of 0.1 the channels must add up to less than 0.3. The grey background adds up
  // to 1.5 and the white text to 3, so neither counts, and ink can come from the shadow alone.
  EXPECT_TRUE(inkOf(shotOf(*grey), [](Color c) { return isInk(c, 0.1); }).empty());
  label->shadowColor = Color::black();
  EXPECT_FALSE(inkOf(shotOf(*grey), [](Color c) { return isInk(c, 0.1); }).empty());
}

// A page host that shows a picture of its page.
class PictureHost : public PageHost {
 public:
  // Loading merely sets a flag, so the page is ready at once. What a shot shows depends on the
  // snapshot the test has put in.
  void loadPage(const std::string&, const std::string&) override { loaded = true; }
  void unloadPage() override { loaded = false; }
  bool isPageLoaded() const override { return loaded; }
  bool isReady() const override { return loaded; }
  void postMessage(const std::string&, const nlohmann::ordered_json&) override {}
  nlohmann::ordered_json pageState() const override { return nullptr; }
  Picture snapshotPicture() const override { return snapshot; }
  bool loaded = false;
  Picture snapshot;
};

class PageShotTest : public test::UiTest {};

TEST_F(PageShotTest, AWebViewShowsItsHostsSnapshotElseThePagesText) {
  runPending();
  auto host = std::make_shared<PictureHost>();
  host->snapshot = Picture::fromImage(Image(20, 10, 1, kGreen), "page");
  auto web = View::make<WebView>(Rect{0, 0, 40, 40}, host);
  Image image = shotOf(*web);
  EXPECT_EQ(at(image, 5, 5), "#00FF00FF");
  // The snapshot is 20 x 10 points in a 40 x 40 view. Stretched to fit, it would cover x 25, but
  // at its own size it leaves that point clear.
  EXPECT_EQ(at(image, 25, 5), "#00000000") << "the snapshot keeps its size";

  // The headless host has no snapshot: its page's text on white.
  auto headless = View::make<WebView>(Rect{0, 0, 120, 60});
  image = shotOf(*headless);
  EXPECT_EQ(at(image, 60, 30), "#00000000") << "no page yet";
  headless->loadHTMLString("<title>题</title><p>你好世界</p>", "http://pages.zorbe.test/");
  // The page is loaded through the run loop, so the test has to run the loop until loading ends.
  // The result is asserted because the checks below need a finished page.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return !headless->isLoading(); }));
  image = shotOf(*headless);
  EXPECT_EQ(at(image, 110, 50), "#FFFFFFFF");
  const InkBox ink = inkOf(image, [](Color c) { return isInk(c); });
  ASSERT_FALSE(ink.empty());
  // The text starts no less than 8 points in. Four characters of 14 points then end at 64, and 2
  // points of slack make the limit 66 points, or 132 pixels.
  EXPECT_GE(ink.x0, 8 * 2);
  EXPECT_LE(ink.x1, (8 + 4 * 14 + 2) * 2) << "four characters of 14 points";
}

TEST(ViewRasteriserTest, AMissingFontIsAnErrorAndNoPicture) {
  // A renderer of its own, since a bad font path set on the shared one would reach other tests.
  GlyphRenderer glyphs;
  glyphs.setFontPath("/nonexistent/font.ttc");
  auto label = std::make_shared<Label>(Rect{0, 0, 100, 30});
  label->text = "测评";
  auto result = ViewRasteriser(glyphs).view(*label);
  EXPECT_FALSE(result.image);
  EXPECT_NE(result.error.find("/nonexistent/font.ttc"), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("ZORBE_FONT"), std::string::npos) << result.error;

  // A file that is not a font.
  const fs::path root = Sandbox::makeTemporaryRoot();
  ASSERT_TRUE(writeFileAtomically(root / "font.ttf", "not a font"));
  // The same renderer gets a second path, so the failure of the first must not stick: the message
  // has to change from the missing file to the unreadable one.
  glyphs.setFontPath(root / "font.ttf");
  result = ViewRasteriser(glyphs).view(*label);
  EXPECT_FALSE(result.image);
  EXPECT_NE(result.error.find("cannot be read"), std::string::npos) << result.error;
  fs::remove_all(root);

  // An empty or huge view is refused before any pixel is allocated.
  auto empty = std::make_shared<View>(Rect{0, 0, 0, 10});
  EXPECT_FALSE(ViewRasteriser(GlyphRenderer::shared()).view(*empty).image);
  // At scale 2 this would be 200,000 x 200,000 pixels, or 40 billion, so the size must be checked
  // before memory is asked for.
  auto huge = std::make_shared<View>(Rect{0, 0, 100000, 100000});
  EXPECT_FALSE(ViewRasteriser(GlyphRenderer::shared()).view(*huge).image);
}

class ShotCommandTest : public test::UiTest {
 protected:
  // The window and the folder are declared below but have initialisers, so both exist before this
  // body runs. The blue title band spans y 20 to 60 on a white screen, which gives the tests two
  // known colours to sample.
  ShotCommandTest() {
    auto screen = std::make_shared<ViewController>();
    screen->view()->setBackgroundColor(Color::white());
    auto title = std::make_shared<Label>(Rect{0, 20, 320, 40});
    title->text = "学习报告";
    title->setIdentifier("title");
    title->setBackgroundColor(kBlue);
    screen->view()->addSubview(title);
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
  }
  // Removes the folder with the pictures a test wrote, even when one of its assertions ended it
  // early.
  ~ShotCommandTest() override { fs::remove_all(root); }
  std::shared_ptr<Window> window = std::make_shared<Window>();
  fs::path root = Sandbox::makeTemporaryRoot();
};

TEST_F(ShotCommandTest, TheScreenAndOneViewBecomePictures) {
  auto result = driver.run("shot " + (root / "screen.png").string());
  ASSERT_TRUE(result.ok) << result.error;
  auto screen = Image::readFile(root / "screen.png");
  ASSERT_TRUE(screen);
  // The picture is the whole 320 x 568 screen at scale 2.
  EXPECT_EQ(screen->pixelWidth(), 640);
  EXPECT_EQ(screen->pixelHeight(), 1136);
  EXPECT_EQ(at(*screen, 300, 25), "#0000FFFF") << "the title's band";
  EXPECT_EQ(at(*screen, 5, 200), "#FFFFFFFF");
  // Painting the whole screen (the file's writing and syncing aside) takes well under a second.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(ViewRasteriser(GlyphRenderer::shared()).screen().image);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

  // The file name may stand in quotes, and an id before it limits the picture to that view.
  ASSERT_TRUE(driver.run("shot #title \"" + (root / "title.png").string() + "\"").ok);
  auto title = Image::readFile(root / "title.png");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->pixelWidth(), 640);
  EXPECT_EQ(title->pixelHeight(), 80);
  // The picture starts at the title's own corner, so y 5 here is the same place as y 25 in the
  // shot of the screen.
  EXPECT_EQ(at(*title, 300, 5), "#0000FFFF");
  // The background's blue adds up to 1. The default threshold would take it for ink (1 < 1.5),
  // whereas 0.2 asks for less than 0.6 and leaves the dark text alone.
  EXPECT_FALSE(inkOf(*title, [](Color c) { return isInk(c, 0.2); }).empty()) << "the title's text";
}

TEST_F(ShotCommandTest, WrongShotsSayWhy) {
  struct Case {
    std::string line, error;
  };
  // The first three lines are malformed, with no file, an id without a file, and a "#" without a
  // name, and they get the usage text. The last two are well formed and fail later, on finding the
  // view and on writing the file. Errors are compared whole, so changing the wording means
  // changing these rows.
  for (const Case& c : {
           Case{"shot", "shot: shot [#id] FILE"},
           Case{"shot #title", "shot: shot [#id] FILE"},
           Case{"shot # x.png", "shot: shot [#id] FILE"},
           Case{"shot #nothing " + (root / "x.png").string(), "shot: nothing on the screen is \"#nothing\""},
           Case{"shot /nonexistent/folder/x.png", "shot: cannot write /nonexistent/folder/x.png"},
       }) {
    auto result = driver.run(c.line);
    EXPECT_FALSE(result.ok) << c.line;
    EXPECT_EQ(result.error, c.error) << c.line;
  }
  // The command that named an unknown view must not have left a file behind.
  EXPECT_FALSE(fs::exists(root / "x.png"));
}

}  // namespace
}  // namespace zorbe::platform
