#pragma once

#include <memory>

namespace zorbe::platform {
class ViewController;
class Window;
}  // namespace zorbe::platform

namespace zorbe {

// The application's main window as screens see it. The start-up creates the window and installs it
// here; a screen that leaves the login stack or the guide changes the window's root through it.
class MainWindow {
 public:
  // The installed window, or null before a launch (or after its owner is gone).
  static std::shared_ptr<platform::Window> window();
  static void install(const std::shared_ptr<platform::Window>& window);
  // Makes `root` the window's root controller; nothing happens without a window or a root.
  static void setRootViewController(std::shared_ptr<platform::ViewController> root);
};

}  // namespace zorbe
