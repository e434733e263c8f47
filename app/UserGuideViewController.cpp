/*
 * Lays out the guide's pages in code and leaves them through a fade that ends in a change of the
 * window's root controller. loadView builds the whole view and hooks the last page to pushLoginVC.
 * That method picks the next root from the launch count and login flag in the system
 * configuration.
 */
#include "app/UserGuideViewController.h"

#include "app/CustomTabBar.h"
#include "app/DirectionNavigationController.h"
#include "app/MainWindow.h"
#include "app/PageViewLog.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

namespace zorbe {

using namespace platform;

namespace {
constexpr const char* kPageName = "引导页页面";
}

// Pages count from 0 and the height must match exactly: 568 with page 2 gives "iFive2".
std::string UserGuideViewController::pictureName(double height, int page) {
  const char* prefix = height == 480   ? "iFour"
                       : height == 568 ? "iFive"
                       : height == 667 ? "iSix"
                       : height == 736 ? "iSixP"
                                       : nullptr;
  return prefix ? prefix + std::to_string(page) : std::string();
}

void UserGuideViewController::loadView() {
  const Rect screen = Screen::mainScreen().bounds();
  auto scroll = std::make_shared<ScrollView>(screen);
  scroll->setBackgroundColor(Color::white());
  scroll->pagingEnabled = true;
  scroll->showsHorizontalScrollIndicator = false;
  // On a screen 320 wide the content is 1600 wide and the last page starts at 1280.
  scroll->setContentSize({screen.width() * kPageCount, screen.height()});
  std::weak_ptr<UserGuideViewController> weak =
      std::static_pointer_cast<UserGuideViewController>(shared_from_this());
  for (int page = 0; page < kPageCount; ++page) {
    auto picture =
        std::make_shared<ImageView>(Rect{page * screen.width(), 0, screen.width(), screen.height()});
    // On an unlisted height the page stays without a picture but keeps its place, so the last one
    // can still be panned.
    if (auto name = pictureName(screen.height(), page); !name.empty())
      picture->setImage(Picture::named(name));
    if (page == kPageCount - 1) {
      picture->setUserInteractionEnabled(true);
      // The recognizer hangs in the controller's own view, so a strong capture would form a cycle.
      picture->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto me = weak.lock()) me->pushLoginVC();
      }));
    }
    scroll->addSubview(picture);
  }
  setView(scroll);
}

void UserGuideViewController::viewDidAppear(bool) { PageViewLog::begin(kPageName); }

void UserGuideViewController::viewDidDisappear(bool) { PageViewLog::end(kPageName); }

void UserGuideViewController::pushLoginVC() {
  auto guide = view();
  View::animate(
      1.0, [guide] { guide->setAlpha(0); },
      [](bool) {
        auto& single = Single::sharedSingle();
        auto config = single.systemConfig();
        const int count = config ? config->launchAppCount() : 0;
        std::shared_ptr<ViewController> root = single.mainTabBar;
        // Login needs both a count of 0 and the flag "YES"; without a configuration the tab bar is
        // chosen. The count is read before saveLaunchAppCount is called, so that call cannot
        // affect this choice.
        if (count == 0 && config && config->fristLogin() == "YES") root = single.loginNav;
        MainWindow::setRootViewController(root);
        if (config) config->saveLaunchAppCount();
      });
}

}  // namespace zorbe
