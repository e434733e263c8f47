// The shell's command parser: every line of the input as a command to the screen driver, on a
// window with a navigation stack, under a manual clock (a wait takes no time).
#include <memory>
#include <sstream>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace zorbe::platform;

namespace {

struct DrivenScreen {
  DrivenScreen() {
    RunLoop::main().setClock(std::make_shared<ManualClock>());
    auto first = std::make_shared<ViewController>();
    auto label = std::make_shared<Label>(Rect{0, 100, 200, 40});
    label->text = "开始";
    first->view()->addSubview(label);
    auto field = std::make_shared<TextField>(Rect{0, 200, 200, 40});
    field->setIdentifier("name");
    first->view()->addSubview(field);
    navigation = std::make_shared<NavigationController>(first);
    window = std::make_shared<Window>();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }
  std::shared_ptr<NavigationController> navigation;
  std::shared_ptr<Window> window;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static DrivenScreen screen;
  std::ostringstream out;
  ScreenDriver driver(out);
  driver.screenMaker = [](const std::string&) { return std::make_shared<ViewController>(); };
  std::istringstream in{std::string(zorbe::fuzz::textOf(data, size))};
  driver.runScript(in);
  // Back to the first screen for the next input.
  while (screen.navigation->viewControllers().size() > 1) screen.navigation->popViewControllerAnimated(false);
  return 0;
}
