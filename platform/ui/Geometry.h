/*
 * Plain value types for positions, sizes, rectangles and insets, held as doubles and compared
 * exactly, member by member.
 */
#pragma once

#include <cmath>

namespace zorbe::platform {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  // Half-open: the left and top edges count as inside, the right and bottom ones do not, so of two
  // adjoining rectangles only one contains a point on the shared edge. Rect(0, 0, 10, 10) contains
  // (0, 0) but not (10, 5).
  bool contains(Point p) const { return p.x >= x() && p.x < maxX() && p.y >= y() && p.y < maxY(); }
  bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// The phases of one finger on the screen (`View::touchHandler`, `Application::sendTouch`).
enum class TouchPhase { Began, Moved, Ended, Cancelled };

}  // namespace zorbe::platform
