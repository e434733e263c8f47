#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

namespace zorbe::platform {

class View;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// Gesture recognisers. Touches do not exist here: a test or the shell fires a recogniser with
// the values a person's fingers would have produced, and the recogniser runs its action.
class GestureRecognizer {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  explicit GestureRecognizer(Action action = {}) : action_(std::move(action)) {}
  virtual ~GestureRecognizer() = default;
  virtual std::string typeName() const = 0;

  void addTarget(Action action) { action_ = std::move(action); }
  bool enabled = true;
  bool cancelsTouchesInView = true;
  // Optional: asked before the gesture begins.
  std::function<bool(GestureRecognizer&)> shouldBegin;

  GestureState state() const { return state_; }
  View* view() const { return view_; }
  Point locationInView(const View* view) const;  // null: the window
  void attachTo(View* view) { view_ = view; }

 protected:
  // Sets the state and runs the action; false when disabled or refused by shouldBegin.
  bool fire(GestureState state, Point location);

 private:
  Action action_;
  GestureState state_ = GestureState::Possible;
  View* view_ = nullptr;
  Point location_;  // in the recogniser's view
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string typeName() const override { return "TapGestureRecognizer"; }
  int numberOfTapsRequired = 1;
  int numberOfTouchesRequired = 1;
  bool tap(Point location) { return fire(GestureState::Ended, location); }
  bool tap();  // at the view's centre
};

enum SwipeDirection : unsigned { SwipeRight = 1, SwipeLeft = 2, SwipeUp = 4, SwipeDown = 8 };

class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string typeName() const override { return "SwipeGestureRecognizer"; }
  unsigned direction = SwipeRight;
  // Fires when `swiped` is among the recogniser's directions.
  bool swipe(SwipeDirection swiped);
};

class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string typeName() const override { return "PanGestureRecognizer"; }
  Point translationInView(const View*) const { return translation_; }
  void setTranslation(Point translation, const View*) { translation_ = translation; }
  Point velocityInView(const View*) const { return velocity_; }
  // One step of a pan: Began, then Changed with the translation so far, then Ended.
  bool pan(GestureState state, Point location, Point translation, Point velocity = {});
  // A whole pan from `start` by `delta` in `steps` Changed steps.
  bool panBy(Point start, Point delta, int steps = 4);

 private:
  Point translation_, velocity_;
};

class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string typeName() const override { return "LongPressGestureRecognizer"; }
  double minimumPressDuration = 0.5;
  // Began once the press has lasted long enough, then Ended.
  bool press(Point location);
};

class PinchGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;
  std::string typeName() const override { return "PinchGestureRecognizer"; }
  double scale = 1;
  double velocity = 0;
  bool pinch(GestureState state, double scaleValue, Point location = {});
};

}  // namespace zorbe::platform
