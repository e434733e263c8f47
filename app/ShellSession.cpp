/*
 * Runs the application's screens from a command line. ShellOptions::parse() turns the arguments
 * into options or an error text, start() prepares sandbox, settings and a window with four tabs,
 * and run() then drives that window through a ScreenDriver, either from a script or from typed
 * commands. start() reports a failure as text and puts up no window in that case, so run() belongs
 * after a start() that returned nothing.
 */
#include "app/ShellSession.h"

#include <filesystem>
#include <iostream>

#include "app/AppSettings.h"
#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/NavHeaderView.h"
#include "app/Single.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/Window.h"

namespace zorbe {
namespace {

// Stands in for a tab's root screen until the tab's own screen exists.
class PlaceholderScreen : public platform::ViewController {
 public:
  explicit PlaceholderScreen(int number) : number_(number) {}
  std::string typeName() const override { return "PlaceholderScreen"; }
  void viewDidLoad() override {
    view()->setBackgroundColor(platform::Color::white());
    auto header = std::make_shared<NavHeaderView>();
    view()->addSubview(header);
    // The width is taken from the view as it stands at load time, and the text is centred across
    // it; number 1 shows "第1页".
    auto label = std::make_shared<platform::Label>(platform::Rect{0, 100, view()->bounds().width(), 30});
    label->text = "第" + std::to_string(number_) + "页";
    label->textAlignment = platform::TextAlignment::Center;
    view()->addSubview(label);
  }

 private:
  int number_;
};

}  // namespace

const char* ShellOptions::usage() {
  return "usage: zorbe [--root DIR] [--service URL] [--settings FILE] [--script FILE]\n"
         "commands: show | tap TEXT|#id | type #id TEXT | swipe left|right | pan TEXT|#id DX DY | back |\n"
         "          tab N (from 1) | page NAME JSON | wait SECONDS | expect TEXT | quit\n";
}

// Returns the options, or a message for the first bad argument. An option given twice keeps its
// last value. Help does not end the loop, so "--help" followed by an unknown option still yields
// the error.
std::variant<ShellOptions, std::string> ShellOptions::parse(const std::vector<std::string>& arguments) {
  ShellOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--help" || option == "-h") {
      options.help = true;
      continue;
    }
    std::string* target = option == "--root"       ? &options.root
                          : option == "--service"  ? &options.service
                          : option == "--settings" ? &options.settings
                          : option == "--script"   ? &options.script
                                                   : nullptr;
    if (!target) return "zorbe: unknown option " + option;
    // An empty value is refused because start() reads an empty string as "option not given". The
    // next argument is taken whatever it looks like: "--root --script" makes "--script" the root.
    if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return "zorbe: " + option + " needs a value";
    *target = arguments[++i];
  }
  return options;
}

ShellSession::ShellSession(ShellOptions options) : options_(std::move(options)) {}

// window_ is null when start() was not called or returned early with an error.
ShellSession::~ShellSession() {
  if (window_) window_->hide();
}

std::optional<std::string> ShellSession::start() {
  std::error_code error;
  if (!options_.root.empty()) {
    // A directory that already exists is no error here; the code is set when the path cannot be
    // created or is not a directory.
    std::filesystem::create_directories(options_.root, error);
    if (error) return "zorbe: cannot use " + options_.root + " as the sandbox root: " + error.message();
    platform::Sandbox::setRoot(options_.root);
  } else {
    platform::Sandbox::setRoot(platform::Sandbox::makeTemporaryRoot());
  }
  // Needs the sandbox root set just above, since the documents path is asked from the sandbox.
  Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
  auto& settings = AppSettings::shared();
  settings.loadBundle();
  if (!options_.settings.empty())
    if (auto failure = settings.loadFile(options_.settings)) return "zorbe: " + *failure;
  if (!options_.service.empty()) {
    // Applied after the settings file, so the address from the command line is the last one set.
    // An address in which no host is found ends the start before useService() sees it.
    if (platform::Url::hostAndPort(options_.service).empty())
      return "zorbe: --service needs an address such as http://127.0.0.1:8080";
    settings.useService(options_.service);
  }
  // Start-up replaces this placeholder root screen once it exists.

  auto bar = std::make_shared<CustomTabBar>();
  std::vector<std::shared_ptr<platform::ViewController>> stacks;
  for (int i = 1; i <= 4; ++i)
    stacks.push_back(std::make_shared<DirectionNavigationController>(std::make_shared<PlaceholderScreen>(i)));
  // The cast is valid because the loop above stored nothing but DirectionNavigationController
  // objects; the vector has the base type for setViewControllers().
  for (auto& stack : stacks)
    std::static_pointer_cast<DirectionNavigationController>(stack)->setNavigationBarHidden(true);
  bar->setViewControllers(stacks);
  window_ = std::make_shared<platform::Window>();
  window_->setRootViewController(bar);
  window_->makeKeyAndVisible();
  return std::nullopt;
}

// A script's own result is returned. Typed input returns 0 at "quit" or at the end of input, even
// if commands failed: an error is printed, the screen is shown again and the loop goes on.
int ShellSession::run(std::istream& in, std::ostream& out, bool interactive) {
  platform::ScreenDriver driver(out);
  driver.settle();
  if (!interactive) return driver.runScript(in);
  out << driver.screenText() << "> " << std::flush;
  for (std::string line; std::getline(in, line);) {
    auto result = driver.run(line);
    if (result.quit) break;
    if (!result.ok) out << result.error << "\n";
    out << driver.screenText() << "> " << std::flush;
  }
  return 0;
}

}  // namespace zorbe
