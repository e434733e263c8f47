/*
 * Ties a movie player's recorded state to its screen's appearances: showing the screen plays when
 * autoplay is on, hiding it stops.
 */
#include "platform/kits/MoviePlayerViewController.h"

namespace zorbe::platform {

void MoviePlayerController::play() {
  prepared_ = true;
  state_ = MoviePlaybackState::Playing;
}

void MoviePlayerController::pause() {
  // Pausing a stopped player leaves it stopped.
  if (state_ == MoviePlaybackState::Playing) state_ = MoviePlaybackState::Paused;
}

void MoviePlayerController::stop() { state_ = MoviePlaybackState::Stopped; }

MoviePlayerViewController::MoviePlayerViewController(std::string contentURL)
    : player_(std::move(contentURL)) {}

void MoviePlayerViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Checked at each appearance, so a player stopped by disappearing starts again when the screen
  // returns.
  if (player_.shouldAutoplay) player_.play();
}

void MoviePlayerViewController::viewDidDisappear(bool animated) {
  player_.stop();
  ViewController::viewDidDisappear(animated);
}

}  // namespace zorbe::platform
