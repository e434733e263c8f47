#include "app/DirectionZBarReaderViewController.h"

#include "platform/kits/UsageStatistics.h"

namespace zorbe {

using platform::InterfaceOrientation;
using platform::UsageStatistics;

bool DirectionZBarReaderViewController::shouldAutorotateToInterfaceOrientation(
    InterfaceOrientation orientation) const {
  return orientation == InterfaceOrientation::Portrait ||
         orientation == InterfaceOrientation::PortraitUpsideDown;
}

void DirectionZBarReaderViewController::viewDidAppear(bool animated) {
  ZBarReaderViewController::viewDidAppear(animated);
  UsageStatistics::first().beginLogPageView(kPageName);
  UsageStatistics::second().beginLogPageView(kPageName);
}

void DirectionZBarReaderViewController::viewDidDisappear(bool animated) {
  ZBarReaderViewController::viewDidDisappear(animated);
  UsageStatistics::first().endLogPageView(kPageName);
  UsageStatistics::second().endLogPageView(kPageName);
}

}  // namespace zorbe
