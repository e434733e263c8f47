#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/kits/PlayerItem.h"

namespace zorbe::platform {

// The platform's media player of one current item. Its time moves on the main run loop's clock
// while it plays a ready item, and stops at the item's end, where kItemDidPlayToEndTimeNotification
// is posted with the item as its object. Seeks go to whole seconds within the item. Periodic time
// observers run on the main loop while the time moves and after each seek; each has a token that
// removes it. Main thread only.
class Player : public std::enable_shared_from_this<Player> {
 public:
  static constexpr const char* kItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

  static std::shared_ptr<Player> playerWithPlayerItem(std::shared_ptr<PlayerItem> item);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  const std::shared_ptr<PlayerItem>& currentItem() const { return item_; }
  // The new item (or none) starts at 0; the rate is kept.
  void replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item);

  void play();
  void pause();
  // 1 while playback is asked for, 0 when paused.
  double rate() const { return rate_; }
  // The position in the current item, seconds.
  double currentTime() const;

  // Goes to `seconds` cut to whole seconds and held within the item (within its length once that is
  // known, which an item not yet ready keeps waiting for); the completion runs on the
  // main loop (finished false when another seek or a new item came first).
  void seekToTime(double seconds, std::function<void(bool finished)> completion = {});

  using TimeObserverToken = std::uint64_t;
  TimeObserverToken addPeriodicTimeObserverForInterval(double seconds,
                                                       std::function<void(double time)> block);
  void removeTimeObserver(TimeObserverToken token);
  std::size_t timeObserverCount() const { return observers_.size(); }

 private:
  Player() = default;
  bool moving() const;
  void startClock();
  void stopClock();
  void reachEnd();
  void watchItem();
  void tellObservers();

  struct Observer {
    TimerId timer = 0;
    std::function<void(double)> block;
  };
  std::shared_ptr<PlayerItem> item_;
  PlayerItem::ObserverToken itemToken_ = 0;
  double rate_ = 0;
  double position_ = 0;  // at `since_` when moving, else now
  TimePoint since_{};
  bool clockRunning_ = false;
  TimerId endTimer_ = 0;
  std::uint64_t seekGeneration_ = 0;
  TimeObserverToken nextToken_ = 1;
  std::map<TimeObserverToken, Observer> observers_;
};

}  // namespace zorbe::platform
