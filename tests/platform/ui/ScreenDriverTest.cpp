/*
 * Drives a small two-tab app with text commands and checks what they do to the screen. The fixture
 * shows a window with a navigation stack on the first tab and a plain controller on the second;
 * tests add sliders, pages or pickers to it, run one command through driver.run or several through
 * script(), then look at the views, the recorded callbacks and the text in output. Time is the
 * fixture's clock, which the wait command moves forward, so scripts wait after an animated push
 * before they expect the next screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/NotificationCenter.h"
#include "platform/image/Image.h"
#include "platform/kits/ImagePickerController.h"
#include "platform/kits/MediaSettings.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessPageHost.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/UiTest.h"

namespace zorbe::platform {
namespace {

// A small screen: a title, a field and a button that pushes a second screen.
class FirstScreen : public ViewController {
 public:
  void viewDidLoad() override {
    auto title = std::make_shared<Label>(Rect{0, 20, 320, 40});
    title->text = "第一页";
    view()->addSubview(title);
    field = std::make_shared<TextField>(Rect{10, 80, 300, 30});
    field->setIdentifier("name");
    field->placeholder = "请输入姓名";
    view()->addSubview(field);
    auto next = std::make_shared<Button>(Rect{10, 120, 100, 44});
    next->setTitle("下一步");
    // The field is read when the tap arrives, so the greeting holds what was typed by then: 小明
    // gives 你好,小明.
    next->addTarget(
        [this](Control&) {
          auto second = std::make_shared<ViewController>();
          auto label = std::make_shared<Label>(Rect{0, 20, 320, 40});
          label->text = "你好," + field->text();
          second->view()->addSubview(label);
          navigationController()->pushViewController(second, true);
        },
        ControlEventTouchUpInside);
    view()->addSubview(next);
  }
  std::shared_ptr<TextField> field;
};

class ScreenDriverTest : public test::UiTest {
 protected:
  void SetUp() override {
    first = std::make_shared<FirstScreen>();
    other = std::make_shared<ViewController>();
    auto label = std::make_shared<Label>(Rect{0, 20, 320, 40});
    label->text = "第二个标签";
    other->view()->addSubview(label);
    auto tabs = std::make_shared<TabBarController>();
    // Only the first tab has a navigation stack to push on and go back in; tab 2 is the bare
    // controller.
    tabs->setViewControllers({std::make_shared<NavigationController>(first), other});
    window = std::make_shared<Window>();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
  }
  // Gives 0 when the script runs through or quits, and 1 when a line fails, which also ends the
  // script.
  int script(const std::string& text) {
    std::istringstream in(text);
    return driver.runScript(in);
  }
  std::shared_ptr<FirstScreen> first;
  std::shared_ptr<ViewController> other;
  std::shared_ptr<Window> window;
};

TEST_F(ScreenDriverTest, ScriptTypesTapsWaitsAndExpects) {
  // The script walks one round: type, push, go back, change tab. The line after quit could not
  // succeed, so a result of 0 shows that it was never run.
  EXPECT_EQ(script("show\n"
                   "expect 第一页\n"
                   "type #name 小明\n"
                   "tap 下一步\n"
                   "wait 0.5\n"
                   "expect 你好,小明\n"
                   "back\n"
                   "wait 0.5\n"
                   "expect 第一页\n"
                   "tab 2\n"
                   "expect 第二个标签\n"
                   "quit\n"
                   "expect never reached\n"),
            0)
      << output.str();
  EXPECT_NE(output.str().find("TextField #name"), std::string::npos) << output.str();
  EXPECT_NE(output.str().find("\"请输入姓名\""), std::string::npos) << output.str();
  // A line break inside a text is printed as a backslash and an n, so the text stays on one line
  // of the listing.
  auto note = std::make_shared<Label>(Rect{0, 300, 320, 40});
  note->text = "两行\n文字";
  other->view()->addSubview(note);  // the tab shown at the end of the script
  EXPECT_NE(driver.screenText().find("\"两行\\n文字\""), std::string::npos);
}

// Bytes that are no UTF-8 (typed, or from a reply shown on the screen) print as replacement
// characters; they once ended the program from inside "show".
TEST_F(ScreenDriverTest, ShowAndExpectPrintTextsThatAreNoUtf8) {
  // Neither 0xFF nor 0xFE can occur in UTF-8. Each becomes its own replacement character, EF BF
  // BD, so two bad bytes print as two of them.
  ASSERT_TRUE(driver.run("type #name a\xff\xfe b").ok);
  ASSERT_NO_THROW(EXPECT_TRUE(driver.run("show").ok));
  EXPECT_NE(output.str().find("text=\"a\xEF\xBF\xBD\xEF\xBF\xBD b\""), std::string::npos) << output.str();
  ASSERT_NO_THROW(driver.run("expect nothing like it"));
}

TEST_F(ScreenDriverTest, FailuresStopTheScriptWithAMessageAndDoNothing) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Each control on the first screen counts its taps here, so a refused command that still touched
  // something would show.
  int taps = 0;
  auto tabs = std::dynamic_pointer_cast<TabBarController>(window->rootViewController());
  ASSERT_TRUE(tabs);
  for (auto& view : first->view()->findAll([](const View& v) { return dynamic_cast<const Control*>(&v); }))
    std::static_pointer_cast<Control>(view)->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
  // The list type is spelled out because a bare braced list of pairs would give the loop no
  // element type. Near misses stand beside plain ones: tab 3 is one past the end, 86400.5 is just
  // over the limit, and nan and inf are refused although number parsers often accept them.
  for (auto [line, message] : std::initializer_list<Case>{
           {"expect 不存在的字", "expect: \"不存在的字\" is not on the screen"},
           {"expect", "expect: expect TEXT"},
           {"expect \"\"", "expect: expect TEXT"},
           {"tap 没有", "tap: nothing on the screen is \"没有\""},
           {"tap", "tap: tap TEXT|#id"},
           {"tap \"\"", "tap: tap TEXT|#id"},
           {"tap #", "tap: tap TEXT|#id"},
           {"type #nothing abc", "type: \"#nothing\" is not a text input on the screen"},
           {"type", "type: type #id TEXT"},
           {"type #name", "type: type #id TEXT"},
           {"type name 小明", "type: type #id TEXT"},
           {"tab 9", "tab: no tab 9 on the screen"},
           {"tab 3", "tab: no tab 3 on the screen"},  // one past the last of two
           {"tab 0", "tab: no tab 0 on the screen"},
           {"tab", "tab: tab N (counted from 1)"},
           {"tab -1", "tab: tab N (counted from 1)"},
           {"tab 1x", "tab: tab N (counted from 1)"},
           {"tab 99999999999", "tab: tab N (counted from 1)"},
           {"swipe", "swipe: left or right"},
           {"swipe up", "swipe: left or right"},
           {"pan #name 1", "pan: pan TEXT|#id DX DY"},
           {"pan #name 1x 0", "pan: DX and DY are numbers"},
           {"pan #name 0 nan", "pan: DX and DY are numbers"},
           {"pan #name inf 0", "pan: DX and DY are numbers"},
           {"wait", "wait: wait SECONDS (from 0 to 86400)"},
           {"wait soon", "wait: wait SECONDS (from 0 to 86400)"},
           {"wait -1", "wait: wait SECONDS (from 0 to 86400)"},
           {"wait nan", "wait: wait SECONDS (from 0 to 86400)"},
           {"wait inf", "wait: wait SECONDS (from 0 to 86400)"},
           {"wait 1e400", "wait: wait SECONDS (from 0 to 86400)"},
           {"wait 8e9", "wait: wait SECONDS (from 0 to 86400)"},
           {"wait 86400.5", "wait: wait SECONDS (from 0 to 86400)"},
           {"wait 2s", "wait: wait SECONDS (from 0 to 86400)"},
           {"page", "page: page [#id] NAME JSON"},
           {"page ready", "page: page [#id] NAME JSON"},
           {"page #pages", "page: page [#id] NAME JSON"},
           {"page ready {", "page: { is not JSON"},
           {"page ready {}", "no question page"},
           {"link", "link: link [#id] URL"},
           {"link #pages", "link: link [#id] URL"},
           {"link a.html", "link: no page on the screen"},
           {"photo", "photo: photo FILE|cancel"},
           {"photo cancel", "photo: no image picker on the screen"},
           {"photo a.png", "photo: no image picker on the screen"},
           {"show all", "show: takes no argument"},
           {"back 2", "back: takes no argument"},
           {"quit now", "quit: takes no argument"},
           {"jump", "unknown command: jump"},
       }) {
    // Emptied for each case, since the output is compared whole and must hold this line's message
    // and nothing else.
    output.str("");
    const auto before = time.now();
    // The second line would hold on this screen, so the 1 can only come from the first, and no
    // later success may turn it into 0.
    EXPECT_EQ(script(std::string(line) + "\nexpect 第一页\n"), 1) << line;
    EXPECT_EQ(output.str(), std::string(message) + "\n");
    EXPECT_EQ(taps, 0) << line;
    EXPECT_EQ(time.now(), before) << line;
    EXPECT_EQ(first->navigationController()->viewControllers().size(), 1u) << line;
    EXPECT_EQ(tabs->selectedViewController().get(),
              static_cast<ViewController*>(first->navigationController()))
        << line;
  }
}

// Plays the person at the picker: records what it was handed.
class PickerListener : public ImagePickerControllerDelegate {
 public:
  void imagePickerControllerDidFinishPickingImage(ImagePickerController& picker, const Image& image,
                                                  const nlohmann::ordered_json& info) override {
    widths.push_back(image.pixelWidth());
    infos.push_back(info);
    picker.dismissViewControllerAnimated(false);
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    ++cancels;
    picker.dismissViewControllerAnimated(false);
  }
  std::vector<int> widths;
  std::vector<nlohmann::ordered_json> infos;
  int cancels = 0;
};

// One listener serves three pickers in turn, so its lists and counts add up across the test.
TEST_F(ScreenDriverTest, PhotoHandsAPictureFileToTheOpenPickerOrCancelsIt) {
  const auto folder = Sandbox::makeTemporaryRoot();
  // The name has a space: photo takes it bare, as the rest of the line, and in quotes later on.
  const auto png = folder / "my photo.png";
  // The temporary stream is destroyed at the end of the statement, which writes out and closes the
  // file before the script reads it. The width of 12 identifies the picture later.
  std::ofstream(png, std::ios::binary) << Image(12, 8, 1, Color::white()).encodePNG();
  std::ofstream(folder / "notes.txt") << "not a picture";
  auto listener = std::make_shared<PickerListener>();
  auto present = [&](ImagePickerSourceType source) {
    auto picker = std::make_shared<ImagePickerController>();
    picker->sourceType = source;
    picker->delegate = listener;
    // Presented from the screen on a tab's stack, as the screens present it.
    first->presentViewController(picker, false);
    return picker;
  };

  present(ImagePickerSourceType::PhotoLibrary);
  // Expecting 取消 first confirms that the picker is on the screen before photo runs.
  EXPECT_EQ(script("expect 取消\nphoto " + png.string() + "\n"), 0) << output.str();
  // In the address checked next, my photo.png gives the id myphoto: the extension and the space
  // are dropped, while the ending stays JPG for a PNG file.
  ASSERT_EQ(listener->widths, std::vector<int>{12});
  // A library photo comes with its reference address, its asset id taken from the file's name.
  EXPECT_EQ(listener->infos[0],
            (nlohmann::ordered_json{{"UIImagePickerControllerReferenceURL",
                                     "assets-library://asset/asset.JPG?id=myphoto&ext=JPG"}}));
  EXPECT_FALSE(driver.visibleImagePicker());

  // A camera photo comes with its capture time.
  present(ImagePickerSourceType::Camera);
  EXPECT_EQ(script("photo \"" + png.string() + "\"\n"), 0) << output.str();
  ASSERT_EQ(listener->infos.size(), 2u);
  // On a missing key, operator[] of this non-const JSON adds a null, so absent metadata fails the
  // check instead of throwing.
  EXPECT_TRUE(listener->infos[1]["UIImagePickerControllerMediaMetadata"]["{TIFF}"]["DateTime"].is_string());

  // A file that is no picture, or none, is refused and the picker stays open; cancel closes it.
  present(ImagePickerSourceType::PhotoLibrary);
  for (const auto& file : {folder / "notes.txt", folder / "missing.png"}) {
    output.str("");
    EXPECT_EQ(script("photo " + file.string() + "\n"), 1);
    EXPECT_EQ(output.str(), "photo: \"" + file.string() + "\" is not a PNG or JPEG picture\n");
  }
  EXPECT_TRUE(driver.visibleImagePicker());
  EXPECT_EQ(script("photo cancel\n"), 0);
  EXPECT_EQ(listener->cancels, 1);
  // Still 2 after the third picker: neither refused file reached the delegate.
  EXPECT_EQ(listener->widths.size(), 2u);
  EXPECT_FALSE(driver.visibleImagePicker());
  std::filesystem::remove_all(folder);
}

TEST_F(ScreenDriverTest, ResignAndActivatePostTheApplicationsActiveStateNotifications) {
  std::vector<std::string> seen;
  // Only its address matters: it is the key by which both observers are removed.
  int observer = 0;
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {MediaSettings::kApplicationWillResignActiveNotification,
                           MediaSettings::kApplicationDidBecomeActiveNotification}) {
    center.addObserver(&observer, name, nullptr, [&](const Notification& n) { seen.push_back(n.name); });
  }
  std::istringstream script("resign\nactivate\nresign now\n");
  // The third line fails for its argument, hence 1, and it must not post: seen holds just two
  // names.
  EXPECT_EQ(driver.runScript(script), 1);
  // The center is shared and the callbacks refer to the local seen, so they must be gone before
  // the test ends.
  center.removeObserver(&observer);
  EXPECT_EQ(seen, (std::vector<std::string>{MediaSettings::kApplicationWillResignActiveNotification,
                                            MediaSettings::kApplicationDidBecomeActiveNotification}));
  EXPECT_NE(output.str().find("resign: takes no argument"), std::string::npos) << output.str();
}

TEST_F(ScreenDriverTest, WaitRunsTheClockForTheWholeSpanUpToADay) {
  const auto start = time.now();
  ASSERT_TRUE(driver.run("wait 0").ok);
  EXPECT_EQ(time.now(), start);
  ASSERT_TRUE(driver.run("wait 1.5").ok);
  EXPECT_EQ(time.now() - start, std::chrono::milliseconds(1500));
  // 86400 seconds are 24 hours, the largest wait allowed; the spans add up from start, hence the
  // 1500 ms below.
  ASSERT_TRUE(driver.run("wait 86400").ok);
  EXPECT_EQ(time.now() - start, std::chrono::milliseconds(1500) + std::chrono::hours(24));
  ASSERT_TRUE(driver.run("type #name \"\"").ok);  // an explicit empty text types nothing
  EXPECT_EQ(first->field->text(), "");
}

TEST_F(ScreenDriverTest, CoveredViewsDoNotTakeTaps) {
  // Added last and 320 by 568 in size, the cover lies above the button and keeps the touch from
  // it.
  auto cover = std::make_shared<View>(Rect{0, 0, 320, 568});
  first->view()->addSubview(cover);
  int taps = 0;
  // The text belongs to a label inside the button, so the button is that label's superview.
  auto button = std::dynamic_pointer_cast<Button>(first->view()->findByText("下一步")->superviewPtr());
  ASSERT_NE(button, nullptr);
  button->addTarget([&](Control&) { ++taps; }, ControlEventTouchUpInside);
  EXPECT_FALSE(driver.run("tap 下一步").ok);
  EXPECT_EQ(taps, 0);
}

TEST_F(ScreenDriverTest, PanDragsASlider) {
  auto slider = std::make_shared<Slider>(Rect{10, 300, 200, 30});
  slider->setIdentifier("volume");
  std::vector<float> values;
  slider->addTarget([&](Control& c) { values.push_back(static_cast<Slider&>(c).value()); },
                    ControlEventValueChanged);
  first->view()->addSubview(slider);
  // The slider is 200 wide and runs from 0 to 1, so a pan of 100 is worth 0.5.
  ASSERT_TRUE(driver.run("pan #volume 100 0").ok);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  EXPECT_EQ(values.size(), 4u);
  ASSERT_TRUE(driver.run("pan #volume 400 0").ok);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);  // clamped to the range
  EXPECT_NE(driver.screenText().find("value=1"), std::string::npos);
}

TEST_F(ScreenDriverTest, ASliderDragTouchesDownAndLetsGoInsideOrOutside) {
  auto slider = std::make_shared<Slider>(Rect{10, 300, 200, 30});
  slider->setIdentifier("seek");
  std::string events;
  slider->addTarget([&](Control&) { events += "down "; }, ControlEventTouchDown);
  slider->addTarget([&](Control&) { events += "inside "; }, ControlEventTouchUpInside);
  slider->addTarget([&](Control&) { events += "outside "; }, ControlEventTouchUpOutside);
  first->view()->addSubview(slider);
  // Let go on the track, just within the margin below it, and well away from it (across and along).
  for (const char* line : {"pan #seek 50 0", "pan #seek 50 80", "pan #seek 20 120", "pan #seek 300 0"})
    ASSERT_TRUE(driver.run(line).ok) << line;
  // A drag down by 80 still ends inside and one by 120 outside; 300 along leads past the end of
  // the 200-point track.
  EXPECT_EQ(events, "down inside down inside down outside down outside ");
}

// A view that follows fingers, as the video player's picture does.
struct Finger {
  // Points are in the followed view's own coordinates and may be negative once the finger is above
  // it.
  std::vector<std::pair<TouchPhase, Point>> touches;
  void follow(View& view) {
    // The handler keeps the address of this object, which must not move or go away while the view
    // can get touches.
    view.touchHandler = [this](TouchPhase phase, Point point) { touches.emplace_back(phase, point); };
  }
};

TEST_F(ScreenDriverTest, PanMovesAFingerOnAViewThatFollowsTouchesUnlessAControlTakesIt) {
  auto picture = std::make_shared<View>(Rect{0, 200, 320, 200});
  picture->setIdentifier("picture");
  auto caption = std::make_shared<Label>(Rect{200, 20, 100, 20});
  caption->text = "字幕";
  picture->addSubview(caption);
  auto play = std::make_shared<Button>(Rect{10, 150, 40, 40});
  play->setTitle("播放");
  picture->addSubview(play);
  first->view()->addSubview(picture);
  Finger finger;
  finger.follow(*picture);

  // A finger on the label beneath belongs to the view that follows it, in that view's coordinates,
  // and moves in steps to its end.
  ASSERT_TRUE(driver.run("pan 字幕 0 -50").ok) << output.str();
  // One began, ten moves of 5 points and one ended make 12.
  ASSERT_EQ(finger.touches.size(), 12u);
  EXPECT_EQ(finger.touches.front().first, TouchPhase::Began);
  // The finger starts at the label's middle: 200 + 100 / 2 = 250 and 20 + 20 / 2 = 30.
  EXPECT_EQ(finger.touches.front().second, (Point{250, 30}));
  EXPECT_EQ(finger.touches[1].first, TouchPhase::Moved);
  EXPECT_EQ(finger.touches[1].second, (Point{250, 25}));
  EXPECT_EQ(finger.touches.back().first, TouchPhase::Ended);
  EXPECT_EQ(finger.touches.back().second, (Point{250, -20}));

  // The button takes its finger: the view hears nothing and the pan fails.
  finger.touches.clear();
  EXPECT_FALSE(driver.run("pan 播放 30 0").ok);
  EXPECT_TRUE(finger.touches.empty());

  // Once down, a finger's later phases stay with its view wherever they are.
  auto& application = Application::shared();
  // A null target converts to window coordinates, which sendTouch takes. The second point lies 160
  // above the picture, whose top is at 200, so it is outside the picture but still within the
  // screen's view.
  const Point on = picture->convertPointToView({100, 50}, nullptr);
  const Point above = picture->convertPointToView({100, -160}, nullptr);
  EXPECT_TRUE(application.sendTouch(TouchPhase::Began, on));
  EXPECT_TRUE(application.sendTouch(TouchPhase::Moved, above));
  EXPECT_TRUE(application.sendTouch(TouchPhase::Cancelled, above));
  // Cancelled let go of the finger, so this move belongs to nobody although it lies on the
  // picture.
  EXPECT_FALSE(application.sendTouch(TouchPhase::Moved, on));
  ASSERT_EQ(finger.touches.size(), 3u);
  EXPECT_EQ(finger.touches[1].second, (Point{100, -160}));
  // A finger outside every follower belongs to none.
  EXPECT_FALSE(application.sendTouch(TouchPhase::Began, above));
}

TEST_F(ScreenDriverTest, SwipesPageAScrollViewAndPansDragIt) {
  auto pages = std::make_shared<ScrollView>(Rect{0, 0, 320, 400});
  pages->pagingEnabled = true;
  // Three pages of 320; one swipe moves by one page.
  pages->setContentSize({960, 400});
  first->view()->addSubview(pages);
  EXPECT_TRUE(driver.run("swipe left").ok);
  EXPECT_EQ(pages->contentOffset().x, 320);
  EXPECT_TRUE(driver.run("swipe right").ok);
  EXPECT_EQ(pages->contentOffset().x, 0);
  // With paging off the drag stays where it ends. The content follows the finger: 100 to the left
  // makes the offset 100.
  pages->pagingEnabled = false;
  pages->setIdentifier("pages");
  EXPECT_TRUE(driver.run("pan #pages -100 0").ok);
  EXPECT_EQ(pages->contentOffset().x, 100);
}

// A page's screen side: its messages and the links it was asked about (it follows none).
class PageScreen : public WebViewMessageHandler, public WebViewDelegate {
 public:
  void webViewDidReceiveMessage(WebView&, const std::string& name,
                                const nlohmann::ordered_json& value) override {
    messages.push_back(name + " " + value.dump());
  }
  // Link taps are recorded and refused; other loads go through unrecorded.
  bool shouldStartLoadWithRequest(WebView&, const URLRequest& request, WebViewNavigationType type) override {
    if (type != WebViewNavigationType::LinkClicked) return true;
    links.push_back(request.url);
    return false;
  }
  std::vector<std::string> messages, links;
};

TEST_F(ScreenDriverTest, PageAndLinkReachTheVisiblePageAndShowDescribesIt) {
  // Builds a page and returns it loaded: handler and delegate are in place before the load starts,
  // and the main loop runs until it has ended.
  auto makePage = [&](const std::string& id, Rect frame, const std::string& title,
                      const std::shared_ptr<PageScreen>& screen) {
    auto web = View::make<WebView>(frame);
    web->setIdentifier(id);
    web->setMessageHandler(screen);
    web->delegate = screen;
    web->loadHTMLString("<title>" + title + "</title>", "http://pages.zorbe.test/q/index.html");
    // EXPECT_TRUE and not ASSERT_TRUE, which returns void and so cannot stand in a lambda that
    // returns the page.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return !web->isLoading(); }));
    return web;
  };
  auto question = std::make_shared<PageScreen>(), body = std::make_shared<PageScreen>();
  // The question page beneath everything, a pane with the body page laid over its upper part.
  auto page = makePage("question", {0, 100, 320, 300}, "第 1 题", question);
  // Index 0 puts the page behind the label, field and button of the screen.
  first->view()->insertSubview(page, 0);
  // The pane spans y 60 to 180 and the question page starts at 100, so its top 80 points are
  // covered.
  auto pane = View::make(Rect{0, 60, 320, 120});
  pane->addSubview(makePage("body", {0, 0, 320, 120}, "材料", body));
  first->view()->addSubview(pane);
  page->headlessPageHost()->reportState({{"stem", "1+1=?"}, {"options", {"A 1", "B 2"}}});

  ASSERT_TRUE(driver.run("show").ok);
  EXPECT_NE(
      output.str().find(
          R"(WebView #question (0,100,320,300) "第 1 题" page={"stem":"1+1=?","options":["A 1","B 2"]})"),
      std::string::npos)
      << output.str();
  // B 2 stands only in the page's state, 材料 only in the title of the body page.
  EXPECT_TRUE(driver.run("expect B 2").ok);
  EXPECT_TRUE(driver.run("expect 材料").ok);

  // Without an id the command goes to the question page, though the pane covers part of it; #body
  // names the other page.
  ASSERT_TRUE(driver.run(R"(page getUserAnswers {"userAnswers":["2"]})").ok);
  ASSERT_TRUE(driver.run("page #body tankuang {}").ok);
  EXPECT_EQ(question->messages, std::vector<std::string>{R"(getUserAnswers {"userAnswers":["2"]})"});
  EXPECT_EQ(body->messages, std::vector<std::string>{"tankuang {}"});

  // A link tap is the delegate's to decide; a refused one is still a tap made.
  ASSERT_TRUE(driver.run("link video.mp4").ok);
  // The relative link is resolved against the page's address: video.mp4 takes the place of
  // index.html in the same folder.
  EXPECT_EQ(question->links, std::vector<std::string>{"http://pages.zorbe.test/q/video.mp4"});
  EXPECT_EQ(page->title(), "第 1 题");

  // A page laid over the question page takes the commands while it is shown.
  auto earlier = std::make_shared<PageScreen>();
  auto cover = makePage("earlier", {0, 100, 320, 300}, "第 2 题", earlier);
  first->view()->addSubview(cover);
  ASSERT_TRUE(driver.run("page clickOptions {}").ok);
  EXPECT_EQ(earlier->messages, std::vector<std::string>{"clickOptions {}"});
  cover->setHidden(true);
  ASSERT_TRUE(driver.run("page clickOptions {}").ok);
  EXPECT_EQ(question->messages.size(), 2u);
  EXPECT_EQ(earlier->messages.size(), 1u);
  // A hidden page is not found even by its id.
  EXPECT_EQ(driver.run("page #earlier clickOptions {}").error, "no question page");
}

}  // namespace
}  // namespace zorbe::platform
