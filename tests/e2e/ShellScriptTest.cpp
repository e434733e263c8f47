/*
 * Checks the shell's script commands in two ways: by running the built program with a script file
 * and reading its exit status and output, and by feeding a ShellSession from a string stream
 * in-process. The second way lets a test put its own web view on the screen and see what the
 * commands did to it. In-process sessions live in an inner block, because they must end before the
 * Single is reset and their folder removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CustomURLCache.h"
#include "app/Single.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessPageHost.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "startup/ShellSession.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/UiTest.h"

namespace zorbe {
namespace {

namespace fs = std::filesystem;

// The log lines are not what these runs check.
test::ProgramRun runProgram(const std::string& arguments) {
  return test::runProgram(arguments, {.quiet = true});
}

class ShellScriptTest : public ::testing::Test {
 protected:
  ShellScriptTest() : root_(platform::Sandbox::makeTemporaryRoot()) {}
  ~ShellScriptTest() override { fs::remove_all(root_); }
  // Writes the commands to a file and returns the arguments that run it. The stream is a
  // temporary, so the file is closed and complete before the program starts. A second call in one
  // test overwrites the first script.
  std::string script(const std::string& text) {
    auto path = root_ / "script.txt";
    std::ofstream(path) << text;
    return "--root " + (root_ / "sandbox").string() + " --script " + path.string();
  }
  fs::path root_;
};

TEST_F(ShellScriptTest, ShowAndExpectAgainstTheFirstScreen) {
  // Tells a program that was not built apart from one that ran and failed.
  ASSERT_TRUE(fs::exists(test::programPath())) << test::programPath();
  auto run = runProgram(script("show\nexpect iFive0\nswipe left\nwait 0.1\nquit\n"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("UserGuideViewController"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[iFive4]"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::is_directory(root_ / "sandbox" / "home" / "Documents"));
}

// The exact output also shows that the run stops at the first failure: the show that follows
// prints nothing.
TEST_F(ShellScriptTest, AMissingTextFailsTheRun) {
  auto run = runProgram(script("expect 不在屏幕上\nshow\n"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "expect: \"不在屏幕上\" is not on the screen\n");
}

// Status 2 marks a command line that cannot be used, as against 1 for a script that failed. The
// cases are an option without its value, an unknown option, two files that do not exist and a
// service that is no address.
TEST_F(ShellScriptTest, WrongCommandLinesAreRefused) {
  for (const char* arguments : {"--root", "--colour red", "--script /nonexistent/script.txt",
                                "--settings /nonexistent/settings.json", "--service nowhere"}) {
    auto run = runProgram(arguments);
    EXPECT_EQ(run.status, 2) << arguments << ": " << run.output;
  }
  EXPECT_EQ(runProgram("--help").status, 0);
}

// The same session in-process, with the test's manual clock.
class ShellSessionTest : public test::UiTest {};

TEST_F(ShellSessionTest, RunsCommandsFromAStream) {
  auto root = platform::Sandbox::makeTemporaryRoot();
  ShellOptions options;
  options.root = root.string();
  {
    ShellSession session(options);
    ASSERT_FALSE(session.start().has_value());
    std::istringstream in(
        "expect iFive0\nswipe left\nswipe left\nswipe left\nswipe left\npan iFive4 -100 0\n"
        "wait 1.2\nexpect qidong_but2_hover\n");
    std::ostringstream out;
    // A failed expect would make the result non-zero, so this one check covers both expectations
    // in the script.
    EXPECT_EQ(session.run(in, out, false), 0) << out.str();
  }
  Single::sharedSingle().resetForTesting();
  fs::remove_all(root);
}

// The screen side of a page shown over the first screen: its messages and the links tapped in it.
class PageSide : public platform::WebViewMessageHandler, public platform::WebViewDelegate {
 public:
  void webViewDidReceiveMessage(platform::WebView&, const std::string& name,
                                const nlohmann::ordered_json& value) override {
    // Name and value are joined into one string, so a single comparison covers both.
    messages.push_back(name + " " + value.dump());
  }
  bool shouldStartLoadWithRequest(platform::WebView&, const platform::URLRequest& request,
                                  platform::WebViewNavigationType type) override {
    // Taps on links are noted and refused, so the page stays where it is; other loads, such as the
    // test's own HTML, go ahead.
    if (type == platform::WebViewNavigationType::LinkClicked) links.push_back(request.url);
    return type != platform::WebViewNavigationType::LinkClicked;
  }
  std::vector<std::string> messages, links;
};

TEST_F(ShellSessionTest, PageAndLinkCommandsReachAPageLoadedThroughTheApplicationsCache) {
  auto root = platform::Sandbox::makeTemporaryRoot();
  ShellOptions options;
  options.root = root.string();
  {
    ShellSession session(options);
    ASSERT_FALSE(session.start().has_value());
    // A picture the application's cache holds in its files.
    ASSERT_TRUE(CustomURLCache::storeReply("http://pic.zorbe.test/q/a.png", "png", "image/png"));
    auto side = std::make_shared<PageSide>();
    auto web = platform::View::make<platform::WebView>(platform::Rect{0, 100, 320, 300});
    web->setIdentifier("question");
    web->setMessageHandler(side);
    web->delegate = side;
    web->postMessage("init", {{"isDone", false}});
    web->loadHTMLString("<title>试题页</title><img src=\"a.png\">", "http://pic.zorbe.test/q/index.html");
    // The page must have finished loading before the script looks for its title.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !web->isLoading(); }));
    auto screen = platform::Application::shared().keyWindow()->rootViewController();
    ASSERT_TRUE(screen);
    screen->view()->addSubview(web);
    // 题干文字 is not in the HTML: expect can find it only through the state reported here, which show
    // prints after page=.
    web->headlessPageHost()->reportState({{"stem", "题干文字"}});

    // The page command speaks for the page, handing the name and JSON to the message handler. The
    // link command taps a link, with video.mp4 resolved against the page's base address.
    std::istringstream in(
        "show\nexpect 试题页\nexpect 题干文字\npage clickOptions {\"index\":1}\n"
        "link video.mp4\n");
    std::ostringstream out;
    EXPECT_EQ(session.run(in, out, false), 0) << out.str();
    EXPECT_NE(out.str().find(R"(WebView #question (0,100,320,300) "试题页" page={"stem":"题干文字"})"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(side->messages, std::vector<std::string>{R"(clickOptions {"index":1})"});
    EXPECT_EQ(side->links, std::vector<std::string>{"http://pic.zorbe.test/q/video.mp4"});
    ASSERT_EQ(web->resources().size(), 1u);
    EXPECT_EQ(web->resources()[0].source, platform::WebViewResource::Source::Cache);
    // The one message is the init posted before the page was loaded; clickOptions went the other
    // way and is not counted here.
    EXPECT_EQ(web->headlessPageHost()->deliveredMessages().size(), 1u);
    web->removeFromSuperview();
  }
  Single::sharedSingle().resetForTesting();
  fs::remove_all(root);
}

}  // namespace
}  // namespace zorbe
