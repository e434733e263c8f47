#pragma once

#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace zorbe {

// The introduction of the first launch: five full-screen pictures side by side in a paging scroll
// view. A pan on the last picture fades the guide out and puts the login stack or the main tab bar
// in its place.
class UserGuideViewController : public platform::ViewController {
 public:
  static constexpr int kPageCount = 5;
  std::string typeName() const override { return "UserGuideViewController"; }

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  unsigned supportedInterfaceOrientations() const override { return platform::OrientationMaskPortrait; }

  void pushLoginVC();
  // The picture name of page `page` on a screen `height` points tall; empty for other heights.
  static std::string pictureName(double height, int page);

  long index = 0;
};

}  // namespace zorbe
