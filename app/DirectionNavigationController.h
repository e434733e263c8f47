/*
 * Declares the navigation controller that paints its view white on loading and answers two
 * separate rotation queries.
 */
#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

namespace zorbe {

// The navigation stack every screen is pushed on: white, portrait only.
class DirectionNavigationController : public platform::NavigationController {
 public:
  using NavigationController::NavigationController;
  std::string typeName() const override { return "DirectionNavigationController"; }
  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override { return platform::OrientationMaskPortrait; }
  // Wider than the mask above: upside-down portrait is accepted here too, while both landscape
  // orientations get false.
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const {
    return orientation == platform::InterfaceOrientation::Portrait ||
           orientation == platform::InterfaceOrientation::PortraitUpsideDown;
  }
};

}  // namespace zorbe
