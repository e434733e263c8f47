/*
 * Keeps a tree in which a parent owns its children through shared pointers and each child points
 * back with a raw pointer; attach makes both links and removeFromSuperview cuts them. Position is
 * stored as centre, bounds and transform, and frames, hit tests and coordinate conversion are
 * derived from these. Layout and drawing are lazy: a flag marks the work, and layoutIfNeeded or
 * displayedCanvas clears it and does the work. Keyed animations are timers on the main run loop
 * that end in a callback, with no intermediate values computed.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

namespace zorbe::platform {
namespace {

// Atomic, so views built on different threads still get distinct serials; the first is 1, giving
// the id "v1".
std::atomic<unsigned long> nextSerial{1};

struct AnimationLog {
  bool on = false;
  std::vector<View::AnimationRecord> records;
};

AnimationLog& animations() {
  static AnimationLog log;
  return log;
}

nlohmann::ordered_json rectJson(Rect r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

// Laid out for apply(): x becomes c·x − s·y and y becomes s·x + c·y, so a quarter turn takes (1,
// 0) to about (0, 1).
AffineTransform AffineTransform::rotation(double radians) {
  double c = std::cos(radians), s = std::sin(radians);
  return {c, s, -s, c, 0, 0};
}

View::View() : serial_(nextSerial++) {}

View::View(Rect frame) : View() { setFrame(frame); }

// Children may outlive this view through other owners, so their raw back pointers are cleared.
// Running animations are cancelled without calling their didStop.
View::~View() {
  if (Application::shared().firstResponder() == this) Application::shared().setFirstResponder(nullptr);
  for (auto& [key, running] : animations_) RunLoop::main().cancelTimer(running.timer);
  for (auto& child : subviews_) child->superview_ = nullptr;
}

std::string View::id() const { return identifier_.empty() ? "v" + std::to_string(serial_) : identifier_; }

// Under a transform the frame is the box around the four transformed corners, taken relative to
// the centre. A 100 × 50 view centred at (100, 100) and turned a quarter has corners at about
// (±25, ±50), so its frame is about (75, 50, 50, 100).
Rect View::frame() const {
  Size s = bounds_.size;
  if (transform_.isIdentity()) return {center_.x - s.width / 2, center_.y - s.height / 2, s.width, s.height};
  double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
  for (Point corner : {Point{-s.width / 2, -s.height / 2}, Point{s.width / 2, -s.height / 2},
                       Point{-s.width / 2, s.height / 2}, Point{s.width / 2, s.height / 2}}) {
    Point p = transform_.apply(corner);
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  return {center_.x + minX, center_.y + minY, maxX - minX, maxY - minY};
}

// The bounds origin is kept, and the size is stored as given, before the transform applies.
void View::setFrame(Rect frame) {
  Size old = bounds_.size;
  center_ = {frame.midX(), frame.midY()};
  bounds_.size = frame.size;
  if (old != frame.size) {
    needsLayout_ = true;
    // Children follow the platform's autoresizing rules for the common masks.
    double dw = frame.width() - old.width, dh = frame.height() - old.height;
    for (auto& child : subviews_) {
      unsigned m = child->autoresizingMask;
      if (m == AutoresizingNone) continue;
      Rect f = child->frame();
      // A flexible width takes the whole difference, whatever the margins. When the parent widens
      // from 100 to 140, such a child grows by 40, while one with a flexible left and a fixed
      // right margin moves right by 40. With both margins flexible it stays where it is.
      if (m & AutoresizingFlexibleWidth)
        f.size.width += dw;
      else if ((m & AutoresizingFlexibleLeftMargin) && !(m & AutoresizingFlexibleRightMargin))
        f.origin.x += dw;
      if (m & AutoresizingFlexibleHeight)
        f.size.height += dh;
      else if ((m & AutoresizingFlexibleTopMargin) && !(m & AutoresizingFlexibleBottomMargin))
        f.origin.y += dh;
      // Recursion carries the change down: a child whose size changed resizes its own children in
      // turn.
      child->setFrame(f);
    }
  }
}

// Unlike setFrame, this does not resize the children, and moving just the origin asks for no
// layout.
void View::setBounds(Rect bounds) {
  if (bounds.size != bounds_.size) needsLayout_ = true;
  bounds_ = bounds;
}

// An animation already under this key is ended first, with didStop(false). The timer holds the
// view weakly, so it does not prolong its life. The view must already be owned by a shared_ptr;
// otherwise the weak pointer is empty and the timer would end nothing.
void View::addAnimation(const std::string& key, LayerAnimation animation) {
  removeAnimation(key);
  std::weak_ptr<View> weak = weak_from_this();
  TimerId timer = RunLoop::main().postDelayed(durationFromSeconds(animation.duration), [weak, key] {
    auto self = weak.lock();
    if (!self) return;
    auto it = self->animations_.find(key);
    if (it == self->animations_.end()) return;
    // The callback is moved out and the entry erased before the call, so didStop may add a new
    // animation under the same key without losing it.
    auto didStop = std::move(it->second.animation.didStop);
    self->animations_.erase(it);
    if (didStop) didStop(true);
  });
  animations_[key] = {std::move(animation), timer};
}

void View::removeAnimation(const std::string& key) {
  auto it = animations_.find(key);
  if (it == animations_.end()) return;
  RunLoop::main().cancelTimer(it->second.timer);
  auto didStop = std::move(it->second.animation.didStop);
  animations_.erase(it);
  if (didStop) didStop(false);
}

void View::removeAllAnimations() {
  // Works on a copy of the keys, since each removal alters the map and didStop may too; a key that
  // has gone meanwhile is ignored.
  for (const auto& key : animationKeys()) removeAnimation(key);
}

std::vector<std::string> View::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, running] : animations_) keys.push_back(key);
  return keys;
}

// The pointer is into the map, so it dies when the animation ends, is removed or is replaced.
const LayerAnimation* View::animationForKey(const std::string& key) const {
  auto it = animations_.find(key);
  return it == animations_.end() ? nullptr : &it->second.animation;
}

// The index counts positions before the move. For a view already in this parent, erasing it shifts
// later siblings down by one: moving A to index 2 in [A, B, C] erases it, lowers the index to 1
// and gives [B, A, C], still just before C. An index past the end is clamped to the end.
void View::attach(std::shared_ptr<View> view, std::size_t index) {
  if (!view || view.get() == this) return;
  Window* oldWindow = view->window();
  if (view->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t current = it - subviews_.begin();
    subviews_.erase(it);
    if (index > current) --index;
  } else {
    view->removeFromSuperview();
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + index, view);
  view->superview_ = this;
  view->didMoveToSuperview();
  if (view->window() != oldWindow) view->notifyMovedToWindow();
}

// Adding an existing child again moves it to the end, which is the front for hit tests.
void View::addSubview(std::shared_ptr<View> view) { attach(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) { attach(std::move(view), index); }

// If the sibling is not a child here, the search yields the list's size and the view goes to the
// end.
void View::insertSubviewBelow(std::shared_ptr<View> view, const View& sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &sibling; });
  attach(std::move(view), it - subviews_.begin());
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View& sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &sibling; });
  attach(std::move(view), it == subviews_.end() ? subviews_.size() : (it - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  // Read before the link is cut, because window() climbs through superview_.
  bool hadWindow = window() != nullptr;
  // The parent may hold the last reference, so this keeps the view alive through the callbacks
  // below.
  auto keep = shared_from_this();
  auto& siblings = parent->subviews_;
  siblings.erase(
      std::remove_if(siblings.begin(), siblings.end(), [this](auto& v) { return v.get() == this; }),
      siblings.end());
  superview_ = nullptr;
  didMoveToSuperview();
  if (hadWindow) notifyMovedToWindow();
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // Iterates over a copy, as a callback may add or remove subviews.
  for (auto& child : std::vector(subviews_)) child->notifyMovedToWindow();
}

void View::bringSubviewToFront(const View& view) {
  // This check guarantees that the search below finds the view, so its result can be dereferenced.
  if (view.superview_ != this) return;
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &view; });
  auto keep = *it;
  subviews_.erase(it);
  subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View& view) {
  if (view.superview_ != this) return;
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &view; });
  auto keep = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), keep);
}

std::shared_ptr<View> View::superviewPtr() const {
  return superview_ ? superview_->shared_from_this() : nullptr;
}

// A view counts as a descendant of itself.
bool View::isDescendantOf(const View& ancestor) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == &ancestor) return true;
  return false;
}

std::shared_ptr<View> View::viewWithTag(long wanted) {
  if (tag == wanted) return shared_from_this();
  for (auto& child : subviews_)
    if (auto found = child->viewWithTag(wanted)) return found;
  return nullptr;
}

// Climbs to the root, which counts only if it is a Window; a window is therefore its own window.
Window* View::window() const {
  const View* root = this;
  while (root->superview_) root = root->superview_;
  return dynamic_cast<Window*>(const_cast<View*>(root));
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before the call, so a request made during layoutSubviews survives for the next pass.
    needsLayout_ = false;
    layoutSubviews();
  }
  // Children come after their parent, so one resized by layoutSubviews is laid out in the same
  // pass. They are visited even when this view needed nothing.
  for (auto& child : std::vector(subviews_)) child->layoutIfNeeded();
}

void View::sizeToFit() {
  Size fit = sizeThatFits(bounds_.size);
  Rect f = frame();
  setFrame({f.x(), f.y(), fit.width, fit.height});
}

// Each step up subtracts the view's bounds origin and adds its frame origin; a transform counts
// only through that frame. For a child at (10, 60) in a root's subview with bounds origin (0, 50)
// and frame origin (0, 0), the child's point (0, 0) becomes (10, 60), then (10, 10). Both views
// must share a root for the result to mean anything.
Point View::convertPointToView(Point point, const View* other) const {
  // Up to the root in window coordinates, then down into `other`.
  auto toRoot = [](const View* v, Point p) {
    for (; v->superview_; v = v->superview_) {
      Rect f = v->frame();
      p = {p.x - v->bounds_.origin.x + f.x(), p.y - v->bounds_.origin.y + f.y()};
    }
    return p;
  };
  Point inRoot = toRoot(this, point);
  if (!other) return inRoot;
  Point otherOrigin = toRoot(other, {0, 0});
  return {inRoot.x - otherOrigin.x, inRoot.y - otherOrigin.y};
}

Rect View::convertRectToView(Rect rect, const View* other) const {
  Point p = convertPointToView(rect.origin, other);
  return {p.x, p.y, rect.width(), rect.height()};
}

// The right and bottom edges are excluded, so views that touch do not both claim the shared edge,
// and an empty view contains no point.
bool View::pointInside(Point point) const {
  return point.x >= bounds_.origin.x && point.y >= bounds_.origin.y &&
         point.x < bounds_.origin.x + bounds_.size.width && point.y < bounds_.origin.y + bounds_.size.height;
}

std::shared_ptr<View> View::hitTest(Point point) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01 || !pointInside(point)) return nullptr;
  // Later subviews lie in front, so the search runs backwards. A child that declines lets the
  // sibling behind it try, and this view takes the touch last.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    auto& child = *it;
    Rect f = child->frame();
    Point local{point.x - f.x() + child->bounds_.origin.x, point.y - f.y() + child->bounds_.origin.y};
    if (auto hit = child->hitTest(local)) return hit;
  }
  return shared_from_this();
}

bool View::isVisibleOnScreen() const {
  for (const View* v = this; v; v = v->superview_)
    if (v->hidden_ || v->alpha_ < 0.01) return false;
  return window() != nullptr;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  recognizer->attachTo(this);
  gestures_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
  std::erase_if(gestures_, [&](auto& g) { return g.get() == &recognizer; });
}

void View::drawRect(Canvas&, Rect) {}

const Canvas& View::displayedCanvas() {
  if (!canvas_) canvas_ = std::make_unique<Canvas>();
  if (needsDisplay_) {
    // Cleared before drawing, so a setNeedsDisplay made inside drawRect causes another drawing at
    // the next call. The same canvas is reused, so a reference returned earlier shows the new
    // content.
    needsDisplay_ = false;
    canvas_->clear();
    drawRect(*canvas_, bounds_);
  }
  return *canvas_;
}

// Properties at their defaults are left out, and ordered_json keeps the keys in the order written
// here, with subclass properties before the children.
nlohmann::ordered_json View::describe() const {
  nlohmann::ordered_json out;
  out["type"] = typeName();
  out["id"] = id();
  out["frame"] = rectJson(frame());
  if (!controllerType.empty()) out["controller"] = controllerType;
  if (tag != 0) out["tag"] = tag;
  if (hidden_) out["hidden"] = true;
  if (alpha_ != 1) out["alpha"] = alpha_;
  if (backgroundColor_.alpha > 0) out["backgroundColor"] = backgroundColor_.describe();
  if (layer.cornerRadius != 0) out["cornerRadius"] = layer.cornerRadius;
  if (layer.borderWidth != 0) out["border"] = {layer.borderWidth, layer.borderColor.describe()};
  if (!gestures_.empty()) {
    auto& list = out["gestures"] = nlohmann::ordered_json::array();
    for (auto& g : gestures_) list.push_back(g->typeName());
  }
  describeProperties(out);
  nlohmann::ordered_json children = nlohmann::ordered_json::array();
  for (auto& child : subviews_)
    if (describesChild(*child)) children.push_back(child->describe());
  if (!children.empty()) out["children"] = std::move(children);
  return out;
}

void View::describeProperties(nlohmann::ordered_json&) const {}

std::vector<std::shared_ptr<View>> View::findAll(const std::function<bool(const View&)>& match) {
  std::vector<std::shared_ptr<View>> found;
  std::function<void(View&)> walk = [&](View& v) {
    if (match(v)) found.push_back(v.shared_from_this());
    // The copy keeps the walk valid if match changes the tree.
    for (auto& child : std::vector(v.subviews_)) walk(*child);
  };
  walk(*this);
  return found;
}

std::shared_ptr<View> View::findById(const std::string& wanted) {
  auto all = findAll([&](const View& v) { return v.id() == wanted; });
  return all.empty() ? nullptr : all.front();
}

// The last match in parent-first order wins, so when a container and its child show the same text,
// the child is returned.
std::shared_ptr<View> View::findByText(const std::string& text) {
  auto all = findAll([&](const View& v) { return v.displayText() == text; });
  return all.empty() ? nullptr : all.back();
}

void View::animate(double duration, const std::function<void()>& changes,
                   std::function<void(bool finished)> completion, double delay, AnimationCurve curve) {
  // Logged before the changes run, so an animation started inside them is recorded after this one.
  if (animations().on) animations().records.push_back({duration, delay, curve});
  // The delay does not hold back the changes, only the completion: with duration 0.3 and delay 0.1
  // the changes apply now and the completion runs after 0.4 seconds.
  if (changes) changes();
  if (completion)
    RunLoop::main().postDelayed(durationFromSeconds(duration + delay),
                                [completion = std::move(completion)] { completion(true); });
}

void View::setRecordsAnimations(bool on) {
  animations().on = on;
  if (!on) animations().records.clear();
}

bool View::recordsAnimations() { return animations().on; }

// Returns the live list, so a caller that needs the records after clearing must copy them first.
const std::vector<View::AnimationRecord>& View::animationLog() { return animations().records; }

void View::clearAnimationLog() { animations().records.clear(); }

}  // namespace zorbe::platform
