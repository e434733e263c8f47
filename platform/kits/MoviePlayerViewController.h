#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace zorbe::platform {

enum class MoviePlaybackState { Stopped, Playing, Paused, Interrupted, SeekingForward, SeekingBackward };

// The platform's movie player: a content address and a playback state. Nothing decodes video here;
// the player keeps what it was asked to do so that tests and the shell can read it.
class MoviePlayerController {
 public:
  explicit MoviePlayerController(std::string contentURL = {}) : contentURL(std::move(contentURL)) {}

  std::string contentURL;
  bool shouldAutoplay = true;

  void prepareToPlay() { prepared_ = true; }
  bool isPreparedToPlay() const { return prepared_; }
  void play();
  void pause();
  void stop();
  MoviePlaybackState playbackState() const { return state_; }

 private:
  bool prepared_ = false;
  MoviePlaybackState state_ = MoviePlaybackState::Stopped;
};

// The platform's full-screen movie screen around one player. When it appears the player starts
// (if it autoplays); when it disappears the player stops. Landscape and portrait, as the platform.
class MoviePlayerViewController : public ViewController {
 public:
  explicit MoviePlayerViewController(std::string contentURL = {});
  std::string typeName() const override { return "MoviePlayerViewController"; }

  MoviePlayerController& moviePlayer() { return player_; }

  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  unsigned supportedInterfaceOrientations() const override { return OrientationMaskAllButUpsideDown; }

 private:
  MoviePlayerController player_;
};

}  // namespace zorbe::platform
