/*
 * Gives the navigation stack's own view a white background once it has loaded.
 */
#include "app/DirectionNavigationController.h"

namespace zorbe {

void DirectionNavigationController::viewDidLoad() {
  NavigationController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::white());
}

}  // namespace zorbe
