/*
 * Builds a plain screen whose header is its one subview and leaves the way in and out to the Kind
 * given at construction. viewDidLoad runs the one-time set-up and ties the back button to backVC.
 * The main tab bar is reached through the shared Single object, and a missing bar is skipped.
 */
#include "app/ThinScreenViewController.h"

#include "app/CustomTabBar.h"
#include "app/NavHeaderView.h"
#include "app/Single.h"
#include "platform/ui/NavigationController.h"

namespace zorbe {

ThinScreenViewController::ThinScreenViewController(std::string headerTitle, Kind kind) : kind_(kind) {
  title = std::move(headerTitle);
}

void ThinScreenViewController::viewDidLoad() {
  view()->setBackgroundColor(platform::Color::rgb255(241, 241, 241));
  navHeaderView = std::make_shared<NavHeaderView>();
  navHeaderView->titleLabel->text = title;
  if (kind_ != Kind::TabRoot) {
    navHeaderView->leftButton->setBackgroundImage(platform::Picture::named("back_n"));
    // The screen owns the header and its button, so a strong capture in the handler would keep the
    // screen alive.
    std::weak_ptr<ThinScreenViewController> weak =
        std::static_pointer_cast<ThinScreenViewController>(shared_from_this());
    navHeaderView->leftButton->addTarget(
        [weak](platform::Control&) {
          if (auto me = weak.lock()) me->backVC();
        },
        platform::ControlEventTouchUpInside);
    if (kind_ == Kind::Pushed) {
      if (auto bar = Single::sharedSingle().mainTabBar) bar->hideBar();
    }
  }
  view()->addSubview(navHeaderView);
}

// Runs at each appearance, unlike viewDidLoad, so a bar hidden by a pushed screen returns.
void ThinScreenViewController::viewWillAppear(bool) {
  if (kind_ == Kind::TabRoot) {
    if (auto bar = Single::sharedSingle().mainTabBar) bar->showBar();
  }
}

void ThinScreenViewController::backVC() {
  if (kind_ == Kind::Presented) {
    dismissViewControllerAnimated(true);
  } else if (auto nav = navigationController()) {
    nav->popViewControllerAnimated(true);
  }
}

}  // namespace zorbe
