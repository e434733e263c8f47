#pragma once

#include <string>

#include "platform/kits/ZBarReaderViewController.h"

namespace zorbe {

// The QR-code scanner screen: zbar's reader kept in portrait, logging its page views.
class DirectionZBarReaderViewController : public platform::ZBarReaderViewController {
 public:
  static constexpr const char* kPageName = "扫描二维码页面";

  std::string typeName() const override { return "DirectionZBarReaderViewController"; }

  unsigned supportedInterfaceOrientations() const override { return platform::OrientationMaskPortrait; }
  // The older rotation query, which also accepts portrait upside down.
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) const;

  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
};

}  // namespace zorbe
