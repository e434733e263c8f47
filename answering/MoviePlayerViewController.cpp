#include "answering/MoviePlayerViewController.h"

namespace zorbe {

std::shared_ptr<MoviePlayerViewController>
MoviePlayerViewController::initNetworkMoviePlayerViewControllerWithURL(const std::string& url,
                                                                       const std::string& title) {
  auto player = std::shared_ptr<MoviePlayerViewController>(new MoviePlayerViewController(title));
  player->movieURL_ = url;
  player->movieURLList_ = {url};
  player->mode = 0;
  return player;
}

}  // namespace zorbe
