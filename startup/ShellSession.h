#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zorbe {

class AppDelegate;
namespace platform {
class Window;
}

struct ShellOptions {
  std::string root;      // --root DIR: the sandbox root (default: a fresh temporary folder)
  std::string service;   // --service URL: the API base address
  std::string settings;  // --settings FILE: a settings file over the bundle's settings
  std::string script;    // --script FILE: commands to run (default: standard input)
  // --web-engine chromium|headless: what runs the pages of web views (empty: headless; the program
  // makes it chromium when the browser is installed)
  std::string webEngine;
  bool help = false;

  // The options of `zorbe`; an error text for a wrong command line.
  static std::variant<ShellOptions, std::string> parse(const std::vector<std::string>& arguments);
  static const char* usage();
};

// One run of the application program: prepares the platform from the options, shows the root
// screen and runs the commands of a script or of a person at a terminal.
class ShellSession {
 public:
  explicit ShellSession(ShellOptions options);
  ~ShellSession();

  // Sandbox, settings and the first screen; an error text when the options cannot be used.
  std::optional<std::string> start();
  // Runs commands from `in`, writing to `out`; at a terminal it shows the screen after each command
  // and keeps going after a failed one. Returns the exit status.
  int run(std::istream& in, std::ostream& out, bool interactive);

 private:
  ShellOptions options_;
  std::shared_ptr<AppDelegate> delegate_;
  std::shared_ptr<platform::Window> window_;
};

}  // namespace zorbe
