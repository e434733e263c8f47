/*
 * Keeps one process-wide weak reference to the main window behind a mutex, so installing it here
 * does not keep the window alive.
 */
#include "app/MainWindow.h"

#include <mutex>

#include "platform/ui/Window.h"

namespace zorbe {
namespace {

struct Installed {
  std::mutex mutex;
  std::weak_ptr<platform::Window> window;
};

Installed& installed() {
  static Installed instance;
  return instance;
}

}  // namespace

std::shared_ptr<platform::Window> MainWindow::window() {
  std::lock_guard lock(installed().mutex);
  return installed().window.lock();
}

void MainWindow::install(const std::shared_ptr<platform::Window>& window) {
  std::lock_guard lock(installed().mutex);
  installed().window = window;
}

void MainWindow::setRootViewController(std::shared_ptr<platform::ViewController> root) {
  // window() has released the mutex by the time the root changes, so that change may itself call
  // window() without a deadlock.
  if (auto main = window(); main && root) main->setRootViewController(std::move(root));
}

}  // namespace zorbe
