#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace zorbe::platform {

class Canvas;
class GestureRecognizer;
class Window;

struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static AffineTransform identity() { return {}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double radians);
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  bool isIdentity() const { return *this == AffineTransform{}; }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool operator==(const AffineTransform&) const = default;
};

// A key-frame or basic animation added to a view's layer under a key. Its stop callback runs when
// it ends on the clock (finished) or when it is removed (not finished).
struct LayerAnimation {
  std::string keyPath;           // "transform.scale", "position.y", "opacity", ...
  std::vector<double> values;    // key-frame values
  std::vector<double> keyTimes;  // 0..1, one per value
  std::vector<std::string> timingFunctions;
  double duration = 0;
  std::function<void(bool finished)> didStop;
};

// The layer properties a view carries.
struct Layer {
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::black();
  bool masksToBounds = false;
  double shadowRadius = 3;
  double shadowOpacity = 0;
  Size shadowOffset{0, -3};
  Color shadowColor = Color::black();
  std::optional<Rect> shadowPath;  // the outline's bounds (with cornerRadius)
};

enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right
};

enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1 << 0,
  AutoresizingFlexibleWidth = 1 << 1,
  AutoresizingFlexibleRightMargin = 1 << 2,
  AutoresizingFlexibleTopMargin = 1 << 3,
  AutoresizingFlexibleHeight = 1 << 4,
  AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// The base of the view tree. Geometry is kept as the platform keeps it (centre, bounds and
// transform; the frame is derived). Every view has a stable id ("v17", or the identifier a screen
// gives it) and describes itself as plain data, which tests and the shell read.
class View : public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(Rect frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  template <typename T = View, typename... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
  }

  // Identity.
  std::string id() const;
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  virtual std::string typeName() const { return "View"; }
  long tag = 0;
  // The type of the controller whose view this is (empty for other views).
  std::string controllerType;

  // Geometry.
  Rect frame() const;
  void setFrame(Rect frame);
  Rect bounds() const { return bounds_; }
  void setBounds(Rect bounds);
  Point center() const { return center_; }
  void setCenter(Point center) { center_ = center; }
  AffineTransform transform() const { return transform_; }
  void setTransform(AffineTransform transform) { transform_ = transform; }
  unsigned autoresizingMask = AutoresizingNone;

  // Appearance.
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Color color) { backgroundColor_ = color; }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha) { alpha_ = alpha; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool opaque = true;
  bool clipsToBounds() const { return layer.masksToBounds; }
  void setClipsToBounds(bool clips) { layer.masksToBounds = clips; }
  ContentMode contentMode = ContentMode::ScaleToFill;
  Layer layer;
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool exclusiveTouch = false;
  // Raw touches of a finger that went down on this view or on a subview that follows none
  // (`Application::sendTouch`), the point in this view's coordinates. Unset: the view follows
  // no finger and the touches go to its superview.
  std::function<void(TouchPhase, Point)> touchHandler;

  // Layer animations.
  void addAnimation(const std::string& key, LayerAnimation animation);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  std::vector<std::string> animationKeys() const;
  const LayerAnimation* animationForKey(const std::string& key) const;

  // The tree.
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void insertSubviewBelow(std::shared_ptr<View> view, const View& sibling);
  void insertSubviewAbove(std::shared_ptr<View> view, const View& sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View& view);
  void sendSubviewToBack(const View& view);
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  View* superview() const { return superview_; }
  std::shared_ptr<View> superviewPtr() const;
  bool isDescendantOf(const View& ancestor) const;
  // This view or the nearest subview (depth first) with the tag.
  std::shared_ptr<View> viewWithTag(long tag);
  // The window this view is in (null when it is not in one).
  Window* window() const;
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}

  // Layout.
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  virtual Size sizeThatFits(Size) const { return bounds_.size; }
  void sizeToFit();

  // Coordinates.
  Point convertPointToView(Point point, const View* other) const;  // other null: the window
  Rect convertRectToView(Rect rect, const View* other) const;
  bool pointInside(Point point) const;
  // The deepest view that takes touches at `point` (this view's coordinates).
  virtual std::shared_ptr<View> hitTest(Point point);
  // Whether this view and all its ancestors are shown (not hidden, visible alpha).
  bool isVisibleOnScreen() const;

  // Gestures.
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // Drawing: a view that draws records its commands on a canvas.
  virtual bool drawsContent() const { return false; }
  virtual void drawRect(Canvas& canvas, Rect rect);
  void setNeedsDisplay() { needsDisplay_ = true; }
  // The canvas of the last drawing (drawn now when needed).
  const Canvas& displayedCanvas();

  // Description.
  nlohmann::ordered_json describe() const;
  // What a person reads on the view and the picture it shows (for finding views).
  virtual std::string displayText() const { return {}; }
  virtual std::string pictureName() const { return {}; }
  // All views of this subtree (this one first) for which `match` is true.
  std::vector<std::shared_ptr<View>> findAll(const std::function<bool(const View&)>& match);
  std::shared_ptr<View> findById(const std::string& id);
  std::shared_ptr<View> findByText(const std::string& text);

  // Animations of view properties: changes are made at once; the completion runs after the
  // duration on the main run loop's clock.
  static void animate(double duration, const std::function<void()>& changes,
                      std::function<void(bool finished)> completion = {}, double delay = 0,
                      AnimationCurve curve = AnimationCurve::EaseInOut);
  struct AnimationRecord {
    double duration, delay;
    AnimationCurve curve;
  };
  // The animations started while the log is on, for tests that read durations and curves. The log
  // is off unless a test turns it on, so the running program keeps nothing; turning it off empties it.
  static void setRecordsAnimations(bool on);
  static bool recordsAnimations();
  static const std::vector<AnimationRecord>& animationLog();
  static void clearAnimationLog();

 protected:
  // Subclasses add their own properties to the description.
  virtual void describeProperties(nlohmann::ordered_json& out) const;
  // Whether a subview appears in the description (buttons leave out their own label and picture).
  virtual bool describesChild(const View&) const { return true; }

 private:
  void attach(std::shared_ptr<View> view, std::size_t index);
  void notifyMovedToWindow();

  std::string identifier_;
  unsigned long serial_;
  Point center_;
  Rect bounds_;
  AffineTransform transform_;
  Color backgroundColor_ = Color::clear();
  double alpha_ = 1;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  bool needsLayout_ = true;
  bool needsDisplay_ = true;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  struct RunningAnimation {
    LayerAnimation animation;
    TimerId timer;
  };
  std::map<std::string, RunningAnimation> animations_;
  std::unique_ptr<Canvas> canvas_;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace zorbe::platform
