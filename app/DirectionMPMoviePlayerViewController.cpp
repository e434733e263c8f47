#include "app/DirectionMPMoviePlayerViewController.h"

#include "platform/kits/UsageStatistics.h"

namespace zorbe {

using platform::UsageStatistics;

void DirectionMPMoviePlayerViewController::viewDidAppear(bool animated) {
  MoviePlayerViewController::viewDidAppear(animated);
  UsageStatistics::first().beginLogPageView(kPageName);
  UsageStatistics::second().beginLogPageView(kPageName);
}

void DirectionMPMoviePlayerViewController::viewDidDisappear(bool animated) {
  MoviePlayerViewController::viewDidDisappear(animated);
  UsageStatistics::first().endLogPageView(kPageName);
  UsageStatistics::second().endLogPageView(kPageName);
}

}  // namespace zorbe
