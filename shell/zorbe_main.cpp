// The application program: a person at a terminal, or a script, drives the application's screens.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ui/DevToolsPipe.h"
#include "startup/ShellSession.h"

// Returns 2 when the options, the script or the session's start fails, 0 after the help text, and
// otherwise whatever the session's run returns.
int main(int argc, char** argv) {
  auto parsed = zorbe::ShellOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << *error << "\n" << zorbe::ShellOptions::usage();
    return 2;
  }
  auto options = std::get<zorbe::ShellOptions>(parsed);
  if (options.help) {
    std::cout << zorbe::ShellOptions::usage();
    return 0;
  }
  // Pages run in the browser when there is one.
  if (options.webEngine.empty()) {
    // Fills in an empty choice only: an engine named in the options is kept, whether or not a
    // browser is installed.
    options.webEngine = zorbe::platform::DevToolsPipe::browserInstalled() ? "chromium" : "headless";
    if (options.webEngine == "headless")
      std::cerr << "zorbe: " << zorbe::platform::DevToolsPipe::browserPath()
                << " is not installed: pages run without a browser\n";
  }
  std::ifstream script;
  if (!options.script.empty()) {
    script.open(options.script);
    // Checked before the session is built, so an unreadable script ends the program without
    // starting anything.
    if (!script) {
      std::cerr << "zorbe: cannot read the script " << options.script << "\n";
      return 2;
    }
  }
  zorbe::ShellSession session(options);
  if (auto error = session.start()) {
    std::cerr << *error << "\n";
    return 2;
  }
  bool fromScript = !options.script.empty();
  std::istream& commands = fromScript ? static_cast<std::istream&>(script) : std::cin;
  // The last argument is true only when commands come from standard input and that is a terminal;
  // a script or piped input passes false.
  return session.run(commands, std::cout, !fromScript && isatty(STDIN_FILENO));
}
