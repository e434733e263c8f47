/*
 * Simulates playback by arithmetic on the main loop's clock. While the clock runs, the time is
 * `position_` plus what has passed since `since_`, and one timer waits for the item's end;
 * stopping folds the passed time back into `position_`. Play, seeks, item changes and the item's
 * status change all go through startClock, which does nothing until the player can move.
 */
#include "platform/kits/Player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace zorbe::platform {

namespace {
RunLoop& loop() { return RunLoop::main(); }
double secondsBetween(TimePoint from, TimePoint to) {
  return std::chrono::duration<double>(to - from).count();
}
}  // namespace

std::shared_ptr<Player> Player::playerWithPlayerItem(std::shared_ptr<PlayerItem> item) {
  std::shared_ptr<Player> player(new Player());
  // Needs the shared_ptr made first: the callbacks set up here take weak_from_this.
  player->replaceCurrentItemWithPlayerItem(std::move(item));
  return player;
}

Player::~Player() {
  stopClock();
  for (auto& [token, observer] : observers_) loop().cancelTimer(observer.timer);
  if (item_) item_->removeStatusObserver(itemToken_);
}

bool Player::moving() const {
  return rate_ > 0 && item_ && item_->status() == PlayerItemStatus::ReadyToPlay && item_->duration() > 0 &&
         position_ < item_->duration();
}

double Player::currentTime() const {
  if (!clockRunning_) return position_;
  const double moved = position_ + secondsBetween(since_, loop().clock()->now());
  // Capped because the end timer may fire a little late.
  return item_ ? std::min(moved, item_->duration()) : moved;
}

void Player::startClock() {
  // A repeated play leaves `since_` alone, so no passed time is lost.
  if (clockRunning_ || !moving()) return;
  clockRunning_ = true;
  since_ = loop().clock()->now();
  std::weak_ptr<Player> weak = weak_from_this();
  // With a duration of 10 and a position of 4, the end timer is set for 6 seconds.
  endTimer_ = loop().postDelayed(durationFromSeconds(item_->duration() - position_), [weak] {
    if (auto me = weak.lock()) me->reachEnd();
  });
}

void Player::stopClock() {
  if (!clockRunning_) return;
  // Must come before the flag is cleared, since currentTime counts passed time only while the
  // clock runs.
  position_ = currentTime();
  clockRunning_ = false;
  loop().cancelTimer(endTimer_);
  endTimer_ = 0;
}

void Player::reachEnd() {
  endTimer_ = 0;
  // Set exactly to the end, so moving() is false and another play does not start the clock. The
  // rate stays 1, so a seek back resumes by itself.
  position_ = item_->duration();
  clockRunning_ = false;
  tellObservers();
  auto item = item_;  // the notification's observers may replace the item
  NotificationCenter::defaultCenter().post(kItemDidPlayToEndTimeNotification, item.get());
}

void Player::watchItem() {
  if (!item_) return;
  std::weak_ptr<Player> weak = weak_from_this();
  itemToken_ = item_->addStatusObserver([weak](PlayerItem& item) {
    auto me = weak.lock();
    if (!me) return;
    // A seek made before the length was known is cut here, before startClock works out the time
    // left: 30 in an item of 12 seconds becomes 12.
    me->position_ = std::min(me->position_, item.duration());
    me->startClock();
  });
}

void Player::replaceCurrentItemWithPlayerItem(std::shared_ptr<PlayerItem> item) {
  // Done while the old item is still in place, because its duration caps the time.
  stopClock();
  // Makes completions of seeks still pending report false.
  ++seekGeneration_;
  if (item_) item_->removeStatusObserver(itemToken_);
  item_ = std::move(item);
  position_ = 0;
  watchItem();
  // Starts an item that is already ready; one still unknown is started by the status observer.
  startClock();
}

void Player::play() {
  rate_ = 1;
  startClock();
}

void Player::pause() {
  stopClock();
  rate_ = 0;
}

void Player::seekToTime(double seconds, std::function<void(bool)> completion) {
  // In a ready item of 10.5 seconds, 12.7 is cut to 12 and then held to 10.5. Negative and
  // non-finite times go to 0.
  double target = std::isfinite(seconds) ? std::max(0.0, std::floor(seconds)) : 0;
  // Held within the item once its length is known; until then the position waits for it.
  if (!item_) {
    target = 0;
  } else if (item_->status() != PlayerItemStatus::Unknown) {
    target = std::min(target, item_->duration());
  }
  stopClock();
  position_ = target;
  const auto generation = ++seekGeneration_;
  startClock();
  std::weak_ptr<Player> weak = weak_from_this();
  loop().post([weak, generation, completion = std::move(completion)] {
    auto me = weak.lock();
    // Only the latest seek finishes: a newer seek or item has raised the generation. The
    // completion still runs, with false, when the player is gone.
    const bool finished = me && me->seekGeneration_ == generation;
    if (me && finished) me->tellObservers();
    if (completion) completion(finished);
  });
}

Player::TimeObserverToken Player::addPeriodicTimeObserverForInterval(double seconds,
                                                                     std::function<void(double)> block) {
  const auto token = nextToken_++;
  std::weak_ptr<Player> weak = weak_from_this();
  Observer observer;
  observer.block = std::move(block);
  observer.timer = loop().scheduleTimer(durationFromSeconds(seconds), true, [weak, token] {
    auto me = weak.lock();
    // The timer goes on repeating during a pause; its ticks are ignored until the clock runs.
    if (!me || !me->clockRunning_) return;
    auto it = me->observers_.find(token);
    if (it == me->observers_.end()) return;
    // Called through a copy, as the block may remove its own token and so destroy the stored
    // function.
    auto block = it->second.block;
    block(me->currentTime());
  });
  observers_.emplace(token, std::move(observer));
  return token;
}

void Player::removeTimeObserver(TimeObserverToken token) {
  auto it = observers_.find(token);
  if (it == observers_.end()) return;
  loop().cancelTimer(it->second.timer);
  observers_.erase(it);
}

void Player::tellObservers() {
  // Walks copied tokens and looks each up again, so blocks may add or remove observers on the way.
  std::vector<TimeObserverToken> tokens;
  for (const auto& [token, observer] : observers_) tokens.push_back(token);
  for (auto token : tokens) {
    auto it = observers_.find(token);
    if (it == observers_.end()) continue;
    auto block = it->second.block;
    block(currentTime());
  }
}

}  // namespace zorbe::platform
