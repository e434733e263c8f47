#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace zorbe::platform {

class View;
class Window;

enum InterfaceOrientationMask : unsigned {
  OrientationMaskPortrait = 1 << 1,
  OrientationMaskPortraitUpsideDown = 1 << 2,
  OrientationMaskLandscapeRight = 1 << 3,
  OrientationMaskLandscapeLeft = 1 << 4,
  OrientationMaskLandscape = OrientationMaskLandscapeLeft | OrientationMaskLandscapeRight,
  OrientationMaskAll = OrientationMaskPortrait | OrientationMaskPortraitUpsideDown | OrientationMaskLandscape,
  OrientationMaskAllButUpsideDown = OrientationMaskPortrait | OrientationMaskLandscape,
};

enum class InterfaceOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4
};

enum class StatusBarStyle { Default, LightContent };

// The kind of a motion of the device, with the phone platform's values.
enum class EventSubtype { None = 0, MotionShake = 1 };
// Where a motion is: it began, it ended, or the platform gave it up (a call came in).
enum class MotionPhase { Began, Ended, Cancelled };

// The main screen. Tests choose its size (320 x 568 unless told otherwise).
class Screen {
 public:
  static Screen& mainScreen();
  Rect bounds() const { return bounds_; }
  void setSize(Size size) { bounds_ = {0, 0, size.width, size.height}; }
  double scale = 2;

 private:
  Rect bounds_{0, 0, 320, 568};
};

// The device: the platform's system version text ("7.0" unless told otherwise).
class Device {
 public:
  static Device& currentDevice();
  std::string systemVersion = "7.0";
  std::string model = "iPhone";
  bool cameraAvailable = false;
};

// The application's user-interface state: its windows in level order, the key window, the first
// responder, the status bar and the interface orientation. Main thread only.
class Application {
 public:
  static Application& shared();

  // The shown windows, lowest level first (among equal levels, the one shown later is higher).
  std::vector<std::shared_ptr<Window>> windows();
  std::shared_ptr<Window> keyWindow();
  void setKeyWindow(Window* window);
  void addWindow(Window* window);
  void removeWindow(Window* window);
  // Lays out every shown window (what the platform does once per loop turn).
  void layoutWindows();

  View* firstResponder() const { return firstResponder_; }
  void setFirstResponder(View* view) { firstResponder_ = view; }

  bool statusBarHidden = false;
  StatusBarStyle statusBarStyle = StatusBarStyle::Default;
  InterfaceOrientation orientation = InterfaceOrientation::Portrait;
  int applicationIconBadgeNumber = 0;
  // Addresses the application asked the platform to open ("tel://...").
  std::vector<std::string> openedURLs;
  bool openURL(const std::string& url) {
    openedURLs.push_back(url);
    return true;
  }

  // Turns the device: asks the key window's root controller whether it turns and tells it.
  bool rotateTo(InterfaceOrientation orientation);
  // A motion of the device (a shake): told to the controller of the visible screen, the key
  // window's root followed down through what each presents, the top of a navigation stack and the
  // chosen tab. False when no window shows a controller.
  bool sendMotion(MotionPhase phase, EventSubtype subtype);
  // One finger's raw touch at `point` in window coordinates. A finger that goes down on the
  // highest window that takes it belongs to the nearest view from the one under it upwards that
  // follows touches (`View::touchHandler`), unless a control, a text input or a scroll view comes
  // first (it takes the finger); its later phases go to that same view until it ends or is cancelled. False
  // when no view follows the finger.
  bool sendTouch(TouchPhase phase, Point point);

  // Tests: forgets windows, responder and state, and puts the screen and device back.
  void resetForTesting();

 private:
  struct Entry {
    std::weak_ptr<Window> window;
    Window* raw;
    unsigned long order;
  };
  std::vector<Entry> windows_;
  Window* key_ = nullptr;
  View* firstResponder_ = nullptr;
  unsigned long nextOrder_ = 0;
  std::weak_ptr<View> touchedView_;
};

}  // namespace zorbe::platform
