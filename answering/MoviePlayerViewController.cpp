/*
 * Plays one or more video items as a single timeline under overlay bars that hide themselves. The
 * slider holds the position as a fraction of the summed length, and control runs both ways through
 * it: the periodic tick writes playback time into it, while skips, scrubbing, swipes and the
 * stored position write it first and then have scrubberIsScrolling turn it into an item and a
 * seek. gestureType 3 stops the tick from fighting a finger. popView saves the fraction, ends the
 * observations and sets closed_, which later callbacks check before acting.
 */
#include "answering/MoviePlayerViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "answering/DatabaseManager.h"
#include "app/AppSettings.h"
#include "app/Single.h"
#include "app/SystemConfig.h"
#include "content/User.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/MediaSettings.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/ProgressHUD.h"

namespace zorbe {

using platform::Button;
using platform::Color;
using platform::Control;
using platform::Picture;
using platform::Rect;
using platform::View;

namespace {

// The tick comes to 0.1 seconds, so the slider and the time labels are refreshed about ten times a
// second of playback.
constexpr double kBarHideDelay = 3.0, kBarAnimation = 0.25, kTickSeconds = 3.0 / 30;
constexpr double kTopBarHeight = 44, kBottomBarHeight = 72;
constexpr const char* kGuideShownKey = "isFirstOpenMoviePlayerViewController";
const Color kButtonTitleColor{0.01, 0.48, 0.98, 1};

std::shared_ptr<Button> pictureButton(Rect frame, const char* picture) {
  auto button = std::make_shared<Button>(frame);
  button->setImage(Picture::named(picture), platform::ControlStateNormal);
  return button;
}

std::shared_ptr<platform::Label> timeLabel(Rect frame, double size) {
  auto label = std::make_shared<platform::Label>(frame);
  label->font = platform::Font::system(size);
  label->textColor = Color::white();
  label->textAlignment = platform::TextAlignment::Center;
  label->setBackgroundColor(Color::clear());
  return label;
}

// The picture's stand-in in the screen text: what the player plays and where it is.
class PlayerLayerView : public View {
 public:
  PlayerLayerView(Rect frame, std::weak_ptr<platform::Player> player)
      : View(frame), player_(std::move(player)) {}
  std::string typeName() const override { return "PlayerLayer"; }
  std::string displayText() const override {
    // Held weakly so that this view does not prolong the player's life. The text is empty once the
    // player is gone or has no item.
    auto player = player_.lock();
    if (!player || !player->currentItem()) return "";
    return player->currentItem()->url() + " " + MoviePlayerViewController::timeText(player->currentTime());
  }

 private:
  std::weak_ptr<platform::Player> player_;
};

}  // namespace

std::shared_ptr<MoviePlayerViewController>
MoviePlayerViewController::initNetworkMoviePlayerViewControllerWithURL(const std::string& url,
                                                                       const std::string& title) {
  // The single address also becomes a list of one, so playback and seeking deal with movieURLList_
  // alone.
  auto player = std::shared_ptr<MoviePlayerViewController>(new MoviePlayerViewController(title));
  player->movieURL_ = url;
  player->movieURLList_ = {url};
  player->mode = 0;
  return player;
}

std::shared_ptr<MoviePlayerViewController>
MoviePlayerViewController::initLocalMoviePlayerViewControllerWithURL(const std::string& url,
                                                                     const std::string& title) {
  // Differs from the network form in mode only.
  auto player = initNetworkMoviePlayerViewControllerWithURL(url, title);
  player->mode = 1;
  return player;
}

std::shared_ptr<MoviePlayerViewController>
MoviePlayerViewController::initLocalMoviePlayerViewControllerWithURLList(const std::vector<std::string>& urls,
                                                                         const std::string& title) {
  // movieURL_ is not set in this form; the items come from the list, which may be empty.
  auto player = std::shared_ptr<MoviePlayerViewController>(new MoviePlayerViewController(title));
  player->movieURLList_ = urls;
  player->mode = 1;
  return player;
}

// Also covers a controller released without going through popView. After popView there is little
// left to undo.
MoviePlayerViewController::~MoviePlayerViewController() { endObservations(); }

// Works only while a shared_ptr owns the controller, so it must not be called from the constructor
// or the destructor.
std::shared_ptr<MoviePlayerViewController> MoviePlayerViewController::self() {
  return std::static_pointer_cast<MoviePlayerViewController>(shared_from_this());
}

std::string MoviePlayerViewController::timeText(double seconds) {
  // Fractions of a second are cut off, and negative, infinite or NaN input counts as 0. So 65.9
  // gives "01:05" and 3725 gives "1:02:05".
  const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
  char text[32];
  if (s / 3600 >= 1) {
    long long hour = (s / 3600) % 12;
    if (hour == 0) hour = 12;
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hour, (s / 60) % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02lld", (s / 60) % 60, s % 60);
  }
  return text;
}

std::shared_ptr<platform::PlayerItem> MoviePlayerViewController::makeItem(const std::string& url) const {
  // A factory, when set, replaces the normal way of making an item from an address.
  return itemFactory ? itemFactory(url) : platform::PlayerItem::playerItemWithURL(url);
}

// --- opening ---

void MoviePlayerViewController::viewDidLoad() {
  platform::Application::shared().statusBarHidden = true;
  view()->setBackgroundColor(Color::black());
  // Built from the portrait-time bounds, swapped.
  const Rect bounds = view()->bounds();
  // Taking the longer side as width works whichever way the bounds are turned: 320 by 568 gives W
  // 568 and H 320.
  const double W = std::max(bounds.width(), bounds.height()), H = std::min(bounds.width(), bounds.height());
  landscapeHeight_ = H;
  // The picture goes in first so that the bars and indicators added afterwards lie above it.
  createAvPlayer();
  buildBars(W, H);
  buildIndicators(W, H);
  scheduleHide();
  // Lifts the bars above the brightness and seek indicators. The guide is added later still, so it
  // covers the bars.
  view()->bringSubviewToFront(*topView);
  view()->bringSubviewToFront(*bottomView);

  std::weak_ptr<MoviePlayerViewController> weak = self();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::MediaSettings::kApplicationWillResignActiveNotification, nullptr,
                     [weak](const platform::Notification&) {
                       if (auto me = weak.lock()) me->applicationWillResignActive();
                     });
  center.addObserver(this, platform::MediaSettings::kApplicationDidBecomeActiveNotification, nullptr,
                     [weak](const platform::Notification&) {
                       if (auto me = weak.lock()) me->applicationDidBecomeActive();
                     });
  center.addObserver(this, platform::Player::kItemDidPlayToEndTimeNotification, nullptr,
                     [weak](const platform::Notification& n) {
                       if (auto me = weak.lock()) me->playerItemDidReachEnd(n.object);
                     });
  // Fingers on the picture (not on the bars' controls) seek, or change the volume or brightness.
  view()->touchHandler = [weak](platform::TouchPhase phase, platform::Point point) {
    auto me = weak.lock();
    if (!me) return;
    if (phase == platform::TouchPhase::Began) me->touchesBegan(point);
    if (phase == platform::TouchPhase::Moved) me->touchesMoved(point);
    // A cancelled touch is finished like a lifted one; otherwise gestureType would keep its value
    // and a seek gesture would leave the tick switched off.
    if (phase == platform::TouchPhase::Ended || phase == platform::TouchPhase::Cancelled)
      me->touchesEnded(point);
  };
  showGuideOnce(W, H);
  if (shareSheetFactory) {
    vbShareView = shareSheetFactory(*this);
    // The sheet is made ahead of time and put away until the share button calls for it. There may
    // be none, so its users check for null.
    if (vbShareView) vbShareView->dismiss();
  }
}

void MoviePlayerViewController::viewWillAppear(bool) {
  // Remembered because swipes change the brightness of the whole device; popView puts this value
  // back after closing.
  systemBrightness = platform::MediaSettings::shared().brightness();
}

void MoviePlayerViewController::createAvPlayer() {
  platform::MediaSettings::shared().setAudioCategory(platform::MediaSettings::kAudioSessionCategoryPlayback);
  // Must be sized before the items are made, since itemDurationKnown ignores an index outside the
  // list.
  itemTimeList.assign(movieURLList_.size(), 0);
  movieLength = 0;
  std::weak_ptr<MoviePlayerViewController> weak = self();
  for (std::size_t i = 0; i < movieURLList_.size(); ++i) {
    auto item = makeItem(movieURLList_[i]);
    // The captured index ties a duration to its place in the list, even if items become known in a
    // different order. Tokens are pushed in step with items_, which endObservations relies on.
    durationTokens_.push_back(item->addStatusObserver([weak, i](platform::PlayerItem& changed) {
      if (auto me = weak.lock()) me->itemDurationKnown(i, changed.duration());
    }));
    items_.push_back(item);
    // An item that has already left Unknown may have no further change to report, so its duration
    // is read at once.
    if (item->status() != platform::PlayerItemStatus::Unknown) itemDurationKnown(i, item->duration());
  }
  player = platform::Player::playerWithPlayerItem(items_.empty() ? nullptr : items_[0]);
  const Rect bounds = view()->bounds();
  playerLayer = std::make_shared<PlayerLayerView>(
      Rect{0, 0, std::max(bounds.width(), bounds.height()), std::min(bounds.width(), bounds.height())},
      player);
  // Lets touches pass through to the main view, whose handler interprets the gestures.
  playerLayer->setUserInteractionEnabled(false);
  view()->addSubview(playerLayer);
  player->play();
  currentPlayingItem = 0;
  // This is a second observer on the first item, next to the one for its duration. It follows the
  // current item and has its own token.
  observeCurrentItem();
  timeObserver_ = player->addPeriodicTimeObserverForInterval(kTickSeconds, [weak](double) {
    if (auto me = weak.lock()) me->updateTime();
  });
  // The waiting indicator stays until itemStatusChanged sees an item ready to play.
  platform::ProgressHUD::showHUDAddedTo(*view(), true);
  if (player->currentItem() && player->currentItem()->status() == platform::PlayerItemStatus::ReadyToPlay) {
    itemStatusChanged(*player->currentItem());
  }
}

void MoviePlayerViewController::buildBars(double W, double H) {
  std::weak_ptr<MoviePlayerViewController> weak = self();
  // Wraps a member function as a button handler that does nothing once the controller is gone.
  auto on = [weak](void (MoviePlayerViewController::*member)()) {
    return [weak, member](Control&) {
      if (auto me = weak.lock()) ((*me).*member)();
    };
  };

  topView = std::make_shared<View>(Rect{0, 0, W, kTopBarHeight});
  topView->setBackgroundColor(Color{0, 0, 0, 0.7});
  returnBtn = std::make_shared<Button>(Rect{0, 0, 50, kTopBarHeight});
  returnBtn->setTitle("返回");
  returnBtn->setTitleColor(kButtonTitleColor);
  returnBtn->addTarget(on(&MoviePlayerViewController::popView), platform::ControlEventTouchUpInside);
  topView->addSubview(returnBtn);
  shareBtn = std::make_shared<Button>(Rect{W - 50, 0, 50, kTopBarHeight});
  shareBtn->setTitle("分享");
  shareBtn->setTitleColor(kButtonTitleColor);
  shareBtn->addTarget(on(&MoviePlayerViewController::showShareView), platform::ControlEventTouchUpInside);
  topView->addSubview(shareBtn);
  titleLable = timeLabel({(W - 400) / 2, 0, 400, kTopBarHeight}, 17);
  titleLable->text = movieTitle_;
  topView->addSubview(titleLable);
  view()->addSubview(topView);

  bottomView = std::make_shared<View>(Rect{0, H - kBottomBarHeight, W, kBottomBarHeight});
  bottomView->setBackgroundColor(Color{0, 0, 0, 0.4});
  // Starts with the pause picture because createAvPlayer has already started playback.
  playBtn = pictureButton({W / 2 - 20, 1, 40, 40}, "pause_nor.png");
  playBtn->addTarget(on(&MoviePlayerViewController::pauseBtnClick), platform::ControlEventTouchUpInside);
  const double playX = W / 2 - 20;
  // The controls spread from the middle with gaps of 56. With W 568 the play button starts at 264,
  // the skips at 187 and 360, and the outer pair at 115 and 437.
  fastBackwardBtn = pictureButton({playX - 56 - 21, 13, 21, 16}, "fast_backward_nor.png");
  // fastAction tells the two skip buttons apart by tag: 1 goes back, 2 goes forward.
  fastBackwardBtn->tag = 1;
  fastForeardBtn = pictureButton({playX + 40 + 56, 13, 21, 16}, "fast_forward_nor.png");
  fastForeardBtn->tag = 2;
  for (const auto& skip : {fastBackwardBtn, fastForeardBtn}) {
    skip->addTarget(
        [weak](Control& sender) {
          if (auto me = weak.lock()) me->fastAction(static_cast<Button&>(sender));
        },
        platform::ControlEventTouchUpInside);
  }
  // The list form's previous and next buttons: shown disabled (nothing supplies a list).
  forwardBtn = pictureButton({fastForeardBtn->frame().maxX() + 56, 13, 16, 16}, "forward_disable.png");
  forwardBtn->setImage(Picture::named("forward_disable.png"), platform::ControlStateHighlighted);
  forwardBtn->tag = 1;
  backwardBtn = pictureButton({fastBackwardBtn->frame().x() - 56 - 16, 13, 16, 16}, "backward_disable.png");
  backwardBtn->setImage(Picture::named("backward_disable.png"), platform::ControlStateHighlighted);
  backwardBtn->tag = 2;
  for (const auto& button : {playBtn, fastBackwardBtn, fastForeardBtn, forwardBtn, backwardBtn}) {
    bottomView->addSubview(button);
  }
  currentLable = timeLabel({0, 42, 63, 20}, 13);
  remainingTimeLable = timeLabel({W - 63, 42, 63, 20}, 13);
  // Fills the space between the two 63-wide time labels, so it ends at W - 63, where the right
  // label begins.
  movieProgressSlider = std::make_shared<platform::Slider>(Rect{63, 42, W - 126, 20});
  movieProgressSlider->minimumTrackTintColor = Color::white();
  movieProgressSlider->thumbImage = Picture::named("progressThumb.png");
  movieProgressSlider->addTarget(on(&MoviePlayerViewController::scrubbingDidBegin),
                                 platform::ControlEventTouchDown);
  // Lifting the finger outside the slider has to end the scrub too, or gestureType would stay 3
  // and updateTime would stay idle.
  movieProgressSlider->addTarget(on(&MoviePlayerViewController::scrubbingDidEnd),
                                 platform::ControlEventTouchUpInside | platform::ControlEventTouchUpOutside);
  currentLable->text = timeText(0);
  remainingTimeLable->text = "-" + timeText(0);
  for (const auto& part :
       std::vector<std::shared_ptr<View>>{currentLable, movieProgressSlider, remainingTimeLable}) {
    bottomView->addSubview(part);
  }
  view()->addSubview(bottomView);
}

void MoviePlayerViewController::buildIndicators(double W, double H) {
  brightnessView = std::make_shared<platform::ImageView>(Rect{(W - 125) / 2, (H - 125) / 2, 125, 125});
  brightnessView->setImage(Picture::named("video_brightness_bg.png"));
  // Present from the start but transparent; a brightness swipe makes it visible and touchesEnded
  // fades it out.
  brightnessView->setAlpha(0);
  brightnessProgress = std::make_shared<platform::ProgressView>(Rect{(125 - 80) / 2.0, 95, 80, 10});
  brightnessProgress->trackImage = Picture::named("video_num_bg.png");
  brightnessProgress->progressImage = Picture::named("video_num_front.png");
  brightnessProgress->setProgress(platform::MediaSettings::shared().brightness());
  brightnessView->addSubview(brightnessProgress);
  view()->addSubview(brightnessView);

  progressTimeView = std::make_shared<View>(Rect{(W - 200) / 2, (H - 60) / 2, 200, 60});
  progressTimeView->setBackgroundColor(Color::clear());
  progressTimeLable_top = timeLabel({0, 0, 200, 30}, 25);
  progressTimeLable_bottom = timeLabel({0, 30, 200, 30}, 25);
  progressTimeView->addSubview(progressTimeLable_top);
  progressTimeView->addSubview(progressTimeLable_bottom);
  progressTimeView->setHidden(true);
  view()->addSubview(progressTimeView);
}

void MoviePlayerViewController::showGuideOnce(double W, double H) {
  auto& defaults = platform::UserDefaults::standard();
  if (defaults.boolForKey(kGuideShownKey)) return;
  guideButton = std::make_shared<Button>(Rect{0, 0, W, H});
  guideButton->contentMode = platform::ContentMode::ScaleAspectFill;
  // Chooses the picture by the longer side: 568 takes the first, 480 the second.
  guideButton->setImage(Picture::named(W > 500 ? "player_guide_1136.png" : "player_guide_960.png"));
  // The handler belongs to the button itself, so a strong capture would keep the button alive
  // after it is removed.
  std::weak_ptr<View> guide = guideButton;
  guideButton->addTarget(
      [guide](Control&) {
        if (auto button = guide.lock()) button->removeFromSuperview();
      },
      platform::ControlEventTouchDown);
  view()->addSubview(guideButton);
  // Recorded when the guide is shown, not when it is tapped away, so closing the player with the
  // guide still up also counts.
  defaults.setBool(kGuideShownKey, true);
  defaults.synchronize();
}

// --- items ---

void MoviePlayerViewController::observeCurrentItem() {
  if (!player || !player->currentItem()) return;
  std::weak_ptr<MoviePlayerViewController> weak = self();
  // There is room for one token, so whoever changes the current item removes the old observer
  // first and calls this afterwards.
  statusToken_ = player->currentItem()->addStatusObserver([weak](platform::PlayerItem& item) {
    if (auto me = weak.lock()) me->itemStatusChanged(item);
  });
}

void MoviePlayerViewController::itemDurationKnown(std::size_t index, double duration) {
  if (index >= itemTimeList.size()) return;
  // An unknown or endless duration counts as 0 and adds nothing to the total.
  itemTimeList[index] = std::isfinite(duration) && duration > 0 ? duration : 0;
  // Summed afresh instead of added to, so an item that reports twice is not counted twice. Lengths
  // of 60 and 40 give 100.
  movieLength = 0;
  for (double d : itemTimeList) movieLength += d;
}

void MoviePlayerViewController::itemStatusChanged(platform::PlayerItem& item) {
  if (closed_ || item.status() != platform::PlayerItemStatus::ReadyToPlay) return;
  platform::ProgressHUD::hideHUDForView(*view(), true);
  // Becomes true at the first ready item, so the stored position is applied once; a later item
  // just takes down the waiting indicator.
  if (isFirstOpenPlayer) return;
  setSliderValue(DatabaseManager::defaultDatabaseManager().getProgressByIdentifier(playRecordKey()));
  isFirstOpenPlayer = true;
  // The slider already holds the stored fraction, and ending a scrub that did not take place turns
  // it into a seek. A stored 0 seeks to the beginning.
  scrubbingDidEnd();
}

void MoviePlayerViewController::playerItemDidReachEnd(const void* item) {
  // Items are compared by address, so the end of an item that is no longer current is ignored.
  if (closed_ || !player || item != player->currentItem().get()) return;
  // The end of the last item closes the player, which also saves the position.
  if (currentPlayingItem + 1 >= items_.size()) {
    popView();
    return;
  }
  ++currentPlayingItem;
  // The token belongs to the item about to be replaced, so it is removed while that item is still
  // current.
  player->currentItem()->removeStatusObserver(statusToken_);
  player->replaceCurrentItemWithPlayerItem(items_[currentPlayingItem]);
  observeCurrentItem();
  if (isPlaying) player->play();
}

// --- time ---

void MoviePlayerViewController::setSliderValue(double value) {
  // The finite check comes first because clamp passes NaN through unchanged. Infinity also becomes
  // 0, not 1.
  movieProgressSlider->setValue(static_cast<float>(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0));
}

void MoviePlayerViewController::updateTime() {
  // During a seek gesture the slider belongs to the finger; a tick would pull it back to the
  // playing position.
  if (closed_ || gestureType == 3 || !player) return;
  double elapsed = player->currentTime();
  // The player reports time within the current item, so the lengths of the items before it are
  // added. With lengths 60 and 40, second 15 of the second item is 75, which puts the slider at
  // 0.75.
  for (std::size_t i = 0; i < currentPlayingItem && i < itemTimeList.size(); ++i) elapsed += itemTimeList[i];
  setSliderValue(movieLength > 0 ? elapsed / movieLength : 0);
  currentLable->text = timeText(elapsed);
  remainingTimeLable->text = "-" + timeText(movieLength - elapsed);
}

void MoviePlayerViewController::pauseBtnClick() {
  if (closed_) return;
  const bool wasPlaying = isPlaying;
  // isPlaying records what the user wants. The seek callback and the change to the next item
  // consult it before starting the player.
  isPlaying = !isPlaying;
  if (wasPlaying) {
    player->pause();
    playBtn->setImage(Picture::named("play_nor.png"));
  } else {
    player->play();
    playBtn->setImage(Picture::named("pause_nor.png"));
  }
}

void MoviePlayerViewController::applicationWillResignActive() {
  // Noted before pauseBtnClick flips isPlaying, so that coming back can tell this pause from one
  // the user made.
  resignedWhilePlaying_ = isPlaying;
  if (isPlaying) pauseBtnClick();
}

void MoviePlayerViewController::applicationDidBecomeActive() {
  if (resignedWhilePlaying_ && !isPlaying) pauseBtnClick();
  // Cleared so that a later activation does not restart a video the user has paused since.
  resignedWhilePlaying_ = false;
}

void MoviePlayerViewController::fastAction(Button& sender) {
  if (sender.tag == 1) movieProgressAdd(-5.0);
  if (sender.tag == 2) movieProgressAdd(5.0);
}

void MoviePlayerViewController::movieProgressAdd(double seconds) {
  // Without a known length the seconds cannot be turned into a fraction, and the division would be
  // by zero.
  if (movieLength <= 0) return;
  // In a 100-second timeline, 5 seconds move the slider by 0.05. setSliderValue stops the skip at
  // either end.
  setSliderValue(movieProgressSlider->value() + seconds / movieLength);
  scrubberIsScrolling();
}

void MoviePlayerViewController::scrubbingDidBegin() {
  gestureType = 3;
  // The starting point for the change shown in brackets by updateProfressTimeLable.
  ProgressBeginToMove = movieProgressSlider->value();
  progressTimeView->setHidden(false);
}

void MoviePlayerViewController::scrubbingDidEnd() {
  // Back to 0 so that updateTime takes the slider over again.
  gestureType = 0;
  progressTimeView->setHidden(true);
  scrubberIsScrolling();
}

void MoviePlayerViewController::scrubberIsScrolling() {
  // itemTimeList[0] is read below, so an empty list has to leave here.
  if (closed_ || movieLength <= 0 || items_.empty()) return;
  const double target = std::floor(movieLength * movieProgressSlider->value());
  // The item that holds the target; a target past the end is the last item's end.
  std::size_t i = 0;
  double end = itemTimeList[0];
  // end is the running sum of lengths. With items of 60 and 40 and the slider at 0.75, the target
  // 75 passes 60, so i becomes 1 and end 100. A target of exactly 60 stays in the first item.
  while (target > end && i + 1 < items_.size()) {
    ++i;
    end += itemTimeList[i];
  }
  // The item is exchanged only when the target lies in another one; a seek within the same item
  // keeps it and its observer.
  if (i != currentPlayingItem) {
    if (player->currentItem()) player->currentItem()->removeStatusObserver(statusToken_);
    player->replaceCurrentItemWithPlayerItem(items_[i]);
    currentPlayingItem = i;
    observeCurrentItem();
  }
  updateProfressTimeLable();
  std::weak_ptr<MoviePlayerViewController> weak = self();
  // end minus the item's length is where the item starts, so this is the time within it: 75 - (100
  // - 40) = 15. The min keeps the target from passing the last item's end.
  player->seekToTime(std::min(target, end) - (end - itemTimeList[i]), [weak](bool) {
    auto me = weak.lock();
    // The seek finishes later, when the user may have paused or closed the player, so both are
    // checked again before playing.
    if (me && !me->closed_ && me->isPlaying) me->player->play();
  });
}

void MoviePlayerViewController::updateProfressTimeLable() {
  const double value = movieProgressSlider->value();
  const double target = std::floor(movieLength * value);
  // With a 200-second timeline and a move from 0.25 to 0.5, the top label reads "01:40" and the
  // bottom one "[+ 00:50]".
  const double change = std::floor(movieLength * std::fabs(value - ProgressBeginToMove));
  progressTimeLable_top->text = timeText(target);
  progressTimeLable_bottom->text =
      std::string("[") + (value < ProgressBeginToMove ? "-" : "+") + " " + timeText(change) + "]";
}

// --- touches ---

void MoviePlayerViewController::touchesBegan(platform::Point) {
  // The point 0, 0 stands for no position yet. The first move then just stores its point, since
  // there is nothing to measure a step from.
  originalLocation = {0, 0};
  ProgressBeginToMove = movieProgressSlider->value();
}

void MoviePlayerViewController::touchesMoved(platform::Point p) {
  if (closed_) return;
  if (originalLocation == platform::Point{0, 0}) {
    originalLocation = p;
    return;
  }
  const double dx = p.x - originalLocation.x, dy = p.y - originalLocation.y;
  originalLocation = p;
  const double L = platform::Screen::mainScreen().bounds().height();
  // Judged from the latest step, not from the whole path; a tie counts as vertical.
  const bool vertical = std::fabs(dx) <= std::fabs(dy);
  // The first step that qualifies fixes the gesture until the finger lifts: 1 is volume near the
  // right edge, 2 brightness near the left edge, 3 seeking. A vertical step in the middle decides
  // nothing.
  if (gestureType == 0) {
    if (p.x > 0.8 * L && vertical) {
      gestureType = 1;
    } else if (p.x < 0.2 * L && vertical) {
      gestureType = 2;
    } else if (!vertical) {
      gestureType = 3;
      progressTimeView->setHidden(false);
    } else {
      return;
    }
  }
  if (gestureType == 3 && !vertical) {
    // Each sideways step moves the slider by a fixed 0.005, whatever its length. Playback stays
    // where it is until touchesEnded performs the seek.
    setSliderValue(movieProgressSlider->value() + (dx > 0 ? 0.005 : -0.005));
    updateProfressTimeLable();
  } else if (gestureType == 1 && p.x > 0.8 * L && vertical) {
    // y grows downward, so moving the finger down lowers the volume, and likewise the brightness
    // below.
    volumeAdd(dy > 0 ? -0.02 : 0.02);
  } else if (gestureType == 2 && p.x < 0.2 * L && vertical) {
    brightnessView->setAlpha(1);
    brightnessAdd(dy > 0 ? -0.02 : 0.02);
  }
}

void MoviePlayerViewController::touchesEnded(platform::Point p) {
  if (closed_) return;
  // No gesture was recognised, so this counts as a tap, which switches the bars unless it landed
  // within one of them.
  if (gestureType == 0) {
    if (!bottomView->frame().contains(p) && !topView->frame().contains(p)) toggleControlBar();
    return;
  }
  // Kept in a local because gestureType is reset before the seek, which lets the tick resume.
  const int type = gestureType;
  gestureType = 0;
  progressTimeView->setHidden(true);
  if (type == 3) {
    scrubberIsScrolling();
  } else if (brightnessView->alpha() != 0) {
    // The indicator may go away during the one-second fade, so the animation holds it weakly.
    std::weak_ptr<platform::ImageView> indicator = brightnessView;
    View::animate(1.0, [indicator] {
      if (auto view = indicator.lock()) view->setAlpha(0);
    });
  }
}

void MoviePlayerViewController::volumeAdd(double step) {
  auto& media = platform::MediaSettings::shared();
  media.setVolume(media.volume() + step);
}

void MoviePlayerViewController::brightnessAdd(double step) {
  auto& media = platform::MediaSettings::shared();
  media.setBrightness(media.brightness() + step);
  // Reads the brightness back so that the bar shows the value the device holds, not the one asked
  // for.
  brightnessProgress->setProgress(media.brightness());
}

// --- bars ---

bool MoviePlayerViewController::controlBarHidden() const { return topView->frame().y() < 0; }

void MoviePlayerViewController::scheduleHide() {
  std::weak_ptr<MoviePlayerViewController> weak = self();
  // The timer ids are kept so that endObservations can cancel those still waiting.
  hideTimers_.push_back(
      platform::RunLoop::main().postDelayed(platform::durationFromSeconds(kBarHideDelay), [weak] {
        if (auto me = weak.lock()) me->hidenControlBar();
      }));
}

void MoviePlayerViewController::hidenControlBar() {
  if (closed_) return;
  const double W = topView->frame().width(), H = landscapeHeight_;
  std::weak_ptr<MoviePlayerViewController> weak = self();
  View::animate(kBarAnimation, [weak, W, H] {
    auto me = weak.lock();
    if (!me) return;
    // Placing the top bar above the screen is also the record of being hidden: controlBarHidden
    // looks for a negative y. The bottom bar moves to H, just below the edge.
    me->topView->setFrame({0, -kTopBarHeight, W, kTopBarHeight});
    me->bottomView->setFrame({0, H, W, kBottomBarHeight});
  });
}

void MoviePlayerViewController::toggleControlBar() {
  // Hiding by tap needs no timer, while showing the bars starts a new three-second wait.
  if (!controlBarHidden()) {
    hidenControlBar();
    return;
  }
  const double W = topView->frame().width(), H = landscapeHeight_;
  std::weak_ptr<MoviePlayerViewController> weak = self();
  View::animate(kBarAnimation, [weak, W, H] {
    auto me = weak.lock();
    if (!me) return;
    me->topView->setFrame({0, 0, W, kTopBarHeight});
    me->bottomView->setFrame({0, H - kBottomBarHeight, W, kBottomBarHeight});
  });
  scheduleHide();
}

// --- sharing ---

void MoviePlayerViewController::showShareView() {
  platform::log::info("点击了分享按钮");
  if (vbShareView) vbShareView->show();
}

void MoviePlayerViewController::shareToNormal(int platformType) {
  std::string userID;
  // With nobody signed in the user part stays empty. User 12 and video 34 give a path of
  // /share/12-34-3.html.
  if (auto user = Single::sharedSingle().userInfo()) userID = user->userID;
  const std::string address = AppSettings::shared().webSiteHost() + "/share/" +
                              platform::Url::encode(userID) + "-" + platform::Url::encode(videoID) +
                              "-3.html";
  if (vbShareView) {
    vbShareView->shareWithTitle("e卓禾-移动学习利器！", "我在e卓禾给你分享了一个微课程，快来一起学习吧！",
                                "icon", address, platformType);
  }
}

void MoviePlayerViewController::shareToMyFriend() {
  if (closed_) return;
  if (vbShareView) vbShareView->dismiss();
  // The ordered form keeps the keys in the order they are added here.
  nlohmann::ordered_json friendShare = nlohmann::ordered_json::object();
  const auto config = Single::sharedSingle().systemConfig();
  friendShare["accessToken"] = config ? config->accessToken() : std::string();
  friendShare["TargetResourceID"] = "0";
  // The key is left out altogether when there is no video id, while the access token is sent as an
  // empty string when there is no configuration.
  if (!videoID.empty()) friendShare["ResourceID"] = videoID;
  friendShare["ResourceType"] = "3";
  // The opener gets the dictionary before popView starts the closing, so it hears of the share
  // ahead of movieFinished.
  if (auto opener = delegate.lock()) opener->shareMovieToMyFriendWithDictionary(friendShare);
  popView();
}

// --- closing ---

void MoviePlayerViewController::endObservations() {
  // Runs from popView and again from the destructor, so what it releases is cleared or checked to
  // make a second run harmless. It must not use self(), which fails during destruction.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  for (auto timer : hideTimers_) platform::RunLoop::main().cancelTimer(timer);
  hideTimers_.clear();
  if (player) {
    if (timeObserver_) player->removeTimeObserver(timeObserver_);
    timeObserver_ = 0;
    // The status observer is reached through the player's current item, so this has to happen
    // before popView empties the player.
    if (player->currentItem()) player->currentItem()->removeStatusObserver(statusToken_);
  }
  // Tokens and items match by index; the second bound skips the loop once the tokens have been
  // cleared.
  for (std::size_t i = 0; i < items_.size() && i < durationTokens_.size(); ++i) {
    items_[i]->removeStatusObserver(durationTokens_[i]);
  }
  durationTokens_.clear();
}

void MoviePlayerViewController::popView() {
  // Several paths lead here, such as the return button, the end of the last item and sharing to a
  // friend; the flag lets the first one through and saves one record.
  if (closed_) return;
  closed_ = true;
  // Taken from the slider while it still shows the last position. There is no slider if the view
  // was not loaded, and then 0 is stored.
  const double position = movieProgressSlider ? movieProgressSlider->value() : 0;
  DatabaseManager::defaultDatabaseManager().addPlayRecordWithIdentifier(playRecordKey(), position);
  endObservations();
  if (player) player->replaceCurrentItemWithPlayerItem(nullptr);
  platform::Application::shared().statusBarHidden = false;
  // A strong reference on purpose: the controller has to live until the dismissal has finished and
  // the completion has run.
  auto me = self();
  dismissViewControllerAnimated(true, [me, position] {
    me->player.reset();
    // Restores the brightness saved in viewWillAppear and then tells the opener, which receives
    // the same fraction that was stored.
    platform::MediaSettings::shared().setBrightness(me->systemBrightness);
    if (auto opener = me->delegate.lock()) opener->movieFinished(position);
  });
}

}  // namespace zorbe
