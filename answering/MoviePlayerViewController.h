#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/kits/Player.h"
#include "platform/kits/PlayerItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/ViewController.h"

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

// The landscape share sheet the player shows over itself; the start-up supplies it.
class MoviePlayerShareSheet {
 public:
  virtual ~MoviePlayerShareSheet() = default;
  virtual void show() = 0;
  virtual void dismiss() = 0;
  virtual void shareWithTitle(const std::string& title, const std::string& content,
                              const std::string& iconName, const std::string& url, int platformType) = 0;
};

// The full-screen landscape player of a question's video lesson, presented modally by the answering
// screen, which it tells when it has closed. It plays the addresses of movieURLList as one timeline
// with a top bar (return, title, share) and a bottom bar (play and pause, five seconds back and
// forward, a position slider with the elapsed and the remaining time), takes finger moves on the
// picture for volume (right edge), brightness (left edge) and seeking (horizontal), resumes at the
// position stored for the lesson and stores it again when it closes. Item durations are learnt as
// the items become ready (never read on the main thread); while the length is unknown (0) the
// slider stays at 0 and skips and seeks do nothing. Main thread only.
class MoviePlayerViewController : public platform::ViewController {
 public:
  // The network form: one address played as the whole timeline.
  static std::shared_ptr<MoviePlayerViewController> initNetworkMoviePlayerViewControllerWithURL(
      const std::string& url, const std::string& title);
  // The local forms (nothing opens them): one file address, or a list played as one timeline.
  static std::shared_ptr<MoviePlayerViewController> initLocalMoviePlayerViewControllerWithURL(
      const std::string& url, const std::string& title);
  static std::shared_ptr<MoviePlayerViewController> initLocalMoviePlayerViewControllerWithURLList(
      const std::vector<std::string>& urls, const std::string& title);
  ~MoviePlayerViewController() override;
  std::string typeName() const override { return "MoviePlayerViewController"; }

  // The share sheet of each player, made when its view loads; unset, the share button shows nothing.
  static inline std::function<std::shared_ptr<MoviePlayerShareSheet>(MoviePlayerViewController&)>
      shareSheetFactory;
  // The media item of an address (tests script items); PlayerItem::playerItemWithURL unless set.
  static inline std::function<std::shared_ptr<platform::PlayerItem>(const std::string&)> itemFactory;

  const std::string& movieURL() const { return movieURL_; }
  const std::vector<std::string>& movieURLList() const { return movieURLList_; }
  const std::string& movieTitle() const { return movieTitle_; }
  int mode = 0;  // 0 the network form, 1 the local forms
  std::weak_ptr<MoviePlayerViewControllerDelegate> delegate;
  std::string videoID;
  bool isPlaying = true;
  bool isFirstOpenPlayer = false;
  std::vector<double> itemTimeList;  // each item's duration, 0 until known
  double movieLength = 0;
  std::size_t currentPlayingItem = 0;
  int gestureType = 0;  // 0 none, 1 volume, 2 brightness, 3 seek
  double ProgressBeginToMove = 0;
  platform::Point originalLocation{0, 0};
  double systemBrightness = 0;
  // The key of the lesson's play record: its resource id when known, else its address.
  std::string playRecordKey() const {
    if (!videoID.empty()) return videoID;
    return movieURL_.empty() && !movieURLList_.empty() ? movieURLList_.front() : movieURL_;
  }

  std::shared_ptr<platform::Player> player;
  std::shared_ptr<platform::View> topView, bottomView, progressTimeView, playerLayer;
  std::shared_ptr<platform::Button> returnBtn, shareBtn, playBtn, backwardBtn, forwardBtn, fastBackwardBtn,
      fastForeardBtn, guideButton;
  std::shared_ptr<platform::Label> titleLable, currentLable, remainingTimeLable, progressTimeLable_top,
      progressTimeLable_bottom;
  std::shared_ptr<platform::Slider> movieProgressSlider;
  std::shared_ptr<platform::ImageView> brightnessView;
  std::shared_ptr<platform::ProgressView> brightnessProgress;
  std::shared_ptr<MoviePlayerShareSheet> vbShareView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  unsigned supportedInterfaceOrientations() const override { return platform::OrientationMaskLandscapeRight; }
  bool prefersStatusBarHidden() const override { return true; }

  void popView();
  void pauseBtnClick();
  void fastAction(platform::Button& sender);
  void movieProgressAdd(double seconds);
  void scrubbingDidBegin();
  void scrubbingDidEnd();
  void scrubberIsScrolling();
  void showShareView();
  void shareToNormal(int platformType);
  void shareToMyFriend();
  void volumeAdd(double step);
  void brightnessAdd(double step);
  void hidenControlBar();
  // The bars shown or hidden, animated; shown bars hide again 3 s later.
  void toggleControlBar();
  bool controlBarHidden() const;
  // The periodic update of the slider and the two time labels.
  void updateTime();

  // Touches on the picture (the player's view), in its coordinates.
  void touchesBegan(platform::Point point);
  void touchesMoved(platform::Point point);
  void touchesEnded(platform::Point point);

  // "mm:ss", or "h:mm:ss" (12-hour hour) from an hour on; fractions cut off, negatives as 0.
  static std::string timeText(double seconds);

  // The application's active state: resigning pauses a playing lesson, returning plays it again.
  void applicationWillResignActive();
  void applicationDidBecomeActive();
  bool isClosed() const { return closed_; }

 private:
  explicit MoviePlayerViewController(std::string title) : movieTitle_(std::move(title)) {}
  std::shared_ptr<MoviePlayerViewController> self();
  void createAvPlayer();
  void buildBars(double W, double H);
  void buildIndicators(double W, double H);
  void showGuideOnce(double W, double H);
  std::shared_ptr<platform::PlayerItem> makeItem(const std::string& url) const;
  void observeCurrentItem();
  void itemStatusChanged(platform::PlayerItem& item);
  void itemDurationKnown(std::size_t index, double duration);
  void playerItemDidReachEnd(const void* item);
  void updateProfressTimeLable();
  void setSliderValue(double value);
  void scheduleHide();
  void endObservations();

  std::string movieURL_;
  std::vector<std::string> movieURLList_;
  std::string movieTitle_;
  std::vector<std::shared_ptr<platform::PlayerItem>> items_;
  std::vector<platform::PlayerItem::ObserverToken> durationTokens_;
  platform::PlayerItem::ObserverToken statusToken_ = 0;
  platform::Player::TimeObserverToken timeObserver_ = 0;
  std::vector<platform::TimerId> hideTimers_;
  double landscapeHeight_ = 320;
  bool closed_ = false;
  bool resignedWhilePlaying_ = false;
};

}  // namespace zorbe
