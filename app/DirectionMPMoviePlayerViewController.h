#pragma once

#include <string>

#include "platform/kits/MoviePlayerViewController.h"

namespace zorbe {

// The platform's movie screen kept in landscape, logging its page views.
class DirectionMPMoviePlayerViewController : public platform::MoviePlayerViewController {
 public:
  static constexpr const char* kPageName = "视频播放页面";

  using MoviePlayerViewController::MoviePlayerViewController;
  std::string typeName() const override { return "DirectionMPMoviePlayerViewController"; }

  unsigned supportedInterfaceOrientations() const override { return platform::OrientationMaskLandscape; }

  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
};

}  // namespace zorbe
