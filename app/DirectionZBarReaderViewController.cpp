/*
 * Answers the scanner's older rotation query and reports the screen's visible time as a page view,
 * with begin on appearing and end on disappearing.
 */
#include "app/DirectionZBarReaderViewController.h"

#include "app/PageViewLog.h"

namespace zorbe {

using platform::InterfaceOrientation;

bool DirectionZBarReaderViewController::shouldAutorotateToInterfaceOrientation(
    InterfaceOrientation orientation) const {
  return orientation == InterfaceOrientation::Portrait ||
         orientation == InterfaceOrientation::PortraitUpsideDown;
}

void DirectionZBarReaderViewController::viewDidAppear(bool animated) {
  ZBarReaderViewController::viewDidAppear(animated);
  PageViewLog::begin(kPageName);
}

// Must use the same page name as viewDidAppear, so that the end matches its begin.
void DirectionZBarReaderViewController::viewDidDisappear(bool animated) {
  ZBarReaderViewController::viewDidDisappear(animated);
  PageViewLog::end(kPageName);
}

}  // namespace zorbe
