/*
 * Brackets the time the movie screen is visible with a page-view begin and end under the same page
 * name, after the base class's handling.
 */
#include "app/DirectionMPMoviePlayerViewController.h"

#include "app/PageViewLog.h"

namespace zorbe {

void DirectionMPMoviePlayerViewController::viewDidAppear(bool animated) {
  MoviePlayerViewController::viewDidAppear(animated);
  PageViewLog::begin(kPageName);
}

void DirectionMPMoviePlayerViewController::viewDidDisappear(bool animated) {
  MoviePlayerViewController::viewDidDisappear(animated);
  PageViewLog::end(kPageName);
}

}  // namespace zorbe
