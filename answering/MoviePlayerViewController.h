#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ThinScreenViewController.h"

namespace zorbe {

// What the player tells its opener.
class MoviePlayerViewControllerDelegate {
 public:
  virtual ~MoviePlayerViewControllerDelegate() = default;
  // The slider value when the player closed, after its dismissal.
  virtual void movieFinished(double) {}
  // The pupil shares the lesson with friends; the player closes itself afterwards.
  virtual void shareMovieToMyFriendWithDictionary(nlohmann::ordered_json&) {}
};

// The full-screen player of a question's video lesson, presented modally by the answering screen.
class MoviePlayerViewController : public ThinScreenViewController {
 public:
  // The network form: one address played as the whole timeline.
  static std::shared_ptr<MoviePlayerViewController> initNetworkMoviePlayerViewControllerWithURL(
      const std::string& url, const std::string& title);
  std::string typeName() const override { return "MoviePlayerViewController"; }

  const std::string& movieURL() const { return movieURL_; }
  const std::vector<std::string>& movieURLList() const { return movieURLList_; }
  const std::string& movieTitle() const { return movieTitle_; }
  int mode = 0;  // 0 the network form, 1 the local forms
  std::weak_ptr<MoviePlayerViewControllerDelegate> delegate;
  std::string videoID;
  bool isPlaying = true;
  bool isFirstOpenPlayer = false;
  std::vector<double> itemTimeList;

 private:
  explicit MoviePlayerViewController(std::string title)
      : ThinScreenViewController(title, Kind::Presented), movieTitle_(std::move(title)) {}
  std::string movieURL_;
  std::vector<std::string> movieURLList_;
  std::string movieTitle_;
};

}  // namespace zorbe
