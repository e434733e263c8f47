/*
 * Turns simulated gestures into action calls: taps, swipes, pans, presses and pinches all end in
 * `fire`, which may refuse, and otherwise records state and location before running the action.
 * Pans and pinches store their own values first, so the action can read them.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace zorbe::platform {

Point GestureRecognizer::locationInView(const View* other) const {
  if (!view_) return location_;
  return view_->convertPointToView(location_, other);
}

bool GestureRecognizer::fire(GestureState state, Point location) {
  if (!enabled) return false;
  // `shouldBegin` is asked at Began, or at an Ended that follows neither Began nor Changed, as in
  // a tap or swipe. The Ended that closes a running pan is not asked about.
  if ((state == GestureState::Began ||
       (state == GestureState::Ended && state_ != GestureState::Changed && state_ != GestureState::Began)) &&
      shouldBegin && !shouldBegin(*this)) {
    state_ = GestureState::Failed;
    return false;
  }
  state_ = state;
  location_ = location;
  if (action_) action_(*this);
  // Reset after the action, so that the next lone Ended is asked about again.
  if (state == GestureState::Ended || state == GestureState::Cancelled) state_ = GestureState::Possible;
  return true;
}

bool TapGestureRecognizer::tap() {
  Rect b = view() ? view()->bounds() : Rect{};
  return tap({b.midX(), b.midY()});
}

bool SwipeGestureRecognizer::swipe(SwipeDirection swiped) {
  if (!(direction & swiped)) return false;
  Rect b = view() ? view()->bounds() : Rect{};
  return fire(GestureState::Ended, {b.midX(), b.midY()});
}

bool PanGestureRecognizer::pan(GestureState state, Point location, Point translation, Point velocity) {
  translation_ = translation;
  velocity_ = velocity;
  return fire(state, location);
}

bool PanGestureRecognizer::panBy(Point start, Point delta, int steps) {
  if (!pan(GestureState::Began, start, {0, 0})) return false;
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // With a delta of 40 and 4 steps the translations are 10, 20, 30 and 40.
    double f = static_cast<double>(i) / steps;
    pan(GestureState::Changed, {start.x + delta.x * f, start.y + delta.y * f}, {delta.x * f, delta.y * f});
  }
  return pan(GestureState::Ended, {start.x + delta.x, start.y + delta.y}, delta);
}

bool LongPressGestureRecognizer::press(Point location) {
  if (!fire(GestureState::Began, location)) return false;
  return fire(GestureState::Ended, location);
}

bool PinchGestureRecognizer::pinch(GestureState state, double scaleValue, Point location) {
  scale = scaleValue;
  return fire(state, location);
}

}  // namespace zorbe::platform
