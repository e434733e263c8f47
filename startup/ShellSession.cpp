#include "startup/ShellSession.h"

#include <filesystem>
#include <iostream>

#include "accounts/loginViewController.h"
#include "app/AppSettings.h"
#include "app/Single.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/log/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Url.h"
#include "platform/store/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/ChromiumPageHost.h"
#include "platform/ui/DevToolsPipe.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "startup/AppDelegate.h"

namespace zorbe {

const char* ShellOptions::usage() {
  return "usage: zorbe [--root DIR] [--service URL] [--settings FILE] [--script FILE]\n"
         "             [--web-engine chromium|headless]\n"
         "commands: show | tap TEXT|#id | type #id TEXT | swipe left|right | pan TEXT|#id DX DY | back |\n"
         "          tab N (from 1) | page [#id] NAME JSON | link [#id] URL | open NAME | scan TEXT |\n"
         "          photo FILE|cancel | shake | resign | activate |\n"
         "          wait SECONDS | expect TEXT | shot [#id] FILE | quit\n";
}

std::variant<ShellOptions, std::string> ShellOptions::parse(const std::vector<std::string>& arguments) {
  ShellOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--help" || option == "-h") {
      options.help = true;
      continue;
    }
    std::string* target = option == "--root"         ? &options.root
                          : option == "--service"    ? &options.service
                          : option == "--settings"   ? &options.settings
                          : option == "--script"     ? &options.script
                          : option == "--web-engine" ? &options.webEngine
                                                     : nullptr;
    if (!target) return "zorbe: unknown option " + option;
    if (i + 1 >= arguments.size() || arguments[i + 1].empty()) return "zorbe: " + option + " needs a value";
    *target = arguments[++i];
  }
  if (!options.webEngine.empty() && options.webEngine != "chromium" && options.webEngine != "headless")
    return "zorbe: --web-engine is chromium or headless";
  return options;
}

ShellSession::ShellSession(ShellOptions options) : options_(std::move(options)) {}

ShellSession::~ShellSession() {
  // Quitting ends every request in flight at once (a peer that answers a byte a second never holds
  // the program), then lets the sign-in that waited for one take its failure road.
  platform::HttpRequest::cancelAllInFlight();
  if (auto login = loginViewController::shared()) {
    platform::RunLoop::main().runUntil([&] { return !login->isSigningIn(); }, std::chrono::seconds(15));
  }
  // Background work still running while the process ends would meet its stores destroyed; a task
  // that never ends holds the quit for at most this long.
  if (!platform::waitUntilGlobalQueuesAreIdle(std::chrono::seconds(15)))
    platform::log::warn("退出时后台任务未结束");
  if (window_) window_->hide();
  platform::WebView::defaultPageHostMaker() = nullptr;
  platform::ChromiumPageHost::endBrowser();
}

std::optional<std::string> ShellSession::start() {
  std::error_code error;
  if (!options_.root.empty()) {
    std::filesystem::create_directories(options_.root, error);
    if (error) return "zorbe: cannot use " + options_.root + " as the sandbox root: " + error.message();
    platform::Sandbox::setRoot(options_.root);
  } else {
    platform::Sandbox::useTemporaryRoot();
  }
  Single::sharedSingle().setDocumentsDirectory(platform::Sandbox::documents().string());
  auto& settings = AppSettings::shared();
  settings.loadBundle();
  if (!options_.settings.empty())
    if (auto failure = settings.loadFile(options_.settings)) return "zorbe: " + *failure;
  if (!options_.service.empty()) {
    if (platform::Url::hostAndPort(options_.service).empty())
      return "zorbe: --service needs an address such as http://127.0.0.1:8080";
    settings.useService(options_.service);
  }
  // The pages of web views run in the browser when asked (the program's default when there is one).
  if (options_.webEngine == "chromium") {
    if (!platform::DevToolsPipe::browserInstalled())
      return "zorbe: --web-engine chromium needs " + platform::DevToolsPipe::browserPath();
    platform::WebView::defaultPageHostMaker() = [] { return platform::ChromiumPageHost::make(); };
  }
  // The program's device has a camera: `scan` shows it a code.
  platform::Device::currentDevice().cameraAvailable = true;
  // The application's own start-up: settings, database, the first screen.
  delegate_ = std::make_shared<AppDelegate>();
  delegate_->didFinishLaunchingWithOptions(nlohmann::ordered_json::object());
  window_ = delegate_->window;
  return std::nullopt;
}

int ShellSession::run(std::istream& in, std::ostream& out, bool interactive) {
  platform::ScreenDriver driver(out);
  driver.screenMaker = AppDelegate::makeShellScreen;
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
